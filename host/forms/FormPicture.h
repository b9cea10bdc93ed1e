// Pictures of forms and controls as they show on screen, drawn on a raster
// surface with real fonts: for people to look at, and for the sandbox's
// step that saves a picture of the open window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/forms/RasterSurface.h"

namespace forms {

class Control;
class Form;

// The whole window, frame and title bar included; loads the form first.
std::unique_ptr<RasterSurface> DrawForm(Form& F);
// One control at its size, with its container's background behind it.
std::unique_ptr<RasterSurface> DrawControl(Control& C);

// A text that a drawn form does not show whole: cut off by the edge of the
// control it belongs to (or of the title bar), or covered by a control drawn
// after it.
struct HiddenText {
  std::string control;  // the control's name; empty for the window's caption
  std::string text;
  std::string coveredBy;  // the control drawn over it; empty when it is cut off
};
// Draws the form as DrawForm does and lists the texts that do not show
// whole. Data that scrolls inside its control (a text box's text, a list's
// rows, a grid's rows under its fixed ones) may run past the control's edge;
// only a control over it hides it.
std::vector<HiddenText> HiddenTexts(Form& F);

// The same, written to a PNG file; error 75 when it cannot be written.
void SaveFormPicture(Form& F, const std::string& Path);
void SaveControlPicture(Control& C, const std::string& Path);

// For the sandbox's step that saves a picture of the open window: the form
// the user faces (Form::ActiveForm), drawn as DrawForm draws it; none when
// there is none.
std::unique_ptr<RasterSurface> DrawOpenWindow();

}  // namespace forms
