// An event hook on one live control: a button's clicks and a combo box's
// changes become the manager's ButtonClicked and ComboSelChanged. A control
// of another type is hooked with neither and hears nothing.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/com/Event.h"
#include "host/com/Object.h"

class DeckWarden;

namespace office {
class CommandBarControl;
class CommandBarButton;
class CommandBarComboBox;
}  // namespace office

class HookedControl : public com::Object {
 public:
  static constexpr const char* kProgID = "Quillstand.HookedControl";
  static constexpr const char* kClassID = "{C89486F9-8264-4CB7-B8B2-35288948EC46}";

  std::string TypeName() const override { return "HookedControl"; }

  void Hook(const std::shared_ptr<DeckWarden>& Manager,
            const std::shared_ptr<office::CommandBarControl>& Control);
  // No event arrives afterwards.
  void Unhook();
  // The hooked button or combo box; none for a control of another type.
  std::shared_ptr<office::CommandBarControl> Control() const;

  // "Hook" (the manager, the control), "Unhook" and "Control".
  com::Variant Invoke(std::string_view name, com::Args& args) override;

 private:
  void Button_Click(const std::shared_ptr<office::CommandBarButton>& Ctrl, bool* CancelDefault);
  void Combo_Change(const std::shared_ptr<office::CommandBarComboBox>& Ctrl);

  std::shared_ptr<DeckWarden> m_Manager;
  std::shared_ptr<office::CommandBarButton> m_Button;
  com::Subscription m_ButtonClick;
  std::shared_ptr<office::CommandBarComboBox> m_Combo;
  com::Subscription m_ComboChange;
};
