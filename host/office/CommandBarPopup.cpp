/*
 * Lets a popup hand out its menu's bar and controls after checking that the popup is alive, and
 * passes deletion on to that bar.
 */
#include "host/office/CommandBarPopup.h"

#include "host/office/CommandBar.h"

namespace office {

std::string CommandBarPopup::TypeName() const {
  return "CommandBarPopup";
}

std::shared_ptr<office::CommandBar> CommandBarPopup::CommandBar() const {
  CheckAlive();
  return m_Bar;
}

std::shared_ptr<CommandBarControls> CommandBarPopup::Controls() const {
  return CommandBar()->Controls();
}

void CommandBarPopup::MarkDeleted() {
  CommandBarControl::MarkDeleted();
  if (m_Bar) m_Bar->MarkDeleted();
}

}  // namespace office
