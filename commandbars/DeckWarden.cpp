/*
 * Keeps the client's declared bars and controls in step with the host's explorer and inspector
 * windows. Initialize binds the application, tracks every open window and subscribes to new ones;
 * Install and Uninstall open staging windows, call Create or Delete by name on every bar and then
 * every control, and close the staging windows again. Window switches and selection changes fan
 * out to the registries the same way, and the active window's bar-update notice offers the shown
 * context menu to every control. Initialize must come first (CheckUsable guards the public
 * members), and Kill ends the object for good.
 */
#include "commandbars/DeckWarden.h"

#include <algorithm>
#include <array>
#include <utility>

#include "commandbars/Control.h"
#include "commandbars/LocalUtils.h"
#include "commandbars/TrackedWindow.h"
#include "commandbars/bar.h"
#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/office/CommandBarButton.h"
#include "host/office/CommandBarComboBox.h"
#include "host/office/CommandBars.h"
#include "host/outlook/Application.h"
#include "host/outlook/Constants.h"
#include "host/outlook/Explorer.h"
#include "host/outlook/Explorers.h"
#include "host/outlook/Folders.h"
#include "host/outlook/Inspector.h"
#include "host/outlook/Inspectors.h"
#include "host/outlook/Item.h"
#include "host/outlook/Items.h"
#include "host/outlook/MAPIFolder.h"
#include "host/outlook/MailItem.h"
#include "host/outlook/NameSpace.h"
#include "support/OutlookUtils.h"
#include "support/modErrorHandling.h"

namespace {

// Source name for every call-order error raised here.
constexpr const char* kSource = "DeckWarden";

// Misuse of the call order is raised as errInvalidCall under kSource, with the text saying what
// was wrong.
[[noreturn]] void RaiseState(const char* text) {
  com::Raise(com::errInvalidCall, kSource, text);
}

// Calls the operation by name on each declaration of the registry, the
// count read once. One that fails does not stop the calls of those after it:
// its error is raised once every declaration has had its call.
void CallEach(com::Collection<com::ObjectPtr>& registry, std::string_view operation,
              const com::Args& args = {}) {
  LocalUtils::FirstError failed;
  // A declaration entered during the walk is not called until the next operation, since only the
  // first n items are visited.
  const std::int32_t n = registry.Count();
  for (std::int32_t i = 1; i <= n; ++i)
    failed.Run([&] { com::CallByName(registry.Item(i), operation, args); });
  failed.Raise();
}

// The same, each call with its errors ignored.
void CallEachIgnoringErrors(com::Collection<com::ObjectPtr>& registry, std::string_view operation,
                            const com::Args& args = {}) {
  // No error is kept; used where one failing declaration must not stop Install, Uninstall or a
  // context menu.
  const std::int32_t n = registry.Count();
  for (std::int32_t i = 1; i <= n; ++i)
    IgnoreErrors([&] { com::CallByName(registry.Item(i), operation, args); });
}

// Kills every item of the registry, the first item each time. An item that
// is still first after its Kill (the Kill failed, or had run before) is taken
// out here, so the walk always ends; the first error is kept for the caller.
void KillEach(com::Collection<com::ObjectPtr>& registry, LocalUtils::FirstError& failed) {
  while (registry.Count() > 0) {
    const com::ObjectPtr item = registry.Item(1);
    failed.Run([&] { com::CallByName(item, "Kill"); });
    // The count is checked again because the Kill may have emptied the registry. For [A, B]: if
    // A's Kill removed A, B is first and nothing is removed here; if A's Kill failed, A is still
    // first and is removed here.
    if (registry.Count() > 0 && registry.Item(1) == item) registry.Remove(1);
  }
}

// Anything that is neither an explorer nor an inspector counts as closed, so CloseStagingWindows
// does not keep it.
bool IsStillOpen(const com::ObjectPtr& window) {
  if (auto explorer = std::dynamic_pointer_cast<ol::Explorer>(window)) return explorer->IsOpen();
  if (auto inspector = std::dynamic_pointer_cast<ol::Inspector>(window)) return inspector->IsOpen();
  return false;
}

// An empty argument gives null, which Initialize then raises as errObjectNotSet; an object of
// another kind raises a type mismatch here.
std::shared_ptr<ol::Application> ApplicationArg(const com::Variant& v) {
  auto o = v.AsObject();
  if (!o) return nullptr;
  auto app = std::dynamic_pointer_cast<ol::Application>(o);
  if (!app) com::Raise(com::errTypeMismatch);
  return app;
}

// A missing or empty trailing argument takes the default: SpecifyControl called with 4 arguments
// gets 0, 1 and -1, the same values as Control's field defaults.
std::int32_t OptionalLong(const com::Args& args, std::size_t i, std::int32_t byDefault) {
  return i < args.size() && !args[i].IsEmpty() ? args[i].AsLong() : byDefault;
}

}  // namespace

