#include "commandbars/Control.h"

#include "commandbars/DeckWarden.h"
#include "commandbars/HookedControl.h"
#include "commandbars/LocalUtils.h"
#include "host/com/Error.h"
#include "host/office/CommandBar.h"
#include "host/office/CommandBarControl.h"
#include "host/office/CommandBarControls.h"
#include "host/office/CommandBarPopup.h"
#include "host/office/CommandBars.h"
#include "host/office/Constants.h"
#include "host/outlook/Application.h"
#include "support/OutlookUtils.h"
#include "support/modErrorHandling.h"

namespace {
// A tag that no control carries: searching every bar for it makes the host
// read each bar's controls before the search that counts.
constexpr const char* kDummyTag = "DummyTagThatNeverExists1234567890_4safjkl24121sd8jasdk";
}  // namespace

void Control::Initialize(const std::shared_ptr<DeckWarden>& theManager, const std::string& theTag,
                         std::int32_t theControlType, std::int32_t theWindowClass,
                         const std::string& theCommandBarName, std::int32_t thePopupParentID,
                         std::int32_t theDefaultActionID, std::int32_t theRestrictToItemType) {
  const std::string key = LocalUtils::SpecKey(theTag, theWindowClass);
  if (IsDeclared(*theManager, key))
    com::Raise(com::errDuplicateKey, "DeckWarden", "Control '" + theTag + "' already set up");
  if (theCommandBarName == theManager->ContextMenuName() &&
      OutlookUtils::IsOutlook9(theManager->LiveApplication()))
    com::Raise(com::errInvalidCall, "DeckWarden", "Context menu items not supported in Outlook 9");
  m_Tag = theTag;
  m_ControlType = theControlType;
  m_WindowClass = theWindowClass;
  m_CommandBarName = theCommandBarName;
  m_PopupParentID = thePopupParentID;
  m_DefaultActionID = theDefaultActionID;
  m_RestrictToItemType = theRestrictToItemType;
  Enter(theManager, key);
}

void Control::Kill() {
  UnhookAll();
  Specification::Kill();
}

com::Collection<com::ObjectPtr>& Control::Registry(DeckWarden& manager) const {
  return manager.Controls();
}

bool Control::IsContextMenuControl() const {
  return m_CommandBarName == Manager()->ContextMenuName();
}

// Context-menu controls are always temporary.
bool Control::IsTemporary() const {
  return Manager()->Temporary() || IsContextMenuControl();
}

bool Control::MatchesWindow(const com::ObjectPtr& Window) const {
  return Manager()->WindowMatches(Window, m_WindowClass, m_RestrictToItemType);
}

// ---------------------------------------------------------------------------
// Creation and deletion

void Control::Create() {
  auto manager = Manager();
  m_Created = true;
  if (IsContextMenuControl()) {
    manager->pRearmContextMenuSink();
    return;
  }
  // The 2000 release puts an item-type control into every window of its
  // class; it is hidden where it does not fit on each switch.
  const bool restrict = m_RestrictToItemType != -1 && !OutlookUtils::IsOutlook9(manager->LiveApplication());
  for (const auto& window : manager->GetMatchingWindows(m_WindowClass, restrict ? m_RestrictToItemType : -1))
    EnsureOn(window);
}

void Control::EnsureOn(const com::ObjectPtr& Window) {
  auto bars = Manager()->GetCommandBars(Window);
  const bool contextMenu = IsContextMenuControl();
  if (!contextMenu) DeleteFrom(Window);
  std::shared_ptr<office::CommandBar> theBar;
  IgnoreErrors([&] { theBar = bars->Item(m_CommandBarName); });
  if (!theBar) return;
  // After DeleteFrom this finds only a control of another type or identifier
  // that carries the tag; it stays, and no control is added beside it.
  std::shared_ptr<office::CommandBarControl> found;
  if (!contextMenu) found = theBar->FindControl(office::ControlCriteria{{}, {}, m_Tag, false}, true);
  if (m_PopupParentID != 0) {
    auto popup = std::dynamic_pointer_cast<office::CommandBarPopup>(
        theBar->FindControl(office::ControlCriteria{office::ControlPopup, m_PopupParentID, {}, false}, true));
    if (popup && !found) CreateControlOn(popup->Controls(), Window);
  } else if (!found) {
    CreateControlOn(theBar->Controls(), Window);
  }
}

