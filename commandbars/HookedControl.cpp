/*
 * Turns a live control's events into the manager's events. Hook subscribes to a button's Click or
 * a combo box's Change, chosen by the control's type, and keeps the manager. Each handler forwards
 * to the manager's RaiseButtonClicked or RaiseComboSelChanged with errors swallowed. Unhook drops
 * the manager and both subscriptions. Invoke exposes Hook, Unhook and Control by name.
 */
#include "commandbars/HookedControl.h"

#include "commandbars/DeckWarden.h"
#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/office/CommandBarButton.h"
#include "host/office/CommandBarComboBox.h"
#include "host/office/Constants.h"
#include "support/modErrorHandling.h"

void HookedControl::Hook(const std::shared_ptr<DeckWarden>& Manager,
                         const std::shared_ptr<office::CommandBarControl>& Control) {
  // A missing control raises errObjectNotSet before anything is stored.
  if (!Control) com::Raise(com::errObjectNotSet);
  // The type reported by the control decides the hook. An object of button type that is not a
  // CommandBarButton gets no subscription, because the cast below yields none.
  switch (Control->Type()) {
    case office::ControlButton:
      m_Button = std::dynamic_pointer_cast<office::CommandBarButton>(Control);
      if (m_Button)
        m_ButtonClick =
            m_Button->Click.Subscribe([this](const auto& c, bool* cancel) { Button_Click(c, cancel); });
      break;
    case office::ControlComboBox:
      m_Combo = std::dynamic_pointer_cast<office::CommandBarComboBox>(Control);
      if (m_Combo) m_ComboChange = m_Combo->Change.Subscribe([this](const auto& c) { Combo_Change(c); });
      break;
    default:
      break;
  }
  // The manager is kept for any type, but only a subscribed button or combo box ever calls it.
  m_Manager = Manager;
}

void HookedControl::Unhook() {
  m_Manager.reset();
  // The manager goes first, so an event still delivered during the reset finds none and raises
  // nothing.
  m_ButtonClick.Reset();
  m_Button.reset();
  m_ComboChange.Reset();
  m_Combo.reset();
}

std::shared_ptr<office::CommandBarControl> HookedControl::Control() const {
  // A single Hook sets at most one of the two, so the button wins only when both were left by
  // separate Hooks.
  if (m_Button) return m_Button;
  return m_Combo;
}

// The client's handler gets the host's own CancelDefault flag, so what it
// sets there is what the host sees.
void HookedControl::Button_Click(const std::shared_ptr<office::CommandBarButton>& Ctrl, bool* CancelDefault) {
  auto self = shared_from_this();  // the client may kill the manager, and so this hook
  // A local copy keeps the manager alive even if the client's handler unhooks or kills it during
  // the call.
  auto manager = m_Manager;
  // Whatever the client's handler raises stays here and never returns into the host's click.
  IgnoreErrors([&] {
    if (manager) manager->RaiseButtonClicked(Ctrl, CancelDefault);
  });
}

void HookedControl::Combo_Change(const std::shared_ptr<office::CommandBarComboBox>& Ctrl) {
  auto self = shared_from_this();
  auto manager = m_Manager;
  IgnoreErrors([&] {
    if (manager) manager->RaiseComboSelChanged(Ctrl);
  });
}

com::Variant HookedControl::Invoke(std::string_view name, com::Args& args) {
  if (com::IEquals(name, "Hook")) {
    if (args.size() != 2) com::Raise(com::errWrongArgCount);
    // Either argument that is not an object of the expected class raises errTypeMismatch.
    auto manager = std::dynamic_pointer_cast<DeckWarden>(args[0].AsObject());
    auto control = std::dynamic_pointer_cast<office::CommandBarControl>(args[1].AsObject());
    if (!manager || !control) com::Raise(com::errTypeMismatch);
    Hook(manager, control);
    return {};
  }
  if (com::IEquals(name, "Unhook")) {
    if (!args.empty()) com::Raise(com::errWrongArgCount);
    Unhook();
    return {};
  }
  if (com::IEquals(name, "Control")) {
    if (!args.empty()) com::Raise(com::errWrongArgCount);
    return com::Variant(Control());
  }
  // Any other name is left to the base object.
  return com::Object::Invoke(name, args);
}
