#include "host/forms/FormPicture.h"

#include <algorithm>
#include <cmath>

#include "host/forms/Control.h"
#include "host/forms/Form.h"

namespace forms {

namespace {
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
  auto s = std::make_unique<RasterSurface>(Pixels(b.width), Pixels(b.height), C.Parent().AmbientBackColor());
  C.Draw(*s);
  return s;
}

void SaveFormPicture(Form& F, const std::string& Path) {
  DrawForm(F)->SavePng(Path);
}

void SaveControlPicture(Control& C, const std::string& Path) {
  DrawControl(C)->SavePng(Path);
}

bool SaveOpenWindowPicture(const std::string& Path) {
  Form* open = Form::ActiveForm();
  if (!open) return false;
  SaveFormPicture(*open, Path);
  return true;
}

}  // namespace forms
