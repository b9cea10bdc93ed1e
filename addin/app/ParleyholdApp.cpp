#include "addin/app/ParleyholdApp.h"

#include <cctype>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "addin/core/PLHUtils.h"
#include "addin/core/RegSettings.h"
#include "addin/core/SettingsEnums.h"
#include "addin/jobs/JobCallback.h"
#include "addin/jobs/JobQueue.h"
#include "addin/jobs/Monitoring.h"
#include "addin/logging/JobChanged.h"
#include "addin/logging/JobProcess.h"
#include "addin/toolbars/Toolbars.h"
#include "addin/tracking/TrackedContactFolder.h"
#include "addin/tracking/TrackedContacts.h"
#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/mapi/TVLMAPIUtils.h"
#include "host/mapi/TVLRDOSession.h"
#include "host/outlook/Application.h"
#include "host/outlook/Explorer.h"
#include "host/outlook/Explorers.h"
#include "host/outlook/Inspector.h"
#include "host/outlook/Inspectors.h"
#include "host/outlook/NameSpace.h"
#include "host/outlook/Pages.h"
#include "host/win/MessageBox.h"
#include "support/AppObject.h"
#include "support/LoggingClient.h"
#include "support/OutlookUtils.h"
#include "support/PLHGlobal.h"
#include "support/modErrorHandling.h"
#include "support/modResourceAccess.h"

namespace {

constexpr char kModule[] = "ParleyholdApp";
constexpr char kKeepAliveProgID[] = "PLHKeepAlive.KeepAlive";
constexpr char kOptionsPageProgID[] = "Parleyview.OutlookPropertiesPage";
constexpr char kLingerDescription[] = "Debugging helper: Linger";
constexpr std::int32_t kLingerIcon = 146;
constexpr std::int32_t kToolbarsUnavailableText = 3004;
constexpr std::int32_t kSettingsUnknownText = 3024;

// The number a version text begins with, as the run time's Val reads it:
// digits, then a point and digits ("8.5.0.1234" is 8.5); 0 for none.
double LeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const std::size_t from = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  }
  const std::string number(text.substr(from, i - from));
  return number.empty() || number == "." ? 0.0 : std::stod(number);
}

using com::As;

// Folder monitoring as the options library reaches it: a scan of every
// monitored folder, and whether one runs. It does not keep monitoring alive
// past the add-in's kill: then it answers error 91.
class LateMonitoring : public com::Object {
 public:
  explicit LateMonitoring(std::weak_ptr<::Monitoring> monitoring) : m_Monitoring(std::move(monitoring)) {}
  std::string TypeName() const override { return "Monitoring"; }
  com::Variant Invoke(std::string_view name, com::Args& args) override {
    if (com::IEquals(name, "ScanAll")) {
      if (args.size() > 1) com::Raise(com::errWrongArgCount);
      com::Required(m_Monitoring.lock())->ScanAll(!args.empty() && args[0].AsBool());
      return {};
    }
    if (com::IEquals(name, "Scanning")) {
      com::ExpectArgs(args, 0);
      return com::Required(m_Monitoring.lock())->Scanning();
    }
    return com::Object::Invoke(name, args);
  }

 private:
  std::weak_ptr<::Monitoring> m_Monitoring;
};

// The tracked contacts as other deliverables reach them: how many
// foldersets there are, and each by position, which answers by name what it
// shows of itself. It does not keep them alive past the add-in's kill: then
// it answers error 91.
class LateTrackedContacts : public com::Object {
 public:
  explicit LateTrackedContacts(std::weak_ptr<::TrackedContacts> tracked) : m_Tracked(std::move(tracked)) {}
  std::string TypeName() const override { return "TrackedContacts"; }
  com::Variant Invoke(std::string_view name, com::Args& args) override {
    if (com::IEquals(name, "FolderCount")) {
      com::ExpectArgs(args, 0);
      return com::Required(m_Tracked.lock())->FolderCount();
    }
    if (com::IEquals(name, "Folders")) {
      com::ExpectArgs(args, 1);
      return com::Variant(com::ObjectPtr(com::Required(m_Tracked.lock())->Folders(args[0].AsLong())));
    }
    return com::Object::Invoke(name, args);
  }

 private:
  std::weak_ptr<::TrackedContacts> m_Tracked;
};

}  // namespace

ParleyholdApp::ParleyholdApp() = default;
ParleyholdApp::~ParleyholdApp() = default;

