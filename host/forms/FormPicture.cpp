/*
 * Draws a form or a single control onto a new raster surface, which callers can keep, save as a
 * PNG or inspect for text that does not show whole. DrawForm and DrawControl both load the owning
 * form before sizing and drawing. While drawing, the surface records each control's rectangle in
 * drawing order and each text's rectangle. HiddenTexts compares these rectangles, and treats a
 * control drawn later as lying on top of an earlier one.
 */
#include "host/forms/FormPicture.h"

#include <algorithm>
#include <cmath>

#include "host/forms/Control.h"
#include "host/forms/Form.h"

namespace forms {

namespace {
// Rounds to the nearest pixel and never goes below 1, so a form or control with zero or negative
// size still gets a 1×1 surface. For example, 0.4 gives 1 and 99.5 gives 100.
std::int32_t Pixels(float v) {
  return std::max(static_cast<std::int32_t>(std::lround(v)), 1);
}
}  // namespace

std::unique_ptr<RasterSurface> DrawForm(Form& F) {
  F.Load();
  auto s = std::make_unique<RasterSurface>(Pixels(F.Width()), Pixels(F.Height()), F.BackColor());
  F.Draw(*s);
  return s;
}

std::unique_ptr<RasterSurface> DrawControl(Control& C) {
  C.ParentForm().Load();
  const auto b = C.Bounds();
  // The background is the container's ambient colour rather than the control's own, so a
  // transparent control shows what would be behind it.
  auto s = std::make_unique<RasterSurface>(Pixels(b.width), Pixels(b.height), C.Parent().AmbientBackColor());
  C.Draw(*s);
  return s;
}

std::vector<HiddenText> HiddenTexts(Form& F) {
  const auto s = DrawForm(F);
  const auto& controls = s->DrawnControls();
  // A negative index means the text belongs to no control, and it gets an empty name.
  const auto nameOf = [&](std::ptrdiff_t i) {
    return i < 0 ? std::string() : controls[static_cast<std::size_t>(i)].control->Name();
  };
  std::vector<HiddenText> hidden;
  for (const auto& t : s->DrawnTexts()) {
    // A cut text that does not scroll is reported at once as cut off, with no coveredBy. Text that
    // scrolls is never reported as cut, but is still tested for being covered.
    if (t.cut && !t.scrolls) {
      hidden.push_back(HiddenText{nameOf(t.control), t.text, {}});
      continue;
    }
    // The part of the text its own control shows.
    float left = t.left, top = t.top, right = t.right, bottom = t.bottom;
    // Only the part inside the owning control can be covered. A text spanning x 0 to 300 in a
    // control spanning 0 to 200 is tested as 0 to 200.
    if (t.control >= 0) {
      const auto& own = controls[static_cast<std::size_t>(t.control)];
      left = std::max(left, own.left);
      top = std::max(top, own.top);
      right = std::min(right, own.right);
      bottom = std::min(bottom, own.bottom);
    }
    // Only controls drawn after the owner are tested; an index of -1 starts at 0, so every control
    // is tested. The overlap test is strict, so touching edges do not count, and only the first
    // covering control is reported.
    for (auto later = static_cast<std::size_t>(t.control + 1); later < controls.size(); ++later) {
      const auto& c = controls[later];
      if (c.left < right && left < c.right && c.top < bottom && top < c.bottom) {
        hidden.push_back(HiddenText{nameOf(t.control), t.text, c.control->Name()});
        break;
      }
    }
  }
  return hidden;
}

void SaveFormPicture(Form& F, const std::string& Path) {
  DrawForm(F)->SavePng(Path);
}

void SaveControlPicture(Control& C, const std::string& Path) {
  DrawControl(C)->SavePng(Path);
}

std::unique_ptr<RasterSurface> DrawOpenWindow() {
  Form* open = Form::ActiveForm();
  // Returns null when there is no active form.
  return open ? DrawForm(*open) : nullptr;
}

}  // namespace forms