// Built through shared_ptr because shared_from_this, which most members call, needs an owner.
std::shared_ptr<DeckWarden> DeckWarden::Create() {
  return std::shared_ptr<DeckWarden>(new DeckWarden());
}

// ---------------------------------------------------------------------------
// The public members

void DeckWarden::Initialize(const std::shared_ptr<ol::Application>& OLApplication, const std::string& ProgID,
                            bool CreateAsTemporary) {
  // Only one Initialize; it is tested before m_Killed because Kill clears m_Application, so a
  // killed object reports that it was destroyed.
  if (m_Application) RaiseState("DeckWarden object has already been initialized");
  if (m_Killed) RaiseState("DeckWarden has been destroyed");
  // Holds a reference for the call, so a handler that drops the client's last reference cannot
  // destroy the object while it runs.
  auto self = shared_from_this();
  m_Application = OLApplication;
  m_ProgID = ProgID;
  m_Temporary = CreateAsTemporary;
  // A null application raises errObjectNotSet before any event is subscribed.
  if (!m_Application) com::Raise(com::errObjectNotSet);
  m_Explorers = m_Application->Explorers();
  // The subscription is kept in a field so that Kill can end delivery by resetting it.
  m_NewExplorer = m_Explorers->NewExplorer.Subscribe([this](const auto& e) { Explorers_NewExplorer(e); });
  m_Inspectors = m_Application->Inspectors();
  m_NewInspector =
      m_Inspectors->NewInspector.Subscribe([this](const auto& i) { Inspectors_NewInspector(i); });
  // Windows already open are tracked here; later ones arrive through the two subscribed handlers.
  const std::int32_t explorers = m_Explorers->Count();
  for (std::int32_t i = 1; i <= explorers; ++i) Track(m_Explorers->Item(i));
  const std::int32_t inspectors = m_Inspectors->Count();
  for (std::int32_t i = 1; i <= inspectors; ++i) Track(m_Inspectors->Item(i));
}

// Killed is tested first, so a killed object reports destroyed although its application is also
// gone.
void DeckWarden::CheckUsable() const {
  if (m_Killed) RaiseState("DeckWarden has been destroyed");
  if (!m_Application) RaiseState("DeckWarden must first be initialized");
}

// Kill closes leftover staging windows while the application is still held, kills bars, controls
// and tracked windows, then drops every host reference. m_Killed is set before the first error is
// raised, so the object is dead whatever failed.
void DeckWarden::Kill() {
  auto self = shared_from_this();
  // Nobody would close them after this.
  if (!m_UnclosedStagingWindows.empty()) IgnoreErrors([&] { CloseStagingWindows(); });
  LocalUtils::FirstError failed;
  // Each registry ends empty, whatever its items' Kill raised.
  KillEach(m_Bars, failed);
  KillEach(m_Controls, failed);
  KillEach(m_TrackedWindows, failed);
  m_Application.reset();
  m_NewExplorer.Reset();
  m_Explorers.reset();
  m_NewInspector.Reset();
  m_Inspectors.reset();
  UnbindContextMenuSink();
  m_ActiveWindow.reset();
  m_Killed = true;
  failed.Raise();
}

// Staging windows come first so that every Create reaches them too; bars are created before
// controls because a control on a bar that cannot be found is not added.
void DeckWarden::Install() {
  CheckUsable();
  auto self = shared_from_this();
  // A staging window that cannot be opened only narrows where the change goes.
  IgnoreErrors([&] { OpenStagingWindows(false); });
  CallEachIgnoringErrors(m_Bars, "Create");
  CallEachIgnoringErrors(m_Controls, "Create");
  IgnoreErrors([&] { CloseStagingWindows(); });
}

