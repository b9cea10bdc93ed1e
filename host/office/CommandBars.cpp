#include "host/office/CommandBars.h"

#include <algorithm>

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/office/BuiltInBars.h"
#include "host/office/CommandBarControl.h"
#include "host/office/CommandBarControls.h"
#include "host/office/CommandBarPopup.h"
#include "host/office/Faults.h"
#include "host/office/SavedLayout.h"

namespace office {

namespace {

using Controls = std::vector<std::shared_ptr<CommandBarControl>>;

std::shared_ptr<CommandBar> MenuOf(const std::shared_ptr<CommandBarControl>& c) {
  auto popup = std::dynamic_pointer_cast<CommandBarPopup>(c);
  return popup ? popup->CommandBar() : nullptr;
}

ControlState CaptureControl(const CommandBarControl& c);

// The permanent controls of a custom bar or menu, with what they hold.
std::vector<ControlState> CaptureAll(const Controls& items) {
  std::vector<ControlState> out;
  for (const auto& c : items)
    if (!c->IsTemporary()) out.push_back(CaptureControl(*c));
  return out;
}

// The permanent custom controls somewhere on one of the host's own bars or
// menus, with the host's menus that lead to them.
std::vector<ControlState> CaptureCustom(const Controls& items) {
  std::vector<ControlState> out;
  for (const auto& c : items) {
    if (!c->State().BuiltIn) {
      if (!c->IsTemporary()) out.push_back(CaptureControl(*c));
    } else if (MenuOf(c)) {
      if (auto anchor = CaptureControl(*c); !anchor.Controls.empty()) out.push_back(std::move(anchor));
    }
  }
  return out;
}

// A control as the layout saves it: a popup with its menu's controls (for
// one of the host's menus, only the custom ones).
ControlState CaptureControl(const CommandBarControl& c) {
  ControlState s = c.State();
  if (auto* popup = dynamic_cast<const CommandBarPopup*>(&c)) {
    const auto& items = popup->CommandBar()->Items();
    s.Controls = s.BuiltIn ? CaptureCustom(items) : CaptureAll(items);
  }
  return s;
}

BarState CaptureBar(const CommandBar& bar) {
  BarState s = bar.State();
  s.Controls = s.BuiltIn ? CaptureCustom(bar.Items()) : CaptureAll(bar.Items());
  return s;
}

// A control is saved when it and every bar and menu around it are permanent.
bool IsKept(const CommandBar& bar);
bool IsKept(const CommandBarControl& c) {
  auto holder = c.Holder();
  return !c.IsTemporary() && holder && IsKept(*holder);
}
bool IsKept(const CommandBar& bar) {
  if (bar.IsTemporary()) return false;
  auto popup = bar.Popup();
  return !popup || IsKept(*popup);
}

// The same control for the saved layout: type, identifier and tag.
bool SameControl(const ControlState& a, const ControlState& b) {
  return a.Type == b.Type && a.Id == b.Id && a.Tag == b.Tag;
}

Layout::iterator FindBar(Layout& layout, const std::string& name) {
  return std::find_if(layout.begin(), layout.end(),
                      [&](const auto& b) { return com::IEquals(b.Name, name); });
}

// The saved controls of a live bar or menu. Missing, it is saved first as it
// is now when `create`, else there is none.
std::vector<ControlState>* SavedControlsOf(Layout& layout, const CommandBar& holder, bool create) {
  auto popup = holder.Popup();
  if (!popup) {
    auto saved = FindBar(layout, holder.State().Name);
    if (saved != layout.end()) return &saved->Controls;
    if (!create) return nullptr;
    layout.push_back(CaptureBar(holder));
    return &layout.back().Controls;
  }
  auto* around = SavedControlsOf(layout, *popup->Holder(), create);
  if (!around) return nullptr;
  auto saved = std::find_if(around->begin(), around->end(),
                            [&](const auto& s) { return SameControl(s, popup->State()); });
  if (saved != around->end()) return &saved->Controls;
  if (!create) return nullptr;
  around->push_back(CaptureControl(*popup));
  return &around->back().Controls;
}

// Puts saved controls onto one of the host's own bars or menus.
void Merge(const std::shared_ptr<CommandBar>& bar, const std::vector<ControlState>& saved) {
  for (const auto& s : saved) {
    if (!s.BuiltIn) {
      bar->Items().push_back(CommandBarControl::Make(s, false, bar));
      continue;
    }
    auto& items = bar->Items();
    auto it = std::find_if(items.begin(), items.end(), [&](const auto& c) {
      return c->State().BuiltIn && c->State().Type == s.Type && c->State().Id == s.Id;
    });
    if (it == items.end()) continue;
    if (auto menu = MenuOf(*it)) Merge(menu, s.Controls);
  }
}

// Drops the temporary controls of a menu and of the menus on it.
void DropTemporary(CommandBar& bar) {
  auto& items = bar.Items();
  for (auto& c : items) {
    if (c->IsTemporary()) {
      c->MarkDeleted();
    } else if (auto menu = MenuOf(c)) {
      DropTemporary(*menu);
    }
  }
  std::erase_if(items, [](const auto& c) { return c->IsDeleted(); });
}

}  // namespace

std::shared_ptr<CommandBars> CommandBars::Create(std::weak_ptr<com::Object> window, WindowKind kind) {
  auto bars = std::shared_ptr<CommandBars>(new CommandBars(std::move(window), kind));
  bars->Load();
  return bars;
}

std::string CommandBars::TypeName() const {
  return "CommandBars";
}

void CommandBars::Load() {
  m_Loading = true;
  auto self = std::static_pointer_cast<CommandBars>(shared_from_this());
  auto add = [&](const BarState& state) {
    auto bar = std::make_shared<CommandBar>(state, false, self);
    for (const auto& c : state.Controls) bar->Items().push_back(CommandBarControl::Make(c, false, bar));
    m_Bars.push_back(bar);
  };
  for (const auto& state : BuiltInBars::All()) add(state);
  for (const auto& state : SavedLayout::Instance().Of(m_Kind)) {
    auto it = std::find_if(m_Bars.begin(), m_Bars.end(),
                           [&](const auto& b) { return com::IEquals(b->State().Name, state.Name); });
    if (it == m_Bars.end()) {
      if (!state.BuiltIn) add(state);
    } else if ((*it)->State().BuiltIn) {
      Merge(*it, state.Controls);
    }
  }
  m_Loading = false;
}

std::int32_t CommandBars::Count() const {
  return static_cast<std::int32_t>(m_Bars.size());
}

std::shared_ptr<CommandBar> CommandBars::Item(std::int32_t index) const {
  Faults::Instance().Check(Operation{Op::BarItem, {}});
  if (index < 1 || index > Count()) com::Raise(com::errInvalidCall);
  return m_Bars[static_cast<std::size_t>(index - 1)];
}

std::shared_ptr<CommandBar> CommandBars::Item(const std::string& name) const {
  Faults::Instance().Check(Operation{Op::BarItem, name});
  for (const auto& b : m_Bars)
    if (com::IEquals(b->State().Name, name)) return b;
  com::Raise(com::errInvalidCall);
}

std::shared_ptr<CommandBar> CommandBars::Add(const std::string& Name, std::optional<std::int32_t> Position,
                                             bool /*MenuBar: a custom bar never replaces the menu bar here*/,
                                             bool Temporary) {
  Faults::Instance().Check(Operation{Op::BarAdd, Name});
  if (Name.empty()) com::Raise(com::errInvalidCall, "Office", "A bar needs a name.");
  for (const auto& b : m_Bars)
    if (com::IEquals(b->State().Name, Name)) com::Raise(com::errInvalidCall);
  BarState state;
  state.Name = Name;
  state.Position = Position.value_or(BarTop);
  state.Visible = false;  // a new bar is hidden until its owner shows it
  auto bar = std::make_shared<CommandBar>(state, Temporary,
                                          std::static_pointer_cast<CommandBars>(shared_from_this()));
  m_Bars.push_back(bar);
  SaveBar(*bar);
  return bar;
}

std::shared_ptr<CommandBarControls> CommandBars::FindControls(const ControlCriteria& criteria) {
  Faults::Instance().Check(Operation{Op::FindControls, criteria.Tag.value_or(std::string())});
  std::vector<std::shared_ptr<CommandBarControl>> found;
  for (const auto& b : m_Bars) b->Collect(criteria, true, false, found);
  if (found.empty()) return nullptr;
  return std::make_shared<CommandBarControls>(std::move(found));
}

std::shared_ptr<CommandBar> CommandBars::ShowContextMenu() {
  auto self = shared_from_this();
  std::shared_ptr<CommandBar> menu;
  for (const auto& b : m_Bars)
    if (b->State().BuiltIn && b->State().Name == BuiltInBars::kContextMenu) menu = b;
  if (!menu) com::Raise(com::errInvalidCall);
  DropTemporary(*menu);
  OnUpdate.Raise();
  return menu;
}

void CommandBars::SaveBar(const CommandBar& bar) const {
  if (m_Loading || bar.State().BuiltIn || !IsKept(bar) || bar.Popup()) return;
  auto& layout = SavedLayout::Instance().Edit(m_Kind);
  auto saved = FindBar(layout, bar.State().Name);
  if (saved == layout.end()) {
    layout.push_back(CaptureBar(bar));
    return;
  }
  auto controls = std::move(saved->Controls);
  *saved = bar.State();
  saved->Controls = std::move(controls);
}

void CommandBars::ForgetBar(const CommandBar& bar) const {
  if (m_Loading || bar.State().BuiltIn || !IsKept(bar)) return;
  auto& layout = SavedLayout::Instance().Edit(m_Kind);
  if (auto saved = FindBar(layout, bar.State().Name); saved != layout.end()) layout.erase(saved);
}

void CommandBars::SaveControl(const CommandBarControl& control, const ControlState* before, bool gone) const {
  if (m_Loading || !IsKept(control)) return;
  auto holder = control.Holder();
  auto* list = SavedControlsOf(SavedLayout::Instance().Edit(m_Kind), *holder, !gone);
  if (!list) return;
  auto matching = [&](const ControlState& key) {
    return std::find_if(list->begin(), list->end(), [&](const auto& s) { return SameControl(s, key); });
  };
  // The control leaves its saved place, and takes the place of one that
  // now has its type, identifier and tag (another window's), if any.
  auto at = list->end();
  if (auto old = matching(before ? *before : control.State()); old != list->end()) at = list->erase(old);
  if (gone) return;
  if (auto same = matching(control.State()); same != list->end()) {
    *same = CaptureControl(control);
  } else {
    list->insert(at, CaptureControl(control));
  }
}

void CommandBars::Remove(const CommandBar& bar) {
  std::erase_if(m_Bars, [&](const auto& b) { return b.get() == &bar; });
}

}  // namespace office
