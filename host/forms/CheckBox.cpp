#include "host/forms/CheckBox.h"

#include "host/forms/Form.h"

namespace forms {

bool CheckBox::SimulateClick() {
  if (!m_Parent->UserCanReach()) return false;
  m_Value = m_Value == vbChecked ? vbUnchecked : vbChecked;
  return true;
}

}  // namespace forms
