// The add-in's root object. The connection object creates one per start; it
// creates, in a fixed order, every long-lived part of the add-in (settings,
// utilities, the MAPI library's objects, the job queue, the tracked
// contacts, the command bars, folder monitoring), hands itself to each of
// them, and is what all of them reach each other and the mail client
// through. At the end it stops the queue in an orderly way and kills
// everything exactly once.
//
// The options library binds to the members below by their slots, so they
// are declared, and answered by name (Invoke), in that order; the internal
// members follow. Other deliverables receive the events RegSettingsChanged
// and Kill through com::Advise.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "addin/core/ICheckLinger.h"
#include "addin/core/IUtilsHost.h"
#include "addin/jobs/IMonitoringHost.h"
#include "addin/jobs/RetryTimer.h"
#include "addin/toolbars/IToolbarsHost.h"
#include "addin/tracking/ITrackingHost.h"
#include "host/com/Connection.h"
#include "host/com/Event.h"
#include "host/com/Object.h"

class JobQueue;
class PLHUtils;
class RegSettings;
class TrackedContacts;
class Monitoring;
class Toolbars;
namespace mapi {
class TVLRDOSession;
class TVLMAPIUtils;
}  // namespace mapi
namespace ol {
class Application;
class Explorers;
class Inspectors;
class Item;
class NameSpace;
class Pages;
}  // namespace ol

