// A window that shows the control library's label controls as the option
// dialogs place them: a section header with its icon, an instruction in a
// formatted label and a hint with hot text. The sandbox draws it for a person
// to look at (`sandbox --controls-picture FILE`), until the options page gives
// the controls a window of the mail client's own.
#pragma once

#include <string>

namespace sandbox::ControlsSample {

// Draws the window with real fonts and writes it to the file as a PNG, as
// WholeFile::Write writes (a std::runtime_error that says why when it
// cannot).
void SavePicture(const std::string& path);

}  // namespace sandbox::ControlsSample
