/*
 * Builds the application over a store session. Its namespace, window collections and add-ins each
 * hold the application, and a process-wide weak slot lets Running and the "Outlook.Application"
 * factory hand out the newest live instance. Windows report activation through WindowActivated.
 * That keeps m_Activations as an oldest-first list of distinct live windows, which the Active*
 * queries walk newest first, skipping closed ones. SimulateStartup and SimulateExit fix the order
 * in which add-ins, windows and Quit are driven. Invoke exposes some properties by name to
 * late-bound callers and passes every other name to the base.
 */
#include "host/outlook/Application.h"

#include <algorithm>

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/mapi/FaultInjector.h"
#include "host/mapi/Folder.h"
#include "host/mapi/ItemFields.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"
#include "host/outlook/COMAddIns.h"
#include "host/outlook/Constants.h"
#include "host/outlook/Explorer.h"
#include "host/outlook/Explorers.h"
#include "host/outlook/IDTExtensibility2.h"
#include "host/outlook/Inspector.h"
#include "host/outlook/Inspectors.h"
#include "host/outlook/Item.h"
#include "host/outlook/MAPIFolder.h"
#include "host/outlook/NameSpace.h"
#include "host/outlook/OptionsDialog.h"
#include "host/outlook/Pages.h"

namespace ol {

namespace {
// Weak, so the slot never keeps an application alive; a function-local static is built on first
// use, including during the registration below.
std::weak_ptr<Application>& RunningSlot() {
  static std::weak_ptr<Application> running;
  return running;
}

// "Outlook.Application" gives the running application, or starts one over
// the current session.
const bool g_Registered = [] {
  com::RegisterClass("Outlook.Application", [] {
    auto app = Application::Running();
    return app ? app : Application::Create();
  });
  return true;
}();

// Item types not listed here get Drafts.
std::int32_t DefaultFolderFor(std::int32_t itemType) {
  switch (itemType) {
    case olAppointmentItem:
      return olFolderCalendar;
    case olContactItem:
    case olDistributionListItem:
      return olFolderContacts;
    case olTaskItem:
      return olFolderTasks;
    case olJournalItem:
      return olFolderJournal;
    case olNoteItem:
      return olFolderNotes;
    default:
      return olFolderDrafts;
  }
}
}  // namespace

// Session order: the one given, else the process's current one, else a new one; whichever is used
// becomes current. The constructor is private, so make_shared cannot reach it. The children are
// built after m_Session is set, and the slot is overwritten so the newest application wins.
std::shared_ptr<Application> Application::Create(std::shared_ptr<mapi::Session> session) {
  if (!session) session = mapi::Session::Current();
  if (!session) session = mapi::Session::Create();
  mapi::Session::SetCurrent(session);
  auto app = std::shared_ptr<Application>(new Application());
  app->m_Session = std::move(session);
  app->m_NameSpace = std::make_shared<NameSpace>(app);
  app->m_Explorers = std::make_shared<ol::Explorers>(app);
  app->m_Inspectors = std::make_shared<ol::Inspectors>(app);
  app->m_COMAddIns = std::make_shared<ol::COMAddIns>(app);
  RunningSlot() = app;
  return app;
}

std::shared_ptr<Application> Application::Running() {
  return RunningSlot().lock();
}

std::shared_ptr<NameSpace> Application::GetNamespace(const std::string& type) const {
  // Compared without regard to case, so "mapi" is accepted.
  if (!com::IEquals(type, "MAPI")) com::Raise(com::errInvalidCall);
  return m_NameSpace;
}

// Closed or expired entries are skipped, not removed, since this is const.
std::shared_ptr<Explorer> Application::ActiveExplorer() const {
  for (auto it = m_Activations.rbegin(); it != m_Activations.rend(); ++it)
    if (auto e = std::dynamic_pointer_cast<Explorer>(it->lock()); e && e->IsOpen()) return e;
  return nullptr;
}

std::shared_ptr<Inspector> Application::ActiveInspector() const {
  for (auto it = m_Activations.rbegin(); it != m_Activations.rend(); ++it)
    if (auto i = std::dynamic_pointer_cast<Inspector>(it->lock()); i && i->IsOpen()) return i;
  return nullptr;
}

com::ObjectPtr Application::ActiveWindow() const {
  for (auto it = m_Activations.rbegin(); it != m_Activations.rend(); ++it) {
    auto w = it->lock();
    if (auto e = std::dynamic_pointer_cast<Explorer>(w); e && e->IsOpen()) return e;
    if (auto i = std::dynamic_pointer_cast<Inspector>(w); i && i->IsOpen()) return i;
  }
  return nullptr;
}

std::shared_ptr<Item> Application::CreateItem(std::int32_t itemType) {
  auto folder = m_Session->OpenDefaultFolder(DefaultFolderFor(itemType));
  auto m = folder->CreateMessage(mapi::ItemFields::DefaultMessageClass(itemType));
  if (!m) com::Raise(com::errObjectNotSet, "Outlook", "The item could not be created.");
  // shared_from_this yields the base type, hence the cast back to Application.
  return Item::Wrap(std::static_pointer_cast<Application>(shared_from_this()), m);
}

void Application::SetActiveExplorer(const std::shared_ptr<Explorer>& explorer) {
  if (explorer) {
    WindowActivated(explorer);
    return;
  }
  // A null explorer drops every explorer from the history, so ActiveExplorer reports none until
  // one is activated again. Inspectors keep their place.
  std::erase_if(m_Activations, [](const std::weak_ptr<com::Object>& w) {
    return std::dynamic_pointer_cast<Explorer>(w.lock()) != nullptr;
  });
}

std::shared_ptr<Pages> Application::ShowOptionsDialog() {
  // Cancelled first so at most one dialog is open. Handlers add their pages during Raise, before
  // the dialog is built on the collection.
  if (auto open = OptionsDialogShown()) open->SimulateCancel();
  auto pages = std::make_shared<Pages>();
  OptionsPagesAdd.Raise(pages);
  m_OptionsDialog = std::make_shared<ol::OptionsDialog>(pages);
  return pages;
}

std::shared_ptr<ol::OptionsDialog> Application::OptionsDialogShown() const {
  return m_OptionsDialog && m_OptionsDialog->IsOpen() ? m_OptionsDialog : nullptr;
}

std::shared_ptr<Explorer> Application::OpenExplorer(const std::shared_ptr<MAPIFolder>& folder) {
  auto e = m_Explorers->Add(folder);
  e->Display();
  return e;
}

void Application::SimulateStartup(const AddinCatalogue& catalogue, std::int32_t connectMode,
                                  bool withWindow) {
  // Keeps the application alive for the whole sequence even if an add-in or handler drops its last
  // other reference.
  auto self = shared_from_this();
  m_COMAddIns->ReadLoadKeys(catalogue);
  // For example, with cmStartup and a window: connect all, open the Inbox explorer, then
  // StartupComplete. In any other mode: open the window, then connect all.
  const bool duringStartup = connectMode == cmStartup;
  if (duringStartup) m_COMAddIns->ConnectAll(connectMode);
  if (withWindow) OpenExplorer(WrapFolder(m_Session->ClientDefaultFolder(olFolderInbox)));
  if (duringStartup)
    m_COMAddIns->StartupComplete();
  else
    m_COMAddIns->ConnectAll(connectMode);
}

void Application::SimulateExit() {
  auto self = shared_from_this();
  // A dialog still open goes first, as if cancelled.
  if (auto open = OptionsDialogShown()) open->SimulateCancel();
  while (m_Inspectors->Count() > 0) {
    // Closing from the last index inward, with the item's changes discarded.
    auto inspector = m_Inspectors->Item(m_Inspectors->Count());
    inspector->Close(olDiscard);
    // An item that refuses to close still loses its window: the client is going.
    if (inspector->IsOpen()) inspector->CloseWindow();
  }
  while (m_Explorers->Count() > 0) m_Explorers->Item(m_Explorers->Count())->Close();
  // Quit follows the windows' closing, and the add-ins hear of the shutdown only after Quit.
  Quit.Raise();
  m_COMAddIns->BeginShutdown();
  m_COMAddIns->DisconnectAll(dmHostShutdown);
}

std::shared_ptr<Item> Application::Wrap(const std::shared_ptr<mapi::Message>& message) {
  // The message is opened again, so the item wraps a new object rather than the one passed in.
  return Item::Wrap(std::static_pointer_cast<Application>(shared_from_this()), message->Open());
}

std::shared_ptr<MAPIFolder> Application::WrapFolder(const std::shared_ptr<mapi::Folder>& folder) {
  return std::make_shared<MAPIFolder>(std::static_pointer_cast<Application>(shared_from_this()), folder);
}

// Names are compared without regard to case.
com::Variant Application::Invoke(std::string_view name, com::Args& args) {
  if (com::IEquals(name, "Session")) return com::Variant(Session());
  if (com::IEquals(name, "Version")) return Version();
  if (com::IEquals(name, "ProductCode")) return ProductCode();
  if (com::IEquals(name, "ActiveExplorer")) return com::Variant(ActiveExplorer());
  if (com::IEquals(name, "ActiveWindow")) return ActiveWindow();
  if (com::IEquals(name, "COMAddIns")) return com::Variant(COMAddIns());
  return com::Object::Invoke(name, args);
}

void Application::CheckWindowOperation(mapi::Op kind, const std::string& window) {
  // The operation carries only its kind and the window's name; its other fields are null or zero.
  m_Session->Faults().Check(mapi::Operation{kind, nullptr, nullptr, 0, window});
  m_Session->Faults().Done(kind);
}

void Application::ActivateNextWindow() {
  // The closed window no longer reports open, so ActiveWindow yields the one activated before it.
  // Displaying that window activates it again.
  const auto next = ActiveWindow();
  if (auto explorer = std::dynamic_pointer_cast<Explorer>(next)) explorer->Display();
  if (auto inspector = std::dynamic_pointer_cast<Inspector>(next)) inspector->Display();
}

void Application::WindowActivated(const com::ObjectPtr& window) {
  // Expired entries and any earlier entry for this window are removed before appending. Each live
  // window thus appears once, oldest first: with [A, B, C], activating A gives [B, C, A].
  std::erase_if(m_Activations, [&](const std::weak_ptr<com::Object>& w) {
    auto p = w.lock();
    return !p || p == window;
  });
  m_Activations.push_back(window);
}

}  // namespace ol
