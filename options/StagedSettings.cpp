/*
 * Invoke sorts each call: a name not staged, or a call with more than one argument, goes straight
 * to the settings beneath. A staged name read with no argument gives its kept value, else the
 * value beneath; a staged name written with one argument replaces or appends its kept value.
 */
#include "options/StagedSettings.h"

#include <algorithm>

#include "host/com/Text.h"

namespace options {

StagedSettings::StagedSettings(Settings Beneath, std::initializer_list<const char*> Staged)
    : m_Beneath(std::move(Beneath)), m_Staged(Staged.begin(), Staged.end()) {}

bool StagedSettings::Stages(std::string_view name) const {
  return std::any_of(m_Staged.begin(), m_Staged.end(),
                     [&](const std::string& s) { return com::IEquals(s, name); });
}

com::Variant StagedSettings::Invoke(std::string_view name, com::Args& args) {
  if (!Stages(name) || args.size() > 1) return com::CallByName(m_Beneath.Object(), name, args);
  auto kept =
      std::find_if(m_Kept.begin(), m_Kept.end(), [&](const auto& k) { return com::IEquals(k.first, name); });
  if (args.empty()) return kept != m_Kept.end() ? kept->second : m_Beneath.Get(name);
  if (kept != m_Kept.end())
    kept->second = args[0];
  else
    m_Kept.emplace_back(std::string(name), args[0]);
  return {};
}

void StagedSettings::Commit() {
  auto kept = std::move(m_Kept);
  // A moved-from vector is valid but its contents are unspecified, so clearing it makes sure
  // nothing stays kept.
  m_Kept.clear();
  for (const auto& [name, value] : kept) m_Beneath.Let(name, value);
}

}  // namespace options
