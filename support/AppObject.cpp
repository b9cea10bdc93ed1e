/*
 * Serves the run time's App object: version numbers from the build's constants, folder and title
 * from the deliverable's path; Invoke answers these five names only when no arguments are given,
 * and passes every other call to com::Object.
 */
#include "support/AppObject.h"

#include "host/com/Text.h"
#include "support/modUtils.h"

std::int32_t AppObject::Major() const {
  return PLH_VERSION_MAJOR;
}
std::int32_t AppObject::Minor() const {
  return PLH_VERSION_MINOR;
}
std::int32_t AppObject::Revision() const {
  return PLH_VERSION_REVISION;
}

std::string AppObject::Path() const {
  return modUtils::FolderOf(modUtils::DeliverablePath());
}

std::string AppObject::Title() const {
  std::string name = modUtils::FileNameOf(modUtils::DeliverablePath());
  // A leading "lib" goes, then everything from the first dot, so "libParleyhold.so.1" gives
  // "Parleyhold".
  if (name.starts_with("lib")) name.erase(0, 3);
  if (const auto dot = name.find('.'); dot != std::string::npos) name.erase(dot);
  return name;
}

com::Variant AppObject::Invoke(std::string_view name, com::Args& args) {
  if (args.empty()) {
    if (com::IEquals(name, "Major")) return Major();
    if (com::IEquals(name, "Minor")) return Minor();
    if (com::IEquals(name, "Revision")) return Revision();
    if (com::IEquals(name, "Path")) return Path();
    if (com::IEquals(name, "Title")) return Title();
  }
  return com::Object::Invoke(name, args);
}
