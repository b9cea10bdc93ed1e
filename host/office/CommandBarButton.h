// A button. Its Click event hands the handlers the button and the host's
// CancelDefault flag; a handler that sets it keeps the button's own action
// from running.
#pragma once

#include <memory>

#include "host/com/Event.h"
#include "host/office/CommandBarControl.h"

namespace office {

class CommandBarButton : public CommandBarControl {
 public:
  CommandBarButton(const ControlState& state, bool temporary, std::weak_ptr<CommandBar> holder)
      : CommandBarControl(state, temporary, std::move(holder)) {}
  std::string TypeName() const override;

  // A click: Click, then the button's own action unless a handler cancelled.
  void Execute() override;

  com::Event<const std::shared_ptr<CommandBarButton>&, bool*> Click;
};

}  // namespace office
