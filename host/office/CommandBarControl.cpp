/*
 * Base of every bar control. It keeps its ControlState without a child list and holds its bar
 * weakly. Make builds the subclass that matches the state's type; for a popup it also builds the
 * popup's own menu bar and fills that bar recursively. Changes and deletions are reported to the
 * root CommandBars through SaveControl, and Execute raises the root's ActionRun.
 */
#include "host/office/CommandBarControl.h"

#include <algorithm>

#include "host/com/Error.h"
#include "host/office/CommandBar.h"
#include "host/office/CommandBarButton.h"
#include "host/office/CommandBarComboBox.h"
#include "host/office/CommandBarPopup.h"
#include "host/office/CommandBars.h"
#include "host/office/Faults.h"

namespace office {

namespace {
ControlState WithoutControls(ControlState state) {
  state.Controls.clear();
  return state;
}
}  // namespace

CommandBarControl::CommandBarControl(const ControlState& state, bool temporary,
                                     std::weak_ptr<CommandBar> holder)
    : m_State(WithoutControls(state)), m_Temporary(temporary), m_Holder(std::move(holder)) {}

std::shared_ptr<CommandBarControl> CommandBarControl::Make(const ControlState& state, bool temporary,
                                                           const std::shared_ptr<CommandBar>& holder) {
  // Edit, drop-down and combo-box types all become a CommandBarComboBox.
  switch (state.Type) {
    case ControlButton:
      return std::make_shared<CommandBarButton>(state, temporary, holder);
    case ControlEdit:
    case ControlDropdown:
    case ControlComboBox:
      return std::make_shared<CommandBarComboBox>(state, temporary, holder);
    case ControlPopup: {
      auto popup = std::make_shared<CommandBarPopup>(state, temporary, holder);
      BarState menu;
      menu.Name = state.Caption;
      menu.BuiltIn = state.BuiltIn;
      menu.Position = BarPopup;
      // The menu bar takes the popup's caption as its name and BarPopup as its position, shares
      // the holder's root, and has the popup as its owner. The holder is dereferenced here, so it
      // must be non-null.
      auto bar = std::make_shared<CommandBar>(menu, temporary, holder->Root(), popup);
      // Children are made with the new bar as their holder, so nested popups build their own bars
      // the same way.
      for (const auto& c : state.Controls) bar->Items().push_back(Make(c, temporary, bar));
      popup->SetMenuBar(bar);
      return popup;
    }
    default:
      // Any other type raises errInvalidCall.
      com::Raise(com::errInvalidCall, "Office", "There is no control of that type.");
  }
}

std::string CommandBarControl::TypeName() const {
  return "CommandBarControl";
}

void CommandBarControl::CheckAlive() const {
  if (m_Deleted) com::Raise(errMethodFailed, "Office", "The control has been deleted.");
}

std::shared_ptr<CommandBars> CommandBarControl::Root() const {
  auto holder = m_Holder.lock();
  return holder ? holder->Root() : nullptr;
}

void CommandBarControl::Changed(const ControlState& before) {
  // Passes the state from before the change along with the control; nothing is saved once the root
  // is gone.
  if (auto root = Root()) root->SaveControl(*this, &before, false);
}

std::shared_ptr<CommandBar> CommandBarControl::Parent() const {
  CheckAlive();
  return m_Holder.lock();
}

void CommandBarControl::Delete(bool Temporary) {
  CheckAlive();
  // The fault check here is keyed by the control's Tag, where the bar operations use the bar's
  // name.
  Faults::Instance().Check(Operation{Op::ControlDelete, m_State.Tag});
  if (m_State.BuiltIn) com::Raise(errMethodFailed, "Office", "The host's own controls are not deleted here.");
  auto holder = m_Holder.lock();
  if (!holder) com::Raise(errMethodFailed, "Office", "The control's bar has gone.");
  // Only the BarNoCustomize bit of the holder's protection blocks the delete.
  if (holder->State().Protection & BarNoCustomize)
    com::Raise(errMethodFailed, "Office", "The bar is protected against customizing.");
  // Holds a reference so the control stays alive while it is erased from its holder's items.
  auto self = shared_from_this();
  std::erase(holder->Items(), std::static_pointer_cast<CommandBarControl>(self));
  MarkDeleted();
  // A temporary delete is not saved; otherwise the root receives the control's last state with the
  // flag set to true.
  if (auto root = holder->Root(); root && !Temporary) root->SaveControl(*this, &m_State, true);
}

void CommandBarControl::Execute() {
  CheckAlive();
  auto self = std::static_pointer_cast<CommandBarControl>(shared_from_this());
  // When the root is gone, no action is raised.
  if (auto root = Root()) root->ActionRun.Raise(self);
}

}  // namespace office
