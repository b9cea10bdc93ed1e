/*
 * Backs a collection that either reads its bar's live Items at each call or holds a search result
 * that was fixed when it was made, and adds custom controls to a bar. List feeds Size and At for
 * the 1-based base list, so a live collection sees controls added or removed after it was handed
 * out. Add checks, in order, the bar, injected faults, protection and arguments, then inserts the
 * control and passes it to the window's command bars so the saved layout follows it.
 */
#include "host/office/CommandBarControls.h"

#include "host/com/Error.h"
#include "host/office/CommandBar.h"
#include "host/office/CommandBarControl.h"
#include "host/office/CommandBars.h"
#include "host/office/Faults.h"

namespace office {

std::string CommandBarControls::TypeName() const {
  return "CommandBarControls";
}

const std::vector<std::shared_ptr<CommandBarControl>>& CommandBarControls::List() const {
  if (m_Fixed) return m_Found;
  // A live collection whose bar has been released raises instead of showing an empty list.
  auto bar = m_Bar.lock();
  if (!bar) com::Raise(errMethodFailed, "Office", "The bar has gone.");
  bar->CheckAlive();
  return bar->Items();
}

std::shared_ptr<CommandBar> CommandBarControls::Parent() const {
  return m_Fixed ? nullptr : m_Bar.lock();
}

std::shared_ptr<CommandBarControl> CommandBarControls::Add(std::int32_t Type, std::optional<std::int32_t> Id,
                                                           const std::string& Parameter,
                                                           std::optional<std::int32_t> Before,
                                                           bool Temporary) {
  // A search's result has no bar, so it is refused like a bar that has gone.
  auto bar = m_Fixed ? nullptr : m_Bar.lock();
  if (!bar) com::Raise(errMethodFailed, "Office", "Controls are added to a bar.");
  bar->CheckAlive();
  Faults::Instance().Check(Operation{Op::ControlAdd, bar->State().Name});
  if (bar->State().Protection & BarNoCustomize)
    com::Raise(errMethodFailed, "Office", "The bar is protected against customizing.");
  if (Id && *Id != kCustomControlId)
    com::Raise(com::errInvalidCall, "Office", "Only custom controls are added here.");
  auto& items = bar->Items();
  std::size_t pos = items.size();
  if (Before) {
    // Before may be 1 to size+1: with 3 controls, Before=4 gives pos 3, the end, while 0 or 5
    // raise errInvalidCall.
    if (*Before < 1 || *Before > static_cast<std::int32_t>(items.size()) + 1) com::Raise(com::errInvalidCall);
    pos = static_cast<std::size_t>(*Before - 1);
  }
  ControlState state;
  state.Type = Type;
  state.Parameter = Parameter;
  auto control = CommandBarControl::Make(state, Temporary, bar);
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(pos), control);
  // No earlier state and not gone means a new control; SaveControl skips it when it or any bar or
  // menu around it is temporary.
  if (auto root = bar->Root()) root->SaveControl(*control, nullptr, false);
  return control;
}

}  // namespace office
