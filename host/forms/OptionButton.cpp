/*
 * Makes option buttons in one container exclusive and raises Click whenever one becomes selected.
 */
#include "host/forms/OptionButton.h"

#include "host/forms/Form.h"
#include "host/forms/Painting.h"
#include "host/forms/Surface.h"

namespace forms {

OptionButton::OptionButton(Container& Parent, std::string Name)
    : Control(Parent, std::move(Name)), CaptionAndColors(Parent) {
  Move(0, 0, 120, 17);
}

void OptionButton::SetValue(bool Value) {
  // Setting the current value again does nothing, so selecting a button that is already selected
  // raises no Click.
  if (Value == m_Value) return;
  m_Value = Value;
  if (!Value) return;
  // Siblings are cleared by writing their field directly, so they raise no event; only buttons
  // listed directly in Parent's Controls count.
  for (Control* c : Parent().Controls())
    if (auto* other = dynamic_cast<OptionButton*>(c); other && other != this) other->m_Value = false;
  auto keep = KeepForm();
  Click.Raise();
}

bool OptionButton::SimulateClick() {
  // A user's click goes through SetValue(true), so it raises Click only on a button that was not
  // yet selected.
  return UserAction([&] { SetValue(true); });
}

void OptionButton::Draw(Surface& S) {
  S.FillRect(0, 0, Width(), Height(), BackColor());
  // The 12-pixel circle is centred vertically, and the caption starts at 18, to its right.
  painting::OptionCircle(S, 0, (Height() - 12) / 2, m_Value, Enabled());
  painting::TextBlock(S, GetFont(), ForeColor(), 18, 0, Width() - 18, Height(), Caption(), vbLeftJustify,
                      true, true, Enabled());
}

}  // namespace forms
