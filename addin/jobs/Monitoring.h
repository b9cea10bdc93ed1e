// Which folders of the mail client the add-in watches, with one monitor per
// watched folder, and every folder scan: the Inbox's at start-up, all
// monitored folders' when the options page asks, the delayed scan that takes
// up new items after a quiet spell, and the rescan of a folder asked for
// again while its scan ran.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "addin/core/ICheckLinger.h"
#include "addin/core/RegSettings.h"
#include "addin/jobs/IMonitoringHost.h"
#include "addin/jobs/MonitoredFolder.h"
#include "addin/jobs/RetryTimer.h"
#include "host/com/Collection.h"
#include "host/com/Date.h"
#include "host/com/Event.h"
#include "support/CachedError.h"

class FolderSetting;
class PLHUtils;
class JobDelayedTrigger;
namespace ol {
class Item;
class MAPIFolder;
}  // namespace ol

class Monitoring : public ICheckLinger, public std::enable_shared_from_this<Monitoring> {
 public:
  using MonitorList = com::Collection<std::shared_ptr<MonitoredFolder>>;

  Monitoring();
  ~Monitoring() override;
  Monitoring(const Monitoring&) = delete;
  Monitoring& operator=(const Monitoring&) = delete;

  // Every monitor now watching, keyed by its key; a monitor enters itself
  // when it starts and leaves when it is killed. None before Initialize.
  const std::shared_ptr<MonitorList>& Monitors() const { return m_Monitors; }
  // Milliseconds a new item waits for a delayed scan (0: it goes to a
  // logging job at once). Taken from the settings once, at the start: a
  // changed delay counts from the next start of the add-in.
  std::int32_t ProcessingDelay() const { return m_ProcessingDelay; }
  void SetProcessingDelay(std::int32_t value) { m_ProcessingDelay = value; }

  // Watches the folders the settings name and, unless it is the user's first
  // run, scans the Inbox; then takes up the items the last stop left
  // unfinished. Errors reach the caller after Kill.
  void Initialize(std::shared_ptr<IMonitoringHost> AddinApp);
  // Lets the application object go; the monitors end on its Kill event.
  void Kill();

  // Scans that hand items to logging jobs, newest first; a quick scan
  // (StopWhenFound) stops where items were seen before. Errors reach the
  // caller.
  void ScanInbox();
  // The folders waiting for the delayed scan; one that fails is logged and
  // the others are still scanned.
  void ScanDelayed();
  // Every monitor; nothing while any scan runs but those owed since new
  // settings (carried on, or catching up), which this one follows.
  void ScanAll(bool StopWhenFound = false);
  // A scan has been asked for and has not reported its end.
  bool Scanning() const { return m_FoldersScanning.Count() > 0; }
  // The item was listed to be taken up again: its entry is taken up at the
  // attempts of a retry timer of its own, from now, unless they run already.
  // Never raises.
  void TryItemAgainLater(const std::string& EntryID, const std::string& StoreID);
  // Remembers the folder for the delayed scan, which starts ProcessingDelay
  // milliseconds after the last call.
  void QueueDelayedScan(const std::shared_ptr<ol::MAPIFolder>& Folder);
  // Scans the folder's monitor, or marks it to be scanned once more when its
  // running scan ends.
  void ScanFolder(const std::shared_ptr<ol::MAPIFolder>& fold, bool StopWhenFound = false);
  // The first monitor of the folder; none for no folder or an unwatched one.
  std::shared_ptr<MonitoredFolder> GetMonitorFor(const std::shared_ptr<ol::MAPIFolder>& Folder);

  // ICheckLinger_CheckLingeringRefs: reports every monitor and waiting
  // folder still held at shut-down.
  void CheckLingeringRefs() override;

 private:
  friend class MonitoredFolder;
  // A monitor's scan has ended (or the monitor was killed during it); a
  // rescan asked for meanwhile starts now.
  void pDoneScan(const std::string& key);

