/*
 * Gives installers two late-bound entry points whose bodies are empty, each run through Propagates
 * with the class and method names.
 */
#include "addin/core/InstallHelper.h"

#include "host/com/Text.h"
#include "support/modErrorHandling.h"

void InstallHelper::Install(bool) {
  Propagates("InstallHelper", "Install", [] {});
}

void InstallHelper::Uninstall(bool) {
  Propagates("InstallHelper", "Uninstall", [] {});
}

com::Variant InstallHelper::Invoke(std::string_view name, com::Args& args) {
  const bool install = com::IEquals(name, "Install");
  // Any other name goes to the base object; both names need exactly one argument, read as the
  // silent flag.
  if (!install && !com::IEquals(name, "Uninstall")) return com::Object::Invoke(name, args);
  if (args.size() != 1) com::Raise(com::errWrongArgCount);
  const bool silent = args[0].AsBool();
  if (install) {
    Install(silent);
  } else {
    Uninstall(silent);
  }
  return {};
}
