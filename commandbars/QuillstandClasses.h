// The command-bar manager library's creatable classes, entered in the class
// table when the library loads.
#pragma once

namespace QuillstandClasses {

// Registers "Quillstand.DeckWarden" and "Quillstand.HookedControl" with their
// class ids. Registering again does no harm.
void Register();

}  // namespace QuillstandClasses