void Control::CreateControlOn(const std::shared_ptr<office::CommandBarControls>& Ctrls,
                              const com::ObjectPtr& Window) {
  auto manager = Manager();
  std::shared_ptr<office::CommandBar> theBar;
  IgnoreErrors([&] { theBar = Ctrls->Parent(); });
  IgnoreErrors([&] { GuardBarChange(theBar, false); });
  std::shared_ptr<office::CommandBarControl> added;
  IgnoreErrors(
      [&] { added = Ctrls->Add(m_ControlType, m_DefaultActionID, {}, std::nullopt, IsTemporary()); });
  if (added) {
    IgnoreErrors([&] { added->SetTag(m_Tag); });
    IgnoreErrors([&] { added->SetOnAction("<!" + manager->ProgID() + ">"); });
    if (IsContextMenuControl()) IgnoreErrors([&] { added->SetPriority(1); });
    IgnoreErrors([&] { manager->RaiseControlCreated(added); });
    IgnoreErrors([&] {
      if (manager->LiveApplication().ActiveWindow() == Window) HookControl(added);
    });
  }
  IgnoreErrors([&] { GuardBarChange(theBar, true); });
}

void Control::Delete() {
  auto manager = Manager();
  for (const auto& window : manager->GetMatchingWindows(m_WindowClass, -1)) DeleteFrom(window);
}

void Control::DeleteFrom(const com::ObjectPtr& Window) {
  IgnoreErrors([&] {
    // The host fixes what a search found when it runs: deleting one instance
    // leaves the others where they were in it.
    auto found = FindInWindow(Window);
    if (!found) return;
    const std::int32_t n = found->Count();
    for (std::int32_t i = 1; i <= n; ++i) DeleteOne(found->Item(i));
  });
}

std::shared_ptr<office::CommandBarControls> Control::FindInWindow(const com::ObjectPtr& Window) {
  std::shared_ptr<office::CommandBarControls> found;
  IgnoreErrors([&] {
    auto bars = Manager()->GetCommandBars(Window);
    IgnoreErrors([&] { SearchEveryBar(bars); });
    found = bars->FindControls(office::ControlCriteria{m_ControlType, m_DefaultActionID, m_Tag, false});
  });
  return found;
}

void Control::SearchEveryBar(const std::shared_ptr<office::CommandBars>& Bars) {
  const std::int32_t n = Bars->Count();
  for (std::int32_t i = 1; i <= n; ++i)
    Bars->Item(i)->FindControl(office::ControlCriteria{m_ControlType, m_DefaultActionID, kDummyTag, false},
                               true);
}

void Control::DeleteOne(const std::shared_ptr<office::CommandBarControl>& Ctrl) {
  bool builtIn = true;
  IgnoreErrors([&] { builtIn = Ctrl->BuiltIn(); });
  if (builtIn) return;
  std::shared_ptr<office::CommandBar> theBar;
  IgnoreErrors([&] { theBar = Ctrl->Parent(); });
  IgnoreErrors([&] { GuardBarChange(theBar, false); });
  IgnoreErrors([&] { Ctrl->Delete(IsTemporary()); });
  IgnoreErrors([&] { GuardBarChange(theBar, true); });
}