std::shared_ptr<ParleyholdApp> ParleyholdApp::Self() {
  return std::static_pointer_cast<ParleyholdApp>(shared_from_this());
}

void ParleyholdApp::StartJobProcess(const std::shared_ptr<ol::Item>& Item, bool IsIncoming, bool IsOutgoing,
                                    std::int32_t Tries) {
  auto job = std::make_shared<JobProcess>();
  job->Initialize(Self(), Item, IsIncoming, IsOutgoing, Tries);
}

void ParleyholdApp::TryAgainLater(const std::string& EntryID, const std::string& StoreID) {
  if (m_Monitoring) m_Monitoring->TryItemAgainLater(EntryID, StoreID);
}

void ParleyholdApp::StartJobChanged(const std::shared_ptr<ol::Item>& Item) {
  std::make_shared<JobChanged>()->Initialize(Self(), Item);
}

void ParleyholdApp::SetOLApp(std::shared_ptr<ol::Application> value) {
  m_ItemSendSink.Reset();
  m_QuitSink.Reset();
  m_OptionsPagesAddSink.Reset();
  m_OLApp = std::move(value);
  if (!m_OLApp) return;
  m_ItemSendSink = m_OLApp->ItemSend.Subscribe(
      [this](const std::shared_ptr<ol::Item>& Item, bool* Cancel) { OLApp_ItemSend(Item, Cancel); });
  m_QuitSink = m_OLApp->Quit.Subscribe([this] { OLApp_Quit(); });
  m_OptionsPagesAddSink = m_OLApp->OptionsPagesAdd.Subscribe(
      [this](const std::shared_ptr<ol::Pages>& Pages) { OLApp_OptionsPagesAdd(Pages); });
}

// ---------------------------------------------------------------------------
// Start-up

void ParleyholdApp::Initialize(const std::shared_ptr<ol::Application>& theOLApp, const std::string& ProgID,
                               bool) {
  auto self = Self();
  // Held for the whole start: the client's events run inside it, and the
  // caller's reference may go meanwhile.
  const auto client = theOLApp;
  bool failed = true;
  Logs(kModule, "Initialize", [&] {
    InitializeAddin(client, ProgID);
    failed = false;
  });
  if (failed) pKill(true);
}

void ParleyholdApp::InitializeAddin(const std::shared_ptr<ol::Application>& theOLApp,
                                    const std::string& ProgID) {
  AppObject thisLibrary;
  modErrorHandling::SetFileVersions("", "",
                                    std::to_string(thisLibrary.Major()) + "." +
                                        std::to_string(thisLibrary.Minor()) + "." +
                                        std::to_string(thisLibrary.Revision()),
                                    "", "", "", "");

  if (!theOLApp) com::Raise(com::errObjectNotSet);
  SetOLApp(theOLApp);
  SetNamespace(theOLApp->Session());
  m_Explorers = theOLApp->Explorers();
  m_Inspectors = theOLApp->Inspectors();

  auto settings = std::make_shared<::RegSettings>();
  settings->Read(false, OutlookUtils::IsOutlook9(*theOLApp), OutlookUtils::IsOutlook12OrHigher(*theOLApp));
  m_RegSettings = settings;
  modErrorHandling::SetFileVersions("", "", "", "", "", "", "", settings->RunJobsAsync());

  auto utils = std::make_shared<PLHUtils>();
  m_Utils = utils;
  utils->Initialize(Self());

  if (LeadingNumber(theOLApp->Version()) < 9.0) {
    win::MsgBox(modResourceAccess::GetResString(3000), win::vbCritical, modResourceAccess::GetResString(2));
    pKill(true);
    return;
  }

  utils->SetCheckLinger(Self());

  m_MAPIUtils = As<mapi::TVLMAPIUtils>(PLHGlobal::CreateRedemptionObject(PLHGlobal::TVLMAPIUtils));
  auto session = As<mapi::TVLRDOSession>(PLHGlobal::CreateRedemptionObject(PLHGlobal::TVLRDOSession));
  m_RDOSession = session;
  if (!session) com::Raise(com::errObjectNotSet);
  session->SetMAPIOBJECT(com::CallByName(theOLApp->Session(), "MAPIOBJECT").AsObject());

  auto queue = std::make_shared<::JobQueue>();
  m_JobQueue = queue;
  queue->Initialize(Self());

  auto tracked = std::make_shared<::TrackedContacts>();
  m_TrackedContacts = tracked;
  tracked->Initialize(Self());

  if (m_pQuitting) return;

  if (!settings->NeverLoadToolbars()) {
    auto toolbars = std::make_shared<::Toolbars>();
    m_Toolbars = toolbars;
    // The command bar is an extra: the user is told that it failed, and the
    // add-in starts without it (a failed start has killed it already).
    bool started = false;
    LogsAndShows(kModule, "Initialize", [&] {
      toolbars->Initialize(Self(), ProgID);
      started = true;
    });
    if (!started) {
      m_Toolbars.reset();
      m_ToolbarsFailed = true;
    }
  }

  if (settings->SharedSettingsUnknown()) WaitForSharedSettings(*settings);

  // Scans the Inbox unless this is the user's first run.
  auto monitoring = std::make_shared<::Monitoring>();
  m_Monitoring = monitoring;
  monitoring->Initialize(Self());

  settings->SetUserFirstRun(false);
}

