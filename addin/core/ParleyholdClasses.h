// The add-in library's creatable classes, entered in the class table when the
// library loads.
#pragma once

namespace ParleyholdClasses {

// Registers "Parleyhold.RegSettings", "Parleyhold.FolderSetting" and
// "Parleyhold.InstallHelper". Registering again does no harm.
void Register();

}  // namespace ParleyholdClasses