  // Gone, when given, says after a failure whether the folder has gone for
  // good (deleted, or no longer found), rather than failed for a moment.
  bool pStartMonitoring(std::optional<std::int32_t> Index, const std::shared_ptr<ol::MAPIFolder>& Folder,
                        bool* Gone = nullptr);
  std::int32_t pSetupDefaultMonitoring();
  std::int32_t pSetupPersonalMonitoring(const std::shared_ptr<ol::MAPIFolder>& Folder);
  std::shared_ptr<FolderSetting> pDefaultFolderSetting(const std::shared_ptr<ol::MAPIFolder>& Folder);
  bool SameFolder(const std::shared_ptr<ol::MAPIFolder>& a, const std::shared_ptr<ol::MAPIFolder>& b);

  // How one attempt to watch a folder the settings name ended.
  enum class Watch { Started, Failed, Gone };
  // A folder that failed for a moment: its name for the user, and the
  // attempt to try again.
  struct Unwatched {
    std::string Name;
    std::function<Watch()> Attempt;
  };
  // A folder not watched after the attempt (Result) is named in this
  // set-up's message; one that failed for a moment is tried again later in
  // the session with the same attempt.
  void NoteNotWatched(Watch Result, const std::string& Name, std::function<Watch()> Attempt);
  // Watches the default folder of that number; errors are logged.
  Watch StartDefaultFolder(std::int32_t Number);
  // The default folder of that number, fetched once for the set-up (and
  // again by a later attempt when it failed for a moment); one whose fetch
  // failed raises that error. For the monitors to open and compare with.
  std::shared_ptr<ol::MAPIFolder> DefaultFolder(std::int32_t Number);
  // Whether Folder is the default folder of that number. One whose fetch
  // failed is not the folder compared with, which could be had: the failure
  // costs nothing else. Errors of the comparison itself reach the caller.
  bool IsDefault(const std::shared_ptr<ol::MAPIFolder>& Folder, std::int32_t Number);
  // Each failed fetch of the set-up is logged once: those of the folders
  // opened where they were opened, the others here.
  void LogFailedComparisons();
  struct FetchedFolder {
    std::shared_ptr<ol::MAPIFolder> Folder;
    std::optional<CachedError> Failure;
    bool FailureLogged = false;
  };
  FetchedFolder& FetchDefaultFolder(std::int32_t Number);
  // Watches the subfolders of Folder, at every depth.
  void WatchSubfolders(const std::shared_ptr<ol::MAPIFolder>& Folder);
  void RetryTimer_Timer();
  // Tries the folders that failed again; each watched now is scanned, as a
  // delayed scan would, for the items that came meanwhile.
  void RetryUnwatched();
  // Once the attempts are used up: the user and the log learn which folders
  // stay unwatched until the next start.
  void TellStillUnwatched();

