// A command button on a form. Click is raised by a user's click (a test's
// SimulateClick), which reaches only an enabled, visible button on a form the
// user can reach.
#pragma once

#include <string>

#include "host/com/Event.h"

namespace forms {

class Form;

class CommandButton {
 public:
  explicit CommandButton(Form& Parent) : m_Parent(&Parent) {}
  CommandButton(const CommandButton&) = delete;
  CommandButton& operator=(const CommandButton&) = delete;

  const std::string& Caption() const { return m_Caption; }
  void SetCaption(std::string Caption) { m_Caption = std::move(Caption); }
  bool Enabled() const { return m_Enabled; }
  void SetEnabled(bool Enabled) { m_Enabled = Enabled; }
  bool Visible() const { return m_Visible; }
  void SetVisible(bool Visible) { m_Visible = Visible; }

  com::Event<> Click;

  // A user's click; false when it could not reach the button.
  bool SimulateClick();

 private:
  Form* m_Parent;
  std::string m_Caption;
  bool m_Enabled = true;
  bool m_Visible = true;
};

}  // namespace forms