// ---------------------------------------------------------------------------
// The orderly stop

void ParleyholdApp::Quit(bool OutlookClosing) {
  auto self = Self();
  LogsAndPropagates(kModule, "Quit", [&] {
    if (m_Killed) return;
    modErrorHandling::LogMessage(
        std::string("ParleyholdApp Quit method called, pQuitting = ") + (m_pQuitting ? "True" : "False"),
        false);
    if (m_pQuitting) return;
    m_pQuitting = true;
    m_UserUnloaded = !OutlookClosing;

    const auto queue = com::Required(m_JobQueue);  // the kill step may let go of ours
    // A queue that is flushing refuses the pause; its timer is off for the
    // flush anyway, and a refused quit would leave the add-in running in a
    // client that has closed.
    IgnoreErrors([&] { queue->SetPaused(true); });
    if (!queue->ActiveJob()) {
      Shutdown();
      return;
    }
    // Asked for before the companion starts, so that a companion that fails
    // cannot keep the add-in from stopping after the running step.
    queue->SetShutdownAfterJob(true);
    if (!com::Required(m_Utils)->Outlook9()) {
      m_KeepAlive = PLHGlobal::CreateObjectChecked(kKeepAliveProgID);
      com::CallByName(m_KeepAlive, "Initialize");
    }
  });
}

void ParleyholdApp::Shutdown() {
  auto self = Self();
  if (m_ShutdownDone) return;
  // Inside another job's step the queue can neither run nor abort what
  // waits, and the kill step would drop it: the run around that step shuts
  // down once the step has returned.
  if (m_JobQueue && m_JobQueue->ActiveJob()) {
    m_JobQueue->SetShutdownAfterJob(true);
    return;
  }
  m_ShutdownDone = true;
  Logs(kModule, "Shutdown", [&] {
    if (m_Monitoring) m_Monitoring->ScanDelayed();
    const auto queue = com::Required(m_JobQueue);  // the kill step may let go of ours
    queue->Flush(false);
    queue->Abandon();
  });
  // Whatever failed above, the parts are killed: an add-in left half-stopped
  // keeps its timer and windows in a client that is closing.
  pKill(false);
}

void ParleyholdApp::pKill(bool IgnoreErrors) {
  auto self = Self();
  // Each statement on its own: an error is skipped, or logged and skipped.
  auto step = [&](const std::function<void()>& statement) {
    if (IgnoreErrors)
      ::IgnoreErrors(statement);
    else
      Logs(kModule, "pKill", statement);
  };
  if (m_Killed) return;
  m_Killed = true;
  m_SettingsReread.Stop();

  bool outlook9 = false;
  step([&] { outlook9 = com::Required(m_Utils)->Outlook9(); });
  step([&] {
    Kill.Raise();
    com::Args none;
    m_Sinks.Raise("Kill", none);
  });
  step([&] {
    if (m_Monitoring) m_Monitoring->Kill();
  });
  step([&] {
    if (m_Toolbars) m_Toolbars->Kill();
  });
  step([&] {
    if (m_TrackedContacts) m_TrackedContacts->Kill();
  });
  step([&] {
    if (m_JobQueue) m_JobQueue->Kill();
  });
  step([&] { com::Required(m_Utils)->CheckLingering(); });
  step([&] { com::Required(m_Utils)->Kill(); });

  if (outlook9) step([&] { SetNamespace(nullptr); });
  step([&] { SetOLApp(nullptr); });
  step([&] { m_Explorers.reset(); });
  step([&] { m_Inspectors.reset(); });

  step([&] { m_JobQueue.reset(); });
  step([&] { m_TrackedContacts.reset(); });
  step([&] { m_Toolbars.reset(); });
  step([&] { m_Monitoring.reset(); });

  step([&] {
    if (m_MAPIUtils) m_MAPIUtils->Cleanup();
  });
  step([&] { m_MAPIUtils.reset(); });
  step([&] { m_RDOSession.reset(); });
  step([&] { m_KeepAlive.reset(); });
}

