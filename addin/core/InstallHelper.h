// Entry points for an installer. The add-in registers itself with the mail
// client through the settings object, so neither entry point has work to do.
#pragma once

#include <string>

#include "addin/core/Export.h"
#include "host/com/Object.h"

class PLH_EXPORT InstallHelper : public com::Object {
 public:
  std::string TypeName() const override { return "InstallHelper"; }
  com::Variant Invoke(std::string_view name, com::Args& args) override;

  // Silent is accepted and not acted on.
  void Install(bool Silent);
  void Uninstall(bool Silent);
};