void DeckWarden::Uninstall() {
  CheckUsable();
  auto self = shared_from_this();
  // Unbound first so that no context menu offers a control to be added while the controls are
  // deleted.
  UnbindContextMenuSink();
  // Uninstalling opens one window of each kind even when others are open.
  IgnoreErrors([&] { OpenStagingWindows(true); });
  CallEachIgnoringErrors(m_Bars, "Delete");
  CallEachIgnoringErrors(m_Controls, "Delete");
  IgnoreErrors([&] { CloseStagingWindows(); });
}

void DeckWarden::SpecifyBar(const std::string& Name, std::int32_t WindowClass) {
  CheckUsable();
  // Only declares; nothing appears on any window until Install.
  std::make_shared<bar>()->Initialize(std::static_pointer_cast<DeckWarden>(shared_from_this()), Name,
                                      WindowClass);
}

void DeckWarden::SpecifyControl(const std::string& Tag, std::int32_t ControlType, std::int32_t WindowClass,
                                const std::string& CommandBarName, std::int32_t PopupParentID,
                                std::int32_t DefaultActionID, std::int32_t RestrictToItemType) {
  CheckUsable();
  std::make_shared<Control>()->Initialize(std::static_pointer_cast<DeckWarden>(shared_from_this()), Tag,
                                          ControlType, WindowClass, CommandBarName, PopupParentID,
                                          DefaultActionID, RestrictToItemType);
  // Set only when Initialize did not raise; it makes OpenStagingWindows open a window for every
  // item type.
  if (RestrictToItemType != -1) m_HasItemTypeControls = true;
}

ol::Application& DeckWarden::LiveApplication() const {
  // Raises errObjectNotSet rather than a call-order error, so it also serves during a
  // declaration's own Initialize.
  if (!m_Application) com::Raise(com::errObjectNotSet);
  return *m_Application;
}

bool DeckWarden::Temporary() const {
  CheckUsable();
  return m_Temporary;
}

std::string DeckWarden::ProgID() const {
  CheckUsable();
  return m_ProgID;
}

std::shared_ptr<office::CommandBars> DeckWarden::GetCommandBars(const com::ObjectPtr& Window) const {
  // An inspector is tried first, then an explorer; null raises errObjectNotSet and any other
  // object a type mismatch.
  if (auto inspector = std::dynamic_pointer_cast<ol::Inspector>(Window)) return inspector->CommandBars();
  auto explorer = std::dynamic_pointer_cast<ol::Explorer>(Window);
  if (!explorer) com::Raise(Window ? com::errTypeMismatch : com::errObjectNotSet);
  return explorer->CommandBars();
}

com::Subscription DeckWarden::Advise(const com::ObjectPtr& sink) {
  // Each event is raised to every sink added here.
  return m_Sinks.Add(sink);
}

// Late-bound dispatch: the name is matched without regard to case and the argument count checked
// against the member's range before any conversion; an unknown name goes to the base object.
// Example: "specifycontrol" with 5 arguments gets DefaultActionID 1 and RestrictToItemType -1.
com::Variant DeckWarden::Invoke(std::string_view name, com::Args& args) {
  struct Member {
    std::string_view name;
    std::size_t minArgs, maxArgs;
    com::Variant (*call)(DeckWarden&, com::Args&);
  };
  static const Member members[] = {
      {"Initialize", 3, 3,
       [](DeckWarden& d, com::Args& a) {
         d.Initialize(ApplicationArg(a[0]), a[1].AsString(), a[2].AsBool());
         return com::Variant();
       }},
      {"Kill", 0, 0,
       [](DeckWarden& d, com::Args&) {
         d.Kill();
         return com::Variant();
       }},
      {"Install", 0, 0,
       [](DeckWarden& d, com::Args&) {
         d.Install();
         return com::Variant();
       }},
      {"Uninstall", 0, 0,
       [](DeckWarden& d, com::Args&) {
         d.Uninstall();
         return com::Variant();
       }},
      {"SpecifyBar", 2, 2,
       [](DeckWarden& d, com::Args& a) {
         d.SpecifyBar(a[0].AsString(), a[1].AsLong());
         return com::Variant();
       }},
      {"SpecifyControl", 4, 7,
       [](DeckWarden& d, com::Args& a) {
         d.SpecifyControl(a[0].AsString(), a[1].AsLong(), a[2].AsLong(), a[3].AsString(),
                          OptionalLong(a, 4, 0), OptionalLong(a, 5, 1), OptionalLong(a, 6, -1));
         return com::Variant();
       }},
      {"Temporary", 0, 0, [](DeckWarden& d, com::Args&) { return com::Variant(d.Temporary()); }},
      {"ProgID", 0, 0, [](DeckWarden& d, com::Args&) { return com::Variant(d.ProgID()); }},
      {"ContextMenuName", 0, 0, [](DeckWarden& d, com::Args&) { return com::Variant(d.ContextMenuName()); }},
      {"GetCommandBars", 1, 1,
       [](DeckWarden& d, com::Args& a) { return com::Variant(d.GetCommandBars(a[0].AsObject())); }},
  };
  for (const auto& m : members) {
    if (!com::IEquals(name, m.name)) continue;
    if (args.size() < m.minArgs || args.size() > m.maxArgs) com::Raise(com::errWrongArgCount);
    // Kept because Kill itself can be dispatched here.
    auto self = shared_from_this();
    return m.call(*this, args);
  }
  return com::Object::Invoke(name, args);
}

