// Settings whose writes wait for a word: a settings object over the working
// settings that keeps the values written to the names it stages, reads them
// back from there, and passes every other call on. Commit hands the kept
// values to the working settings; dropping it drops them. A dialog that
// opens further dialogs over the working settings stages their writes this
// way, so that cancelling it takes them back.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "host/com/Object.h"
#include "options/Settings.h"

namespace options {

class StagedSettings : public com::Object {
 public:
  StagedSettings(Settings Beneath, std::initializer_list<const char*> Staged);
  std::string TypeName() const override { return "RegSettings"; }
  com::Variant Invoke(std::string_view name, com::Args& args) override;

  // Writes the kept values, in the order they were first written, and
  // forgets them.
  void Commit();

 private:
  bool Stages(std::string_view name) const;

  Settings m_Beneath;
  std::vector<std::string> m_Staged;
  std::vector<std::pair<std::string, com::Variant>> m_Kept;
};

}  // namespace options
