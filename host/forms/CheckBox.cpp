/*
 * Implements the check box: checking and storing Value, flipping it for a simulated click, and
 * painting the box beside its caption. A simulated click changes Value through SetValue, so Click
 * is raised once per real change.
 */
#include "host/forms/CheckBox.h"

#include "host/com/Error.h"
#include "host/forms/Form.h"
#include "host/forms/Painting.h"
#include "host/forms/Surface.h"

namespace forms {

CheckBox::CheckBox(Container& Parent, std::string Name)
    : Control(Parent, std::move(Name)), CaptionAndColors(Parent) {
  Move(0, 0, 120, 17);
}

void CheckBox::SetValue(std::int16_t Value) {
  if (Value < vbUnchecked || Value > vbGrayed) com::Raise(380, "", "Invalid property value");
  // Setting the same value again raises no Click.
  if (Value == m_Value) return;
  m_Value = Value;
  auto keep = KeepForm();
  Click.Raise();
}

bool CheckBox::SimulateClick() {
  // A greyed box becomes checked, not unchecked.
  return UserAction([&] { SetValue(m_Value == vbChecked ? vbUnchecked : vbChecked); });
}

void CheckBox::Draw(Surface& S) {
  S.FillRect(0, 0, Width(), Height(), BackColor());
  const bool right = m_Alignment == vbRightJustify;
  // Centres the 13-pixel box: a height of 17 gives a top of 2.
  const float boxTop = (Height() - 13) / 2;
  painting::CheckBoxSquare(S, right ? Width() - 13 : 0, boxTop, m_Value, Enabled());
  painting::TextBlock(S, GetFont(), ForeColor(), right ? 0 : 18, 0, Width() - 18, Height(), Caption(),
                      vbLeftJustify, true, true, Enabled());
}

}  // namespace forms