// ---------------------------------------------------------------------------
// The events: a sink's error stays with the sink (com::SinkList).

void DeckWarden::RaiseEvent(std::string_view event, const com::ObjectPtr& arg) {
  com::Args args{com::Variant(arg)};
  m_Sinks.Raise(event, args);
}

void DeckWarden::RaiseButtonClicked(const std::shared_ptr<office::CommandBarButton>& Ctrl,
                                    bool* CancelDefault) {
  // The cancel flag is passed by value in args; a sink changes args[1], which is read back. If it
  // cannot be read as a bool, the caller's value stands.
  com::Args args{com::Variant(Ctrl), *CancelDefault};
  m_Sinks.Raise("ButtonClicked", args);
  IgnoreErrors([&] { *CancelDefault = args[1].AsBool(); });
}

void DeckWarden::RaiseComboSelChanged(const std::shared_ptr<office::CommandBarComboBox>& Ctrl) {
  RaiseEvent("ComboSelChanged", Ctrl);
}
void DeckWarden::RaiseControlCreated(const std::shared_ptr<office::CommandBarControl>& Ctrl) {
  RaiseEvent("ControlCreated", Ctrl);
}
void DeckWarden::RaiseBarCreated(const std::shared_ptr<office::CommandBar>& bar) {
  RaiseEvent("BarCreated", bar);
}
void DeckWarden::RaiseUpdateBar(const std::shared_ptr<office::CommandBar>& bar) {
  RaiseEvent("UpdateBar", bar);
}
void DeckWarden::RaiseUpdateControl(const std::shared_ptr<office::CommandBarControl>& Ctrl) {
  RaiseEvent("UpdateControl", Ctrl);
}

// ---------------------------------------------------------------------------
// Window tracking

void DeckWarden::Track(const com::ObjectPtr& Window) {
  std::make_shared<TrackedWindow>()->Initialize(std::static_pointer_cast<DeckWarden>(shared_from_this()),
                                                Window);
}

void DeckWarden::Explorers_NewExplorer(const std::shared_ptr<ol::Explorer>& Explorer) {
  auto self = shared_from_this();
  // A window that cannot be tracked must not fail the host's event.
  IgnoreErrors([&] { Track(Explorer); });
}

void DeckWarden::Inspectors_NewInspector(const std::shared_ptr<ol::Inspector>& Inspector) {
  auto self = shared_from_this();
  // A null inspector is not tracked.
  if (!Inspector) return;
  IgnoreErrors([&] { Track(Inspector); });
}

// The class must match the window's kind; ItemType -1 matches any window of it. An explorer
// compares its current folder's default item type, so one showing Contacts does not match
// olMailItem; an inspector compares its item's class.
bool DeckWarden::WindowMatches(const com::ObjectPtr& Window, std::int32_t WindowClass,
                               std::int32_t ItemType) const {
  if (auto explorer = std::dynamic_pointer_cast<ol::Explorer>(Window);
      explorer && WindowClass == dwkExplorer) {
    if (ItemType == -1) return true;
    auto folder = explorer->CurrentFolder();
    if (!folder) com::Raise(com::errObjectNotSet);
    return folder->DefaultItemType() == ItemType;
  }
  if (auto inspector = std::dynamic_pointer_cast<ol::Inspector>(Window);
      inspector && WindowClass == dwkInspector)
    return ItemType == -1 || IsItemOfType(inspector->CurrentItem(), ItemType);
  return false;
}

