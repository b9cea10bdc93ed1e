#include "host/forms/CommandButton.h"

#include "host/forms/Form.h"

namespace forms {

bool CommandButton::SimulateClick() {
  if (!m_Enabled || !m_Visible || !m_Parent->UserCanReach()) return false;
  auto keep = m_Parent->weak_from_this().lock();
  Click.Raise();
  return true;
}

}  // namespace forms
