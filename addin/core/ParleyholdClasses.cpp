/*
 * Enters three creatable classes in the class table, each under its name, with a factory that
 * makes a new shared instance on every call.
 */
#include "addin/core/ParleyholdClasses.h"

#include <memory>

#include "addin/core/FolderSetting.h"
#include "addin/core/InstallHelper.h"
#include "addin/core/RegSettings.h"
#include "host/com/Object.h"

namespace ParleyholdClasses {

void Register() {
  com::RegisterClass("Parleyhold.RegSettings", [] { return std::make_shared<RegSettings>(); });
  com::RegisterClass("Parleyhold.FolderSetting", [] { return std::make_shared<FolderSetting>(); });
  com::RegisterClass("Parleyhold.InstallHelper", [] { return std::make_shared<InstallHelper>(); });
}

}  // namespace ParleyholdClasses
