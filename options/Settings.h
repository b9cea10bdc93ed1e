// The add-in's settings as the options page and its dialogs reach them: a
// settings object of the add-in, called by name. The page works on a copy
// of its own (New), which every dialog reads and writes; nothing reaches the
// add-in until the page hands the copy over.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/com/Object.h"
#include "host/com/Variant.h"

namespace options {

// One of the settings object's lists ("ContactFolderEntryIDs"...), the
// object's own: edits change the settings. Positions count from 1.
class SettingsList {
 public:
  explicit SettingsList(com::ObjectPtr list) : m_List(std::move(list)) {}
  std::int32_t Count() const;
  com::Variant Item(std::int32_t index) const;
  void Add(const com::Variant& value) const;
  void Remove(std::int32_t index) const;
  const com::ObjectPtr& Object() const { return m_List; }

 private:
  com::ObjectPtr m_List;
};

class Settings {
 public:
  Settings() = default;
  explicit Settings(com::ObjectPtr settings) : m_Settings(std::move(settings)) {}
  // A new settings object of the add-in ("Parleyhold.RegSettings"), not read yet.
  static Settings New();

  const com::ObjectPtr& Object() const { return m_Settings; }
  explicit operator bool() const { return m_Settings != nullptr; }

  // A setting by its name ("AuditTrail", "GetRowChunkSize"...).
  com::Variant Get(std::string_view name) const;
  bool Bool(std::string_view name) const { return Get(name).AsBool(); }
  std::int32_t Long(std::string_view name) const { return Get(name).AsLong(); }
  std::string Text(std::string_view name) const { return Get(name).AsString(); }
  void Let(std::string_view name, const com::Variant& value) const;
  SettingsList List(std::string_view name) const;

  // Every setting with its default; the two client-version tests as the
  // add-in's utilities object gives them.
  void Read(bool IsOutlook9, bool IsOutlook12OrHigher) const;
  // Whether the settings can be written where they would be saved, asked
  // for the default place; anything but True (a failed test) counts as no.
  bool HasWriteAccess() const;

 private:
  com::ObjectPtr m_Settings;
};

}  // namespace options
