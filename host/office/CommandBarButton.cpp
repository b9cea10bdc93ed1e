/*
 * A button whose Execute first raises Click with a cancel flag and runs the base action only if no
 * handler cancelled it.
 */
#include "host/office/CommandBarButton.h"

namespace office {

std::string CommandBarButton::TypeName() const {
  return "CommandBarButton";
}

void CommandBarButton::Execute() {
  CheckAlive();
  auto self = std::static_pointer_cast<CommandBarButton>(shared_from_this());
  bool cancel = false;
  Click.Raise(self, &cancel);
  // The base action is also skipped when a Click handler deleted the button.
  if (!cancel && !IsDeleted()) CommandBarControl::Execute();
}

}  // namespace office
