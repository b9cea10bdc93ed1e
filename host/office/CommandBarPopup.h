// A popup menu on a bar: its controls sit on a bar of its own.
#pragma once

#include <memory>

#include "host/office/CommandBarControl.h"

namespace office {

class CommandBarControls;

class CommandBarPopup : public CommandBarControl {
 public:
  CommandBarPopup(const ControlState& state, bool temporary, std::weak_ptr<CommandBar> holder)
      : CommandBarControl(state, temporary, std::move(holder)) {}
  std::string TypeName() const override;

  // The menu's own bar, whose Parent is this popup.
  std::shared_ptr<office::CommandBar> CommandBar() const;
  std::shared_ptr<CommandBarControls> Controls() const;

  void MarkDeleted() override;

  // Used by the model, once, right after creation.
  void SetMenuBar(std::shared_ptr<office::CommandBar> bar) { m_Bar = std::move(bar); }

 private:
  std::shared_ptr<office::CommandBar> m_Bar;
};

}  // namespace office