// ---------------------------------------------------------------------------
// Debugging aid

void ParleyholdApp::dbgLinger() {
  auto self = Self();
  const auto queue = com::Required(m_JobQueue);  // a run of the queue may end in the kill step
  if (!m_LingerRowStarted) {
    m_LingerRowKey = queue->TaskListAdd(kLingerDescription, kLingerIcon, 1);
    m_LingerRowStarted = true;
  }
  if (queue->QueuedJobsCount() >= 1) {
    auto job = std::make_shared<JobCallback>();
    job->Initialize(self, kLingerDescription, "dbgLinger", "");
    queue->Queue(job);
  } else {
    queue->TaskListRemove(m_LingerRowKey);
  }
}

// ---------------------------------------------------------------------------
// Settings and the options page

void ParleyholdApp::PauseJobQueue(bool& State) {
  com::Required(m_JobQueue)->SetPaused(State);
}

void ParleyholdApp::SetRegSettings(std::shared_ptr<::RegSettings> New) {
  auto self = Self();
  std::shared_ptr<::RegSettings> Old;
  Propagates(kModule, "RegSettings", [&] {
    // No settings at all would fail every part that reads them.
    if (!New) com::Raise(com::errObjectNotSet);
    Old = std::exchange(m_RegSettings, New);
  });

  // Each step runs whatever failed before it: a refused write in Save must
  // not leave the add-in loader, the error database and logging behind the
  // settings just stored. The first failure is the one the caller gets.
  std::optional<CachedError> failed;
  auto keepFirst = [&](const CachedError& e) {
    if (!failed) failed = e;
  };
  auto step = [&](const std::function<void()>& statement) {
    Recovers(kModule, "RegSettings", keepFirst, statement);
  };
  step([&] { New->Save(com::Required(m_Utils)->Outlook9()); });
  step([&] {
    if (!Old || New->MultiUser() != Old->MultiUser()) New->WriteAddinLoader(New->MultiUser() ? kHKLM : kHKCU);
  });
  step([&] {
    if (!Old || New->LogPath() != Old->LogPath())
      modErrorHandling::MoveErrorDatabase(New->LogPath() + "\\" + LoggingClient::kDatabaseName);
  });
  step([&] { modErrorHandling::InitLogging(); });
  // The new settings are live whatever failed: every part is told, or each
  // would go on with the old values it copied. The error comes after.
  RaiseRegSettingsChanged(Old);
  TellToolbarsUnavailable(Old);
  // Applied while the file could not be read (the page read it then), they
  // are no better known than at a start that could not read it.
  if (New->SharedSettingsUnknown() && !(Old && Old->SharedSettingsUnknown()))
    IgnoreErrors([&] { WaitForSharedSettings(*New); });
  if (failed) failed->Raise();
}

void ParleyholdApp::WaitForSharedSettings(::RegSettings& Settings) {
  const std::string path = Settings.EnterpriseSettingsPath();
  modErrorHandling::LogWarning("The shared settings file " + path +
                               " could not be read; items are kept until it can be");
  win::MsgBox(modResourceAccess::GetResString(kSettingsUnknownText, path), win::vbOKOnly | win::vbExclamation,
              modResourceAccess::GetResString(2));
  m_SettingsReread.Start();
}

void ParleyholdApp::TellToolbarsUnavailable(const std::shared_ptr<::RegSettings>& Old) {
  if (!m_ToolbarsFailed || m_ToolbarsUnavailableTold || !m_RegSettings || !m_RegSettings->ShowPLH2Buttons())
    return;
  if (Old && Old->ShowPLH2Buttons()) return;
  m_ToolbarsUnavailableTold = true;
  modErrorHandling::LogWarning(
      "The buttons were switched on, but the command bar cannot be shown in this session: it failed to "
      "start");
  IgnoreErrors([] {
    win::MsgBox(modResourceAccess::GetResString(kToolbarsUnavailableText), win::vbOKOnly | win::vbExclamation,
                modResourceAccess::GetResString(2));
  });
}

