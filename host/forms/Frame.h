// A frame: a captioned, etched box that holds controls. Its children are
// placed relative to its top-left corner; while it is disabled or hidden
// they take no input, whatever their own Enabled says.
#pragma once

#include <string>

#include "host/forms/Control.h"

namespace forms {

class Frame : public ControlContainer, public CaptionAndColors {
 public:
  explicit Frame(Container& Parent, std::string Name = {});

  void Draw(Surface& S) override;

  OleColor AmbientBackColor() const override { return BackColor(); }
  OleColor AmbientForeColor() const override { return ForeColor(); }
};

}  // namespace forms
