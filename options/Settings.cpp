/*
 * Every member forwards to the wrapped object through a call by name, so a setting's name is
 * itself the property called: Get passes no argument and reads it, Let passes the value and writes
 * it, and a list is the object held in a setting's value.
 */
#include "options/Settings.h"

#include "host/com/Error.h"

namespace options {

std::int32_t SettingsList::Count() const {
  return com::CallByName(m_List, "Count").AsLong();
}

com::Variant SettingsList::Item(std::int32_t index) const {
  return com::CallByName(m_List, "Item", {index});
}

void SettingsList::Add(const com::Variant& value) const {
  com::CallByName(m_List, "Add", {value});
}

void SettingsList::Remove(std::int32_t index) const {
  com::CallByName(m_List, "Remove", {index});
}

Settings Settings::New() {
  return Settings(com::CreateObject("Parleyhold.RegSettings"));
}

com::Variant Settings::Get(std::string_view name) const {
  return com::CallByName(m_Settings, name);
}

void Settings::Let(std::string_view name, const com::Variant& value) const {
  com::CallByName(m_Settings, name, {value});
}

SettingsList Settings::List(std::string_view name) const {
  return SettingsList(com::Required(Get(name).AsObject()));
}

void Settings::Read(bool IsOutlook9, bool IsOutlook12OrHigher) const {
  com::CallByName(m_Settings, "Read", {false, IsOutlook9, IsOutlook12OrHigher});
}

bool Settings::HasWriteAccess() const {
  const com::Variant answer = com::CallByName(m_Settings, "HasWriteAccess");
  // An empty answer counts as no before any conversion, so AsBool is only asked of a returned
  // value.
  return !answer.IsEmpty() && answer.AsBool();
}

}  // namespace options