void ParleyholdApp::RereadSettings() {
  auto self = Self();
  Logs(kModule, "RereadSettings", [&] {
    if (m_Killed || !m_OLApp) {
      m_SettingsReread.Stop();
      return;
    }
    auto fresh = std::make_shared<::RegSettings>();
    fresh->Read(false, OutlookUtils::IsOutlook9(*m_OLApp), OutlookUtils::IsOutlook12OrHigher(*m_OLApp));
    if (fresh->SharedSettingsUnknown()) return;
    m_SettingsReread.Stop();
    // Settings the user applied meanwhile are known already.
    if (!m_RegSettings || !m_RegSettings->SharedSettingsUnknown()) return;
    modErrorHandling::LogMessage("The shared settings file can be read now: its settings apply", false);
    const auto old = std::exchange(m_RegSettings, fresh);
    RaiseRegSettingsChanged(old);
    TellToolbarsUnavailable(old);
  });
}

void ParleyholdApp::RaiseRegSettingsChanged(const std::shared_ptr<::RegSettings>& Old) {
  RegSettingsChanged.Raise(Old);
  com::Args args{com::Variant(Old)};
  m_Sinks.Raise("RegSettingsChanged", args);
}

void ParleyholdApp::OLApp_OptionsPagesAdd(const std::shared_ptr<ol::Pages>& Pages) {
  auto self = Self();
  LogsAndShows(kModule, "OLApp_OptionsPagesAdd", [&] {
    if (!Pages) com::Raise(com::errObjectNotSet);
    auto page = PLHGlobal::CreateObjectChecked(kOptionsPageProgID);
    if (!page) return;
    com::CallByName(page, "Initialize", {com::Variant(self)});
    // The page paused the queue as it bound. Refused by the client, it is
    // never shown nor hidden, so nothing else would resume the queue.
    auto resumeQueue = [&] {
      IgnoreErrors([&] {
        bool resume = false;
        PauseJobQueue(resume);
      });
    };
    PassesOnAfter(resumeQueue, [&] { Pages->Add(page, modResourceAccess::GetResString(2)); });
  });
}

// ---------------------------------------------------------------------------
// The mail client's events

void ParleyholdApp::OLApp_ItemSend(const std::shared_ptr<ol::Item>&, bool* Cancel) {
  Logs(kModule, "OLApp_ItemSend", [&] {
    // The add-in's own saves and deletes must never send what they touch.
    if (m_Utils && m_Utils->SquelchItemSend() && Cancel) *Cancel = true;
  });
}

void ParleyholdApp::OLApp_Quit() {
  auto self = Self();
  Logs(kModule, "OLApp_Quit", [&] {
    if (com::Required(m_Utils)->Outlook9()) return;
    if (!m_pQuitting)
      modErrorHandling::LogWarning(
          "OLApp Quit event fired before last window's Close event.  This should never occur!");
    if (m_UserUnloaded) {
      auto job = com::Required(m_JobQueue)->ActiveJob();
      if (!job) com::Raise(com::errObjectNotSet);
      modErrorHandling::LogMessage("User manually unloaded PLH and then quit Outlook before job " +
                                       job->JobDescription() + "' could complete its current chunk of work.",
                                   false);
    }
  });
}

// ---------------------------------------------------------------------------
// What the job engine and contact tracking use

bool ParleyholdApp::RunJobsAsync() {
  return com::Required(m_RegSettings)->RunJobsAsync();
}

std::int32_t ParleyholdApp::QueuedWorkTimeInterval() {
  return com::Required(m_RegSettings)->QueuedWorkTimeInterval();
}

std::int32_t ParleyholdApp::QueuedWorkTimechunk() {
  return com::Required(m_RegSettings)->QueuedWorkTimechunk();
}

std::string ParleyholdApp::OLAppVersion() {
  return com::Required(m_OLApp)->Version();
}

bool ParleyholdApp::Outlook12OrHigher() {
  return com::Required(m_Utils)->Outlook12OrHigher();
}

void ParleyholdApp::SetCheckLinger(std::shared_ptr<ICheckLinger> Obj) {
  com::Required(m_Utils)->SetCheckLinger(std::move(Obj));
}

std::int32_t ParleyholdApp::ExplorerCount() {
  return com::Required(m_Explorers)->Count();
}