std::vector<com::ObjectPtr> DeckWarden::GetMatchingWindows(std::int32_t WindowClass,
                                                           std::int32_t ItemType) const {
  std::vector<com::ObjectPtr> windows;
  // Needs the application even before Initialize has finished.
  if (!m_Application) com::Raise(com::errObjectNotSet);
  auto add = [&](const com::ObjectPtr& w) {
    // With ItemType -1 every window of the list is taken without checking its class.
    if (ItemType == -1 || WindowMatches(w, WindowClass, ItemType)) windows.push_back(w);
  };
  auto addAll = [&](const auto& list) {
    const std::int32_t n = list->Count();
    for (std::int32_t i = 1; i <= n; ++i) add(list->Item(i));
  };
  // Every class other than dwkExplorer lists inspectors.
  if (WindowClass != dwkExplorer) {
    addAll(m_Application->Inspectors());
  } else {
    addAll(m_Application->Explorers());
  }
  return windows;
}

// Matches by the item's class name. Mail and post share one group, so olPostItem also matches a
// MailItem; a type not listed gives false.
bool DeckWarden::IsItemOfType(const std::shared_ptr<ol::Item>& Item, std::int32_t ItemType) {
  struct Group {
    std::int32_t itemType;
    std::vector<std::string_view> classes;
  };
  static const std::vector<std::string_view> mail = {"MailItem", "PostItem"};
  static const std::vector<std::string_view> contact = {"ContactItem", "DistListItem"};
  static const Group groups[] = {
      {ol::olMailItem, mail},
      {ol::olPostItem, mail},
      {ol::olAppointmentItem, {"AppointmentItem"}},
      {ol::olContactItem, contact},
      {ol::olDistributionListItem, contact},
      {ol::olTaskItem,
       {"TaskItem", "TaskRequestItem", "TaskRequestAcceptItem", "TaskRequestDeclineItem",
        "TaskRequestUpdateItem"}},
      {ol::olJournalItem, {"JournalItem"}},
      {ol::olNoteItem, {"NoteItem"}},
  };
  if (!Item) return false;
  const std::string cls = Item->TypeName();
  for (const auto& g : groups)
    if (g.itemType == ItemType) return std::find(g.classes.begin(), g.classes.end(), cls) != g.classes.end();
  return false;
}

void DeckWarden::WindowSwitch(const com::ObjectPtr& Window) {
  auto self = shared_from_this();
  // Remembered for the context menu sink, which a context-menu control's WindowSwitch rebinds to
  // this window.
  m_ActiveWindow = Window;
  UnbindContextMenuSink();
  // Bars before controls; within each registry one failure does not stop the others.
  CallEach(m_Bars, "WindowSwitch", {Window});
  CallEach(m_Controls, "WindowSwitch", {Window});
}

void DeckWarden::SelectionChange() {
  auto self = shared_from_this();
  CallEach(m_Controls, "SelectionChange");
}

void DeckWarden::CheckOutlookClosed(const com::ObjectPtr& ClosingWindow) {
  // Install's own staging windows come and go; their closing says nothing
  // of the user's windows.
  if (m_ClosingStagingWindows) return;
  if (!m_Explorers || !m_Inspectors) com::Raise(com::errObjectNotSet);
  // An inspector reports its close when its item closes, while the inspector
  // is still listed: it must not count as open. Nor does a staging window
  // that refused to close: the user never saw it.
  std::int32_t open = 0;
  auto countOpen = [&](const auto& windows) {
    const std::int32_t n = windows->Count();
    for (std::int32_t i = 1; i <= n; ++i) {
      const com::ObjectPtr window = windows->Item(i);
      if (window != ClosingWindow && !IsUnclosedStagingWindow(window)) ++open;
    }
  };
  countOpen(m_Explorers);
  countOpen(m_Inspectors);
  // Any other open window means the host is still in use.
  if (open > 0) return;
  auto self = shared_from_this();
  // The user's windows have gone: the staging windows left over go too, or
  // they would keep the client running for nobody.
  if (!m_UnclosedStagingWindows.empty()) IgnoreErrors([&] { CloseStagingWindows(); });
  bool keepAlive = false;
  IgnoreErrors([&] {
    com::Args args{false};
    m_Sinks.Raise("OutlookClosed", args);
    // A sink that sets the argument true keeps the manager alive; with no answer it stays false
    // and the manager is killed.
    keepAlive = args[0].AsBool();
  });
  if (!keepAlive) IgnoreErrors([&] { Kill(); });
}

