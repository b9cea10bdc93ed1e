// A check box: Value 0 unticked, 1 ticked, 2 greyed. Click is raised by the
// user's click (which takes the focus first and toggles the box) and, as the
// toolkit does, by every change of Value from code.
#pragma once

#include <string>

#include "host/com/Event.h"
#include "host/forms/Control.h"

namespace forms {

enum CheckBoxConstants : std::int16_t { vbUnchecked = 0, vbChecked = 1, vbGrayed = 2 };

class CheckBox : public Control, public CaptionAndColors {
 public:
  explicit CheckBox(Container& Parent, std::string Name = {});

  std::int16_t Value() const { return m_Value; }
  // Outside 0 to 2 raises error 380.
  void SetValue(std::int16_t Value);
  // vbLeftJustify: box at the left; vbRightJustify: box at the right.
  std::int16_t Alignment() const { return m_Alignment; }
  void SetAlignment(std::int16_t Alignment) { m_Alignment = Alignment; }

  com::Event<> Click;
  // False when the box could not be reached or the focus stayed elsewhere.
  bool SimulateClick();

  bool CanTakeFocus() const override { return true; }
  void Draw(Surface& S) override;

 private:
  std::int16_t m_Value = vbUnchecked;
  std::int16_t m_Alignment = vbLeftJustify;
};

}  // namespace forms