class ParleyholdApp : public com::Object,
                      public com::EventSource,
                      public IUtilsHost,
                      public ITrackingHost,
                      public IMonitoringHost,
                      public IToolbarsHost,
                      public ICheckLinger {
 public:
  ParleyholdApp();
  ~ParleyholdApp() override;
  ParleyholdApp(const ParleyholdApp&) = delete;
  ParleyholdApp& operator=(const ParleyholdApp&) = delete;

  std::string TypeName() const override { return "ParleyholdApp"; }

  // ---- The dispatch interface, in slot order ----

  // Plain stored references; all are none after the kill step except Utils.
  // Toolbars is none when the settings never load the command bars.
  std::shared_ptr<mapi::TVLRDOSession> RDOSession() override { return m_RDOSession; }
  void SetRDOSession(std::shared_ptr<mapi::TVLRDOSession> value) { m_RDOSession = std::move(value); }
  std::shared_ptr<PLHUtils> Utils() override { return m_Utils; }
  void SetUtils(std::shared_ptr<PLHUtils> value) { m_Utils = std::move(value); }
  std::shared_ptr<::Toolbars> Toolbars() const { return m_Toolbars; }
  void SetToolbars(std::shared_ptr<::Toolbars> value) { m_Toolbars = std::move(value); }
  std::shared_ptr<::TrackedContacts> TrackedContacts() override { return m_TrackedContacts; }
  void SetTrackedContacts(std::shared_ptr<::TrackedContacts> value) { m_TrackedContacts = std::move(value); }
  std::shared_ptr<::Monitoring> Monitoring() const { return m_Monitoring; }
  void SetMonitoring(std::shared_ptr<::Monitoring> value) { m_Monitoring = std::move(value); }
  // A stored flag; nothing in the add-in reads or writes it.
  bool CancelItemSend() const { return m_CancelItemSend; }
  void SetCancelItemSend(bool value) { m_CancelItemSend = value; }
  // Setting the application binds its events (ItemSend, Quit, OptionsPagesAdd).
  std::shared_ptr<ol::Application> OLApp() override { return m_OLApp; }
  void SetOLApp(std::shared_ptr<ol::Application> value);
  std::shared_ptr<ol::NameSpace> Namespace() override { return m_Namespace; }
  void SetNamespace(std::shared_ptr<ol::NameSpace> value) { m_Namespace = std::move(value); }
  std::shared_ptr<mapi::TVLMAPIUtils> MAPIUtils() override { return m_MAPIUtils; }
  void SetMAPIUtils(std::shared_ptr<mapi::TVLMAPIUtils> value) { m_MAPIUtils = std::move(value); }

  // Starts every part in its fixed order. Returns normally even when the
  // start fails: the error is logged and the object kills itself, so the
  // later Quit does nothing. StartModeIsHostStartup is not acted on.
  void Initialize(const std::shared_ptr<ol::Application>& theOLApp, const std::string& ProgID,
                  bool StartModeIsHostStartup);
  // Debugging aid: a task-list row that stays while other jobs wait, kept
  // by re-queuing itself. Errors reach the caller.
  void dbgLinger();
  bool Quitting() override { return m_pQuitting; }
  // The orderly stop, once: pauses the queue and shuts down now, or, while a
  // job is inside its step, starts the keep-alive companion and lets the
  // queue shut down after that step. Errors are logged and reach the caller.
  void Quit(bool OutlookClosing);
  // Flushes and abandons the queue, then the kill step; once. Never raises.
  void Shutdown() override;
  // The queue's Paused; its refusal during a flush reaches the caller.
  void PauseJobQueue(bool& State);
  // The live settings object itself. Setting applies new settings: saved,
  // the load key and the error database moved when they changed, logging
  // re-initialised, then RegSettingsChanged with the old object. A step that
  // fails does not stop the others: the new settings are live and announced,
  // and the first failure then reaches the caller.
  std::shared_ptr<::RegSettings> RegSettings() override { return m_RegSettings; }
  void SetRegSettings(std::shared_ptr<::RegSettings> New);
  // Accepted and not acted on.
  void SetIgnoreSentEMail(bool) {}

  // ---- Events ----

  com::Event<const std::shared_ptr<::RegSettings>&> RegSettingsChanged;  // OldSettings
  com::Event<> Kill;
  com::Subscription Advise(const com::ObjectPtr& sink) override { return m_Sinks.Add(sink); }

  // ---- The add-in's own classes ----

  std::shared_ptr<::JobQueue> JobQueue() override { return m_JobQueue; }
  // The application object holds nothing that the check should report.
  void CheckLingeringRefs() override {}

  com::Variant Invoke(std::string_view name, com::Args& args) override;

  // The rest of what the job engine and contact tracking use.
  bool RunJobsAsync() override;
  std::int32_t QueuedWorkTimeInterval() override;
  std::int32_t QueuedWorkTimechunk() override;
  std::string OLAppVersion() override;
  bool Outlook12OrHigher() override;
  void SetCheckLinger(std::shared_ptr<ICheckLinger> Obj) override;
  std::int32_t ExplorerCount() override;
  void SetExplorerWindowState(std::int32_t Index, std::int32_t State) override;
  std::int32_t InspectorCount() override;
  void SetInspectorWindowState(std::int32_t Index, std::int32_t State) override;
  com::Event<>& KillEvent() override { return Kill; }
  com::Event<const std::shared_ptr<::RegSettings>&>& RegSettingsChangedEvent() override {
    return RegSettingsChanged;
  }
  // What a watched folder's new or changed item becomes: a new one goes to
  // a logging job, which screens it and queues itself when it takes it; a
  // changed one to a change job, which decides whether an audit is due.
  void StartJobProcess(const std::shared_ptr<ol::Item>& Item, bool IsIncoming, bool IsOutgoing,
                       std::int32_t Tries = 0) override;
  void TryAgainLater(const std::string& EntryID, const std::string& StoreID) override;
  void StartJobChanged(const std::shared_ptr<ol::Item>& Item) override;

 private:
  std::shared_ptr<ParleyholdApp> Self();
  void InitializeAddin(const std::shared_ptr<ol::Application>& theOLApp, const std::string& ProgID);
  void pKill(bool IgnoreErrors);
  void RaiseRegSettingsChanged(const std::shared_ptr<::RegSettings>& Old);
  // Buttons switched on where the command bar failed to start: the user is
  // told, once a session, that they cannot show.
  void TellToolbarsUnavailable(const std::shared_ptr<::RegSettings>& Old);
  // Shared settings that could not be read at the start are read again a
  // few times; once they can be, they replace the live ones as applied
  // settings do (nothing is saved). Never raises.
  void RereadSettings();
  // Shared settings that could not be read know no folderset: every item
  // would be marked as concerning nobody. The user learns which file; the
  // items wait for it, and it is read again.
  void WaitForSharedSettings(::RegSettings& Settings);

  void OLApp_ItemSend(const std::shared_ptr<ol::Item>& Item, bool* Cancel);
  void OLApp_Quit();
  void OLApp_OptionsPagesAdd(const std::shared_ptr<ol::Pages>& Pages);

  std::shared_ptr<mapi::TVLRDOSession> m_RDOSession;
  std::shared_ptr<PLHUtils> m_Utils;
  std::shared_ptr<::Toolbars> m_Toolbars;
  std::shared_ptr<::TrackedContacts> m_TrackedContacts;
  std::shared_ptr<::Monitoring> m_Monitoring;
  bool m_CancelItemSend = false;
  std::shared_ptr<ol::Application> m_OLApp;
  com::Subscription m_ItemSendSink;
  com::Subscription m_QuitSink;
  com::Subscription m_OptionsPagesAddSink;
  std::shared_ptr<ol::NameSpace> m_Namespace;
  std::shared_ptr<mapi::TVLMAPIUtils> m_MAPIUtils;
  std::shared_ptr<ol::Explorers> m_Explorers;
  std::shared_ptr<ol::Inspectors> m_Inspectors;
  std::shared_ptr<::RegSettings> m_RegSettings;
  std::shared_ptr<::JobQueue> m_JobQueue;
  com::ObjectPtr m_KeepAlive;
  com::SinkList m_Sinks;

  bool m_pQuitting = false;
  bool m_Killed = false;
  bool m_UserUnloaded = false;
  bool m_ShutdownDone = false;
  bool m_ToolbarsFailed = false;
  bool m_ToolbarsUnavailableTold = false;
  RetryTimer m_SettingsReread{[this] { RereadSettings(); }};
  bool m_LingerRowStarted = false;
  std::string m_LingerRowKey;
};