void DeckWarden::pRearmContextMenuSink() {
  // With no active window or no bars the sink stays unbound and no context menu reaches the
  // controls.
  IgnoreErrors([&] {
    auto bars = GetCommandBars(m_ActiveWindow);
    m_ActiveWindowCBars = bars;
    m_ActiveWindowCBarsUpdate = bars->OnUpdate.Subscribe([this] { ActiveWindowCBars_OnUpdate(); });
  });
}

void DeckWarden::UnbindContextMenuSink() {
  m_ActiveWindowCBarsUpdate.Reset();
  m_ActiveWindowCBars.reset();
}

void DeckWarden::ActiveWindowCBars_OnUpdate() {
  auto self = shared_from_this();
  // m_InUpdate is set inside a control's change bracket, so the manager's own bar changes do not
  // come back here as a context menu.
  if (m_InUpdate || !m_ActiveWindowCBars) return;
  std::shared_ptr<office::CommandBar> menu;
  IgnoreErrors([&] { menu = m_ActiveWindowCBars->Item(ContextMenuName()); });
  if (!menu) return;
  // Offered to every control; each one that is not a created context-menu control returns at once.
  CallEachIgnoringErrors(m_Controls, "ContextMenuAvailable", {menu});
}

// ---------------------------------------------------------------------------
// Staging windows

std::int32_t DeckWarden::DefaultFolderForItemType(std::int32_t ItemType) {
  // Maps an item type to the default folder of that kind; any other type gives 0.
  switch (ItemType) {
    case ol::olMailItem:
    case ol::olPostItem:
      return ol::olFolderInbox;
    case ol::olAppointmentItem:
      return ol::olFolderCalendar;
    case ol::olContactItem:
    case ol::olDistributionListItem:
      return ol::olFolderContacts;
    case ol::olTaskItem:
      return ol::olFolderTasks;
    case ol::olJournalItem:
      return ol::olFolderJournal;
    case ol::olNoteItem:
      return ol::olFolderNotes;
    default:
      return 0;
  }
}

// Opens windows so that Create and Delete also reach kinds of window the user has none of open.
// With item-type controls (and not on the 2000 release) an inspector per item type and an explorer
// per folder are opened, since such controls go only where the item fits.
void DeckWarden::OpenStagingWindows(bool Uninstalling) {
  auto app = m_Application;
  if (!app) com::Raise(com::errObjectNotSet);
  bool outlook9 = false;
  IgnoreErrors([&] { outlook9 = OutlookUtils::IsOutlook9(*app); });
  // Each window joins the list as soon as it is open, so that it is closed
  // again whatever fails after it; one that cannot be opened is left out.
  auto stage = [&](auto open) { IgnoreErrors([&] { m_StagingWindows.push_back(open()); }); };
  auto inspectorOnNew = [&](std::int32_t itemType) {
    // The new item is unsaved; CloseStagingWindows discards it.
    stage([&] { return com::CallByName(app->CreateItem(itemType), "GetInspector").AsObject(); });
  };
  auto explorerOn = [&](std::int32_t itemType) {
    stage([&]() -> com::ObjectPtr {
      return app->Session()
          ->GetDefaultFolder(DefaultFolderForItemType(itemType))
          ->GetExplorer(ol::olFolderDisplayFolderOnly);
    });
  };
  auto inspectorOnFound = [&] {
    stage([&]() -> com::ObjectPtr {
      std::vector<com::ObjectPtr> open;
      // Taken before pFindItem, whose GetInspector opens a window; a found inspector already in
      // this list was the user's.
      for (std::int32_t i = 1; i <= app->Inspectors()->Count(); ++i)
        open.push_back(app->Inspectors()->Item(i));
      auto found = pFindItem();
      // A mail item that the user has open already keeps its window: closing
      // it as a staging window would take it away, and what was typed in it.
      if (std::find(open.begin(), open.end(), found) != open.end()) return nullptr;
      return found;
    });
  };

  // The 2000 release puts item-type controls into every window of the class, so one of each kind
  // is enough there.
  if (m_HasItemTypeControls && !outlook9) {
    for (auto t : {ol::olAppointmentItem, ol::olContactItem, ol::olJournalItem, ol::olMailItem})
      inspectorOnNew(t);
    inspectorOnFound();
    inspectorOnNew(ol::olTaskItem);
    for (auto t : {ol::olAppointmentItem, ol::olContactItem, ol::olJournalItem, ol::olNoteItem,
                   ol::olMailItem, ol::olTaskItem})
      explorerOn(t);
  } else {
    // A window that opens now has what the saved layout holds: uninstalling,
    // one of each kind deletes it there also when no open window shows it
    // (its bar's addition failed there, say).
    if (Uninstalling || app->Inspectors()->Count() == 0) inspectorOnNew(ol::olMailItem);
    // An existing mail item is also opened where the release allows it.
    if (!outlook9) inspectorOnFound();
    if (Uninstalling || app->Explorers()->Count() == 0) explorerOn(ol::olMailItem);
  }
}

