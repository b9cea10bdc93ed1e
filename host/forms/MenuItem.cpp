#include "host/forms/MenuItem.h"

#include "host/forms/Form.h"

namespace forms {

// A hidden or disabled item, or one whose form is not loaded, ignores the click.
bool MenuItem::SimulateClick() {
  if (!m_Visible || !m_Enabled || !m_Parent->Loaded()) return false;
  // Holds a shared reference to the owning form while Click handlers run, so the form is not
  // destroyed under them.
  auto keep = m_Parent->weak_from_this().lock();
  Click.Raise();
  return true;
}

}  // namespace forms