void Control::GuardBarChange(const std::shared_ptr<office::CommandBar>& theBar, bool EndBracket) {
  auto manager = Manager();
  if (!EndBracket) {
    m_SavedInUpdate = manager->InUpdate();
    manager->SetInUpdate(true);
    // Cleared first: a begin that cannot read the protection must not leave
    // the last bracket's value for this one's end to write onto another bar.
    m_SavedNoCustomize = false;
    if (!theBar) com::Raise(com::errObjectNotSet);
    const std::int32_t protection = theBar->Protection();
    m_SavedNoCustomize = (protection & office::BarNoCustomize) != 0;
    if (m_SavedNoCustomize) theBar->SetProtection(protection & ~office::BarNoCustomize);
  } else {
    manager->SetInUpdate(m_SavedInUpdate);
    if (m_SavedNoCustomize) theBar->SetProtection(theBar->Protection() | office::BarNoCustomize);
  }
}

// ---------------------------------------------------------------------------
// Hooks, window switches, selection changes and the context menu

void Control::HookControl(const std::shared_ptr<office::CommandBarControl>& Ctrl) {
  auto hook = std::make_shared<HookedControl>();
  hook->Hook(Manager(), Ctrl);
  m_HookedControls.Add(hook);
}

void Control::UnhookAll() {
  while (m_HookedControls.Count() > 0) {
    m_HookedControls.Item(1)->Unhook();
    m_HookedControls.Remove(1);
  }
}

void Control::Refresh(const std::shared_ptr<office::CommandBarControl>& Ctrl, bool ToTop) {
  auto theBar = Ctrl->Parent();
  LocalUtils::FirstError failed;
  failed.Run([&] {
    GuardBarChange(theBar, false);
    if (ToTop) Ctrl->SetPriority(1);
    Manager()->RaiseUpdateControl(Ctrl);
  });
  // Ended whatever failed inside: a manager left in its update would ignore
  // every later context menu.
  failed.Run([&] { GuardBarChange(theBar, true); });
  failed.Raise();
}

void Control::WindowSwitch(const com::ObjectPtr& ActiveWindow) {
  auto manager = Manager();
  UnhookAll();
  if (!manager->WindowMatches(ActiveWindow, m_WindowClass, -1)) return;
  if (IsContextMenuControl()) {
    manager->pRearmContextMenuSink();
    return;
  }
  auto found = FindInWindow(ActiveWindow);
  if (!found) return;
  const std::int32_t n = found->Count();
  if (MatchesWindow(ActiveWindow)) {
    // Every instance is hooked and refreshed, whichever of them fails.
    LocalUtils::FirstError failed;
    for (std::int32_t i = 1; i <= n; ++i) {
      failed.Run([&] {
        auto c = found->Item(i);
        HookControl(c);
        Refresh(c);
      });
    }
    failed.Raise();
  } else {
    // Not hooked where the item does not fit; showing them again is the client's.
    for (std::int32_t i = 1; i <= n; ++i) IgnoreErrors([&] { found->Item(i)->SetVisible(false); });
  }
}

void Control::SelectionChange() {
  if (IsContextMenuControl()) return;
  LocalUtils::FirstError failed;
  const std::int32_t n = m_HookedControls.Count();
  for (std::int32_t i = 1; i <= n; ++i) {
    // A hook on a control that is neither a button nor a combo box holds no
    // control: there is nothing to refresh.
    failed.Run([&] {
      if (auto c = m_HookedControls.Item(i)->Control()) Refresh(c);
    });
  }
  failed.Raise();
}

void Control::ContextMenuAvailable(const com::ObjectPtr& ContextMenu) {
  if (!IsContextMenuControl() || !m_Created) return;
  auto menu = std::dynamic_pointer_cast<office::CommandBar>(ContextMenu);
  if (!menu) com::Raise(ContextMenu ? com::errTypeMismatch : com::errObjectNotSet);
  const com::ObjectPtr window = menu->Parent();
  auto existing =
      menu->FindControl(office::ControlCriteria{m_ControlType, m_DefaultActionID, m_Tag, false}, true);
  if (!MatchesWindow(window)) {
    if (existing) existing->SetVisible(false);
    return;
  }
  if (!existing) {
    UnhookAll();
    EnsureOn(window);
    return;
  }
  Refresh(existing, true);
}