void DeckWarden::CloseStagingWindows() {
  auto self = shared_from_this();
  // Set so that these windows closing is not taken for the user's; the previous value is restored
  // rather than cleared, for a call inside another.
  const bool wasClosing = std::exchange(m_ClosingStagingWindows, true);
  // Windows that refused to close before are tried again with the new ones.
  for (auto& window : std::exchange(m_UnclosedStagingWindows, {})) m_StagingWindows.push_back(window);
  while (!m_StagingWindows.empty()) {
    const com::ObjectPtr window = m_StagingWindows.front();
    if (std::dynamic_pointer_cast<ol::Explorer>(window)) {
      IgnoreErrors([&] { com::CallByName(window, "Close"); });
    } else if (std::dynamic_pointer_cast<ol::Inspector>(window)) {
      // The new item is discarded unsaved, then the window closes.
      IgnoreErrors([&] {
        com::CallByName(com::CallByName(window, "CurrentItem").AsObject(), "Close", {ol::olDiscard});
      });
      IgnoreErrors([&] { com::CallByName(window, "Close", {ol::olDiscard}); });
    }
    // Still open: kept aside, ignored by CheckOutlookClosed, and tried again at the next close.
    if (IsStillOpen(window)) m_UnclosedStagingWindows.push_back(window);
    // The front is erased only after it is handled; window holds its own reference meanwhile.
    m_StagingWindows.erase(m_StagingWindows.begin());
  }
  m_ClosingStagingWindows = wasClosing;
}

bool DeckWarden::IsUnclosedStagingWindow(const com::ObjectPtr& Window) const {
  return std::find(m_UnclosedStagingWindows.begin(), m_UnclosedStagingWindows.end(), Window) !=
         m_UnclosedStagingWindows.end();
}

// Searches the Inbox first, then each top-level folder's tree, and returns the inspector of the
// first mail item found, or null.
com::ObjectPtr DeckWarden::pFindItem() {
  auto ns = LiveApplication().Session();
  auto item = pFindItemInFolder(ns->GetDefaultFolder(ol::olFolderInbox));
  if (!item) {
    auto folders = ns->Folders();
    for (auto f = folders->GetFirst(); f && !item; f = folders->GetNext()) item = pFindItemInFolder(f);
  }
  return item ? com::CallByName(item, "GetInspector").AsObject() : nullptr;
}

std::shared_ptr<ol::Item> DeckWarden::pFindItemInFolder(const std::shared_ptr<ol::MAPIFolder>& Folder) {
  // A mail folder with items is searched only in its items, not its subfolders; a mail folder
  // whose items are none of them mail gives null there. An empty or non-mail folder is searched
  // through its subfolders.
  if (Folder->DefaultItemType() == ol::olMailItem && Folder->Items()->Count() > 0) {
    auto items = Folder->Items();
    for (auto item = items->GetFirst(); item; item = items->GetNext())
      if (std::dynamic_pointer_cast<ol::MailItem>(item)) return item;
    return nullptr;
  }
  auto folders = Folder->Folders();
  for (auto f = folders->GetFirst(); f; f = folders->GetNext())
    if (auto found = pFindItemInFolder(f)) return found;
  return nullptr;
}
