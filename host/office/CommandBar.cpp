/*
 * Implements one command bar. The bar keeps its properties in a BarState and its controls as live
 * objects in m_Items. Each property change goes through Changed to the owning CommandBars'
 * SaveBar. The bar reaches that collection, and for a popup menu's bar the popup, only through
 * weak pointers. FindControl searches items in order and depth first into popups' bars. Delete
 * removes the bar from its root, marks it and its controls deleted, and then has the root forget
 * it.
 */
#include "host/office/CommandBar.h"

#include "host/com/Error.h"
#include "host/office/CommandBarControl.h"
#include "host/office/CommandBarControls.h"
#include "host/office/CommandBarPopup.h"
#include "host/office/CommandBars.h"
#include "host/office/Faults.h"

namespace office {

namespace {
// The stored state drops its control list, because the live controls are kept in m_Items instead.
BarState WithoutControls(BarState state) {
  state.Controls.clear();
  return state;
}

bool Matches(const CommandBarControl& c, const ControlCriteria& k) {
  const ControlState& s = c.State();
  return (!k.Type || s.Type == *k.Type) && (!k.Id || s.Id == *k.Id) && (!k.Tag || s.Tag == *k.Tag) &&
         (!k.VisibleOnly || s.Visible);
}
}  // namespace

// m_OfPopup is computed from m_Popup, which is declared before it and so is already set here; it
// records whether a popup was live at construction.
CommandBar::CommandBar(const BarState& state, bool temporary, std::weak_ptr<CommandBars> root,
                       std::weak_ptr<com::Object> popup)
    : m_State(WithoutControls(state)),
      m_Temporary(temporary),
      m_Root(std::move(root)),
      m_Popup(std::move(popup)),
      m_OfPopup(!m_Popup.expired()) {}

std::string CommandBar::TypeName() const {
  return "CommandBar";
}

void CommandBar::CheckAlive() const {
  if (m_Deleted) com::Raise(errMethodFailed, "Office", "The bar has been deleted.");
}

void CommandBar::Changed() const {
  if (auto root = Root()) root->SaveBar(*this);
}

std::shared_ptr<CommandBarPopup> CommandBar::Popup() const {
  // A popup's bar whose popup has gone, or whose owner is not a CommandBarPopup, yields null, as
  // does a bar of a window.
  return m_OfPopup ? std::dynamic_pointer_cast<CommandBarPopup>(m_Popup.lock()) : nullptr;
}

std::int32_t CommandBar::Protection() const {
  // The fault check runs before the value is read.
  Faults::Instance().Check(Operation{Op::Protection, Name()});
  return m_State.Protection;
}
void CommandBar::SetProtection(std::int32_t protection) {
  Faults::Instance().Check(Operation{Op::Protection, Name()});
  Set(m_State.Protection, protection);
}

com::ObjectPtr CommandBar::Parent() const {
  CheckAlive();
  // A popup menu's bar reports its popup, or null once that popup has gone; a window's bar reports
  // the root's parent.
  if (m_OfPopup) return m_Popup.lock();
  auto root = Root();
  return root ? root->Parent() : nullptr;
}

std::shared_ptr<CommandBarControls> CommandBar::Controls() {
  CheckAlive();
  // Each call returns a new collection object wrapping this bar.
  return std::make_shared<CommandBarControls>(std::static_pointer_cast<CommandBar>(shared_from_this()));
}

void CommandBar::Collect(const ControlCriteria& criteria, bool Recursive, bool firstOnly,
                         std::vector<std::shared_ptr<CommandBarControl>>& found) const {
  for (const auto& c : m_Items) {
    // Stops as soon as one match is held when only the first is wanted, including after a nested
    // search found one.
    if (firstOnly && !found.empty()) return;
    if (Matches(*c, criteria)) found.push_back(c);
    // Pre-order search: a popup is tested before its own bar's items. For example, with items [A,
    // P], where P's bar holds B and B alone matches, A fails, P fails, recursion into P's bar adds
    // B, and the loop then stops.
    if (!Recursive || (firstOnly && !found.empty())) continue;
    if (auto popup = std::dynamic_pointer_cast<CommandBarPopup>(c))
      popup->CommandBar()->Collect(criteria, Recursive, firstOnly, found);
  }
}

std::shared_ptr<CommandBarControl> CommandBar::FindControl(const ControlCriteria& criteria, bool Recursive) {
  CheckAlive();
  Faults::Instance().Check(Operation{Op::FindControl, m_State.Name});
  std::vector<std::shared_ptr<CommandBarControl>> found;
  Collect(criteria, Recursive, true, found);
  return found.empty() ? nullptr : found.front();
}

void CommandBar::Delete() {
  CheckAlive();
  Faults::Instance().Check(Operation{Op::BarDelete, m_State.Name});
  // Built-in bars and the bars of popup menus cannot be deleted.
  if (m_State.BuiltIn || m_OfPopup)
    com::Raise(errMethodFailed, "Office", "The host's own bars are not deleted.");
  // Holds a reference so the bar outlives the root dropping it during Remove.
  auto self = shared_from_this();
  auto root = Root();
  if (root) root->Remove(*this);
  MarkDeleted();
  // The root forgets the bar only after it and its controls are marked deleted.
  if (root) root->ForgetBar(*this);
}

void CommandBar::MarkDeleted() {
  m_Deleted = true;
  // Each control is marked too, so later calls on a control of a deleted bar raise an error.
  for (auto& c : m_Items) c->MarkDeleted();
}

}  // namespace office
