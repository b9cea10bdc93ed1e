// An option button. The option buttons directly inside one container form a
// group: selecting one (Value True) clears the others. Click is raised by
// the user's click on a button not yet selected and, as the toolkit does, by
// every change of Value to True from code; clearing raises nothing.
#pragma once

#include <string>

#include "host/com/Event.h"
#include "host/forms/Control.h"

namespace forms {

class OptionButton : public Control, public CaptionAndColors {
 public:
  explicit OptionButton(Container& Parent, std::string Name = {});

  bool Value() const { return m_Value; }
  void SetValue(bool Value);

  com::Event<> Click;
  // False when the button could not be reached or the focus stayed elsewhere.
  bool SimulateClick();

  bool CanTakeFocus() const override { return true; }
  void Draw(Surface& S) override;

 private:
  bool m_Value = false;
};

}  // namespace forms