void ParleyholdApp::SetExplorerWindowState(std::int32_t Index, std::int32_t State) {
  com::Required(m_Explorers)->Item(Index)->SetWindowState(State);
}

std::int32_t ParleyholdApp::InspectorCount() {
  return com::Required(m_Inspectors)->Count();
}

void ParleyholdApp::SetInspectorWindowState(std::int32_t Index, std::int32_t State) {
  com::Required(m_Inspectors)->Item(Index)->SetWindowState(State);
}

// ---------------------------------------------------------------------------
// Late-bound callers: the options library and the add-in's own callback jobs

// A property is read with no argument and written with one. A wrong number
// of arguments is error 5 here, as these callers have always been told.
com::Variant ParleyholdApp::Invoke(std::string_view name, com::Args& args) {
  auto arguments = [&](std::size_t n) { com::ExpectArgs(args, n, com::errInvalidCall); };
  auto property = [&](auto get, auto set) { return com::Property(args, get, set, com::errInvalidCall); };
  if (com::IEquals(name, "RDOSession"))
    return property([&] { return com::Variant(RDOSession()); },
                    [&](const com::Variant& v) { SetRDOSession(As<mapi::TVLRDOSession>(v.AsObject())); });
  if (com::IEquals(name, "Utils"))
    return property([&] { return com::Variant(Utils()); },
                    [&](const com::Variant& v) { SetUtils(As<PLHUtils>(v.AsObject())); });
  if (com::IEquals(name, "Toolbars"))
    return property([&] { return com::Variant(Toolbars()); },
                    [&](const com::Variant& v) { SetToolbars(As<::Toolbars>(v.AsObject())); });
  if (com::IEquals(name, "TrackedContacts")) {
    arguments(0);
    auto tracked = TrackedContacts();
    return tracked ? com::Variant(std::make_shared<LateTrackedContacts>(tracked))
                   : com::Variant(com::ObjectPtr{});
  }
  if (com::IEquals(name, "Monitoring")) {
    arguments(0);
    auto monitoring = Monitoring();
    return monitoring ? com::Variant(std::make_shared<LateMonitoring>(monitoring))
                      : com::Variant(com::ObjectPtr{});
  }
  if (com::IEquals(name, "CancelItemSend"))
    return property([&] { return com::Variant(CancelItemSend()); },
                    [&](const com::Variant& v) { SetCancelItemSend(v.AsBool()); });
  if (com::IEquals(name, "OLApp"))
    return property([&] { return com::Variant(OLApp()); },
                    [&](const com::Variant& v) { SetOLApp(As<ol::Application>(v.AsObject())); });
  if (com::IEquals(name, "Namespace"))
    return property([&] { return com::Variant(Namespace()); },
                    [&](const com::Variant& v) { SetNamespace(As<ol::NameSpace>(v.AsObject())); });
  if (com::IEquals(name, "MAPIUtils"))
    return property([&] { return com::Variant(MAPIUtils()); },
                    [&](const com::Variant& v) { SetMAPIUtils(As<mapi::TVLMAPIUtils>(v.AsObject())); });
  if (com::IEquals(name, "Initialize")) {
    arguments(3);
    Initialize(As<ol::Application>(args[0].AsObject()), args[1].AsString(), args[2].AsBool());
    return {};
  }
  if (com::IEquals(name, "dbgLinger")) {
    arguments(0);
    dbgLinger();
    return {};
  }
  if (com::IEquals(name, "Quitting")) {
    arguments(0);
    return Quitting();
  }
  if (com::IEquals(name, "Quit")) {
    arguments(1);
    Quit(args[0].AsBool());
    return {};
  }
  if (com::IEquals(name, "Shutdown")) {
    arguments(0);
    Shutdown();
    return {};
  }
  // State is passed by reference: the caller's element gets what the call left in it.
  if (com::IEquals(name, "PauseJobQueue")) {
    arguments(1);
    bool state = args[0].AsBool();
    PauseJobQueue(state);
    args[0] = state;
    return {};
  }
  if (com::IEquals(name, "RegSettings"))
    return property([&] { return com::Variant(RegSettings()); },
                    [&](const com::Variant& v) { SetRegSettings(As<::RegSettings>(v.AsObject())); });
  if (com::IEquals(name, "IgnoreSentEMail")) {
    arguments(1);
    SetIgnoreSentEMail(args[0].AsBool());
    return {};
  }
  return com::Object::Invoke(name, args);
}
