// A command button. Click is raised by a user's click (SimulateClick), which
// reaches only a button the user can reach and first takes the focus (so
// the control losing it may keep it by its validation), and by assigning
// True to Value from code. One button of a form is its default button
// (Enter) and one its cancel button (Escape).
#pragma once

#include <memory>
#include <string>

#include "host/com/Event.h"
#include "host/forms/Control.h"

namespace forms {

class CommandButton : public Control {
 public:
  explicit CommandButton(Container& Parent, std::string Name = {}) : Control(Parent, std::move(Name)) {
    Move(0, 0, 75, 23);
  }

  const std::string& Caption() const { return m_Caption; }
  void SetCaption(std::string Caption) { m_Caption = std::move(Caption); }
  // Making a button the default (or cancel) button takes that from the
  // form's other buttons.
  bool Default() const { return m_Default; }
  void SetDefault(bool Default);
  bool Cancel() const { return m_Cancel; }
  void SetCancel(bool Cancel);
  // A picture shown above the caption (a graphical button).
  const std::shared_ptr<win::Picture>& Picture() const { return m_Picture; }
  void SetPicture(std::shared_ptr<win::Picture> Picture) { m_Picture = std::move(Picture); }
  // True clicks the button.
  void SetValue(bool Value);

  com::Event<> Click;

  // A user's click; false when it could not reach the button or the focus
  // stayed where it was.
  bool SimulateClick();

  bool CanTakeFocus() const override { return true; }
  void Draw(Surface& S) override;

 private:
  std::string m_Caption;
  bool m_Default = false;
  bool m_Cancel = false;
  std::shared_ptr<win::Picture> m_Picture;
};

}  // namespace forms