  // A scan owed to a folder: one new settings cut short, carried on where it
  // was, or a quick scan for what came while a folder was not watched (a
  // catch-up). It starts once the folder's monitor is free.
  struct OwedScan {
    std::shared_ptr<ol::MAPIFolder> Folder;
    // The monitor it is owed to, while that one is watching; empty for a
    // scan cut short, which the new monitor of the folder takes.
    std::string Key;
    MonitoredFolder::ScanPlace Place;
    bool CatchUp = false;
  };
  // The monitor's running scan, and the rescan asked for meanwhile, are owed
  // to its folder before new settings kill it.
  void OweCutScan(const std::shared_ptr<MonitoredFolder>& Monitor);
  // A catch-up of the monitor's folder is owed, unless one is already.
  void OweCatchUp(const std::shared_ptr<MonitoredFolder>& Monitor);
  // Starts the owed scans whose folder has a free monitor. Never raises.
  void StartOwedScans();
  // What came into a folder while it was not watched may not be taken up
  // yet: a folder is not watched, or a catch-up has not run to its end.
  bool Missing() const;
  // Notes for the next start whether something may be missing, so that it
  // scans every folder, and since when. Never raises.
  void NoteMissed();
  IMonitoringHost& Addin() const;
  // The items whose logging the add-in's last stop cut off go to logging
  // jobs, as the watched folder each is in would hand it over. An entry is
  // forgotten once its job starts, or its item has gone or lies in no
  // watched folder while every folder the settings name is watched; one
  // whose item cannot be opened now (its store failing or offline), or that
  // the add-in's stop during this start kept from its job, is kept for the
  // next start. A filed item left tagged only has its tag cleared. Only the
  // entries Which says are taken up, when given; the others stay as they
  // are. Errors reach the caller.
  void TakeUpUnfinishedItems(const std::function<bool(const RegSettings::UnfinishedItem&)>& Which = {});
  void ItemRetry_Timer(const std::string& Key);
  // What settling one entry of that list comes to: its item found in a
  // watched folder, ready for its job (its tag cleared when the stop left
  // it), or the entry kept for the next start, or forgotten.
  struct SettledEntry {
    enum Outcome { Found, Keep, Forget };
    Outcome What = Keep;
    // For an item found: the item, and how its folder hands it over.
    std::shared_ptr<ol::Item> Item;
    bool IsIncoming = false;
    bool IsOutgoing = false;
  };
  // Never raises: an error is logged, and the entry kept.
  SettledEntry FindUnfinishedItem(const RegSettings::UnfinishedItem& Entry);
  // Clears the "Processing" tag the last save of a filed item, or of one of
  // its copies, left on it. Errors reach the caller.
  void UntagFiledItem(PLHUtils& Utils, const std::shared_ptr<ol::Item>& Item);
  // The add-in stops, or has stopped: its client quit inside a step of a
  // job this start began (a step lets the client work).
  bool Stopping() const;

  void Addin_RegSettingsChanged(const std::shared_ptr<RegSettings>& OldSettings);
  void JobDelayedTrigger_Trigger();
  void JobDelayedTrigger_Aborted();
  // Forgets the pending trigger, which it returns.
  std::shared_ptr<JobDelayedTrigger> DropTrigger();
  // Enters a monitor in FoldersScanning, once.
  void MarkScanning(const std::shared_ptr<MonitoredFolder>& Monitor);

  std::shared_ptr<IMonitoringHost> m_Addin;
  com::Subscription m_AddinKillSink;
  com::Subscription m_AddinSettingsSink;
  std::shared_ptr<MonitorList> m_Monitors;
  // Every folder the settings name is watched: the last set-up failed none,
  // or the attempts since have watched them all.
  bool m_WatchingAll = false;
  // The folders of this set-up that are not watched, and of those the ones
  // tried again, and the attempts at those, and the ones gone.
  std::vector<std::string> m_NotWatched;
  std::vector<Unwatched> m_Unwatched;
  std::vector<std::string> m_Gone;
  RetryTimer m_Retry{[this] { RetryTimer_Timer(); }};
  // The items of the list tried again in the session, each on its own
  // timer, by the key of its identifiers.
  std::map<std::string, std::unique_ptr<RetryTimer>> m_ItemRetries;
  std::map<std::int32_t, FetchedFolder> m_DefaultFolders;
  // A set-up is under way: the monitors of the settings before it are
  // being killed, and no owed scan starts on them.
  bool m_SettingUp = false;
  std::vector<OwedScan> m_OwedScans;
  // The monitors whose running scan was owed, by key: true for a catch-up.
  std::map<std::string, bool> m_OwedRunning;
  // A catch-up of every watched folder is owed: the last session may have
  // missed items, or a catch-up ended before its end.
  bool m_CatchUpOwed = false;
  // The oldest items a catch-up takes: on the user's first run, and after
  // it until the catch-up is done, those since that run's start; nothing
  // older came while the add-in was there. None: the marks bound it.
  std::optional<com::Date> m_MissedSince;
  std::int32_t m_ProcessingDelay = 0;
  MonitorList m_FoldersScanning;
  std::vector<std::shared_ptr<ol::MAPIFolder>> m_DelayedFoldersToScan;
  com::Collection<std::string> m_FoldersToRescan;
  std::shared_ptr<JobDelayedTrigger> m_JobDelayedTrigger;
  com::Subscription m_TriggerSink;
  com::Subscription m_TriggerAbortedSink;
};
