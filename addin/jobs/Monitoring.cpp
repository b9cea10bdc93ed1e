#include "addin/jobs/Monitoring.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "addin/core/FailureKind.h"
#include "addin/core/FolderSetting.h"
#include "addin/core/ItemMarkers.h"
#include "addin/core/PLHUtils.h"
#include "addin/core/RegSettings.h"
#include "addin/jobs/JobDelayedTrigger.h"
#include "addin/jobs/MonitoredFolder.h"
#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/com/Variant.h"
#include "host/mapi/Tags.h"
#include "host/outlook/Constants.h"
#include "host/outlook/Folders.h"
#include "host/outlook/Item.h"
#include "host/outlook/MAPIFolder.h"
#include "host/outlook/NameSpace.h"
#include "host/outlook/UserProperties.h"
#include "host/win/Clock.h"
#include "support/CachedError.h"
#include "support/modErrorHandling.h"
#include "support/modResourceAccess.h"

namespace {

const char kModule[] = "Monitoring";

using com::Required;

// The folders of the default monitoring, in the order they are watched.
constexpr std::int32_t kDefaultMonitoredFolders[] = {
    ol::olFolderCalendar, ol::olFolderInbox, ol::olFolderJournal, ol::olFolderSentMail, ol::olFolderTasks};
constexpr std::int32_t kTaskItemBits =
    TaskItem | TaskRequestAcceptItem | TaskRequestDeclineItem | TaskRequestItem | TaskRequestUpdateItem;

// The names of the default folders, from the string table, by number.
struct DefaultFolderName {
  std::int32_t Number;
  std::int32_t ResId;
};
constexpr DefaultFolderName kDefaultFolderNames[] = {
    {ol::olFolderCalendar, 116}, {ol::olFolderContacts, 117}, {ol::olFolderDeletedItems, 118},
    {ol::olFolderDrafts, 119},   {ol::olFolderInbox, 120},    {ol::olFolderJournal, 121},
    {ol::olFolderNotes, 122},    {ol::olFolderOutbox, 123},   {ol::olFolderSentMail, 124},
    {ol::olFolderTasks, 125}};
std::string NameOfDefaultFolder(std::int32_t Number) {
  for (const auto& row : kDefaultFolderNames)
    if (row.Number == Number) return modResourceAccess::GetResString(row.ResId);
  return std::to_string(Number);
}

constexpr std::int32_t kNotWatchedResId = 3020;
constexpr std::int32_t kListedFolderResId = 3021;
constexpr std::int32_t kMailboxFoldersResId = 3022;
constexpr std::int32_t kTriedAgainResId = 3023;
constexpr std::int32_t kGoneResId = 3026;
constexpr std::int32_t kStillUnwatchedResId = 3027;

std::string JoinNames(const std::vector<std::string>& Names) {
  std::string joined;
  for (const auto& name : Names) joined += (joined.empty() ? "" : ", ") + name;
  return joined;
}

// A name for the shut-down report, or what kept it from being read.
std::string NameOrError(const std::function<std::string()>& Read) {
  auto why = [](const CachedError& e) {
    return "{Error " + std::to_string(e.Number()) + "getting name: " + e.Description() + "}";
  };
  return Recovers(kModule, "NameOrError", why, Read);
}

}  // namespace

Monitoring::Monitoring() = default;
Monitoring::~Monitoring() = default;

IMonitoringHost& Monitoring::Addin() const {
  return *Required(m_Addin);
}

bool Monitoring::SameFolder(const std::shared_ptr<ol::MAPIFolder>& a,
                            const std::shared_ptr<ol::MAPIFolder>& b) {
  return Required(Addin().Utils())->FoldersSame(a, b, false);
}

// ---------------------------------------------------------------------------
// Life

void Monitoring::Initialize(std::shared_ptr<IMonitoringHost> AddinApp) {
  auto kill = [this] { Kill(); };
  PropagatesAfter(kModule, "Initialize", kill, [&] {
    m_Addin = std::move(AddinApp);
    // Nothing to do on the application's Kill: its kill step calls Kill.
    m_AddinKillSink = Addin().KillEvent().Subscribe([] {});
    m_AddinSettingsSink = Addin().RegSettingsChangedEvent().Subscribe(
        [this](const std::shared_ptr<RegSettings>& OldSettings) { Addin_RegSettingsChanged(OldSettings); });
    m_Monitors = std::make_shared<MonitorList>();
    m_FoldersScanning.Clear();
    m_DelayedFoldersToScan.clear();
    m_FoldersToRescan.Clear();
    Addin().SetCheckLinger(shared_from_this());
    const auto settings = Required(Addin().RegSettings());
    m_ProcessingDelay = settings->ProcessingDelay();
    const bool firstRun = settings->UserFirstRun();
    // A folder not watched in some part of the last session may hold items
    // that no quick scan of the Inbox reaches: the set-up scans every folder.
    // Read before this set-up notes its own.
    const bool missed = settings->FoldersMissed();
    m_CatchUpOwed = missed;
    m_MissedSince = firstRun ? std::optional<com::Date>(win::Now()) : settings->FoldersMissedSince();
    // Nothing went unwatched in this session before its first set-up.
    m_WatchingAll = true;
    Addin_RegSettingsChanged(nullptr);
    if (!missed && settings->ScanInbox() && !firstRun) ScanInbox();
    TakeUpUnfinishedItems();
  });
}

void Monitoring::TakeUpUnfinishedItems(const std::function<bool(const RegSettings::UnfinishedItem&)>& Which) {
  Propagates(kModule, "TakeUpUnfinishedItems", [&] {
    const auto settings = Required(Addin().RegSettings());
    // They wait for shared settings that can be read.
    if (settings->SharedSettingsUnknown()) return;
    const auto entries = settings->UnfinishedItems();
    if (entries.empty()) return;
    RegSettings::UnfinishedItemList kept;
    std::vector<std::pair<RegSettings::UnfinishedItem, SettledEntry>> found;
    for (const auto& entry : entries) {
      if (Which && !Which(entry)) {
        kept.push_back(entry);
        continue;
      }
      auto settled = FindUnfinishedItem(entry);
      if (settled.What == SettledEntry::Found)
        found.emplace_back(entry, std::move(settled));
      else if (settled.What == SettledEntry::Keep)
        kept.push_back(entry);
    }
    // Rewritten before any job starts: a stop that cuts one of them off
    // (inside a step, which lets the client quit) remembers its item anew.
    settings->ClearUnfinishedItems();
    auto keepFor = [&](const RegSettings::UnfinishedItem& Entry) {
      if (!settings->AddUnfinishedItem(Entry))
        modErrorHandling::LogWarning(
            "An item left unfinished by the last stop could not be kept for the next start; it is not "
            "logged (entry ID " +
            Entry.EntryID + ", store ID " + Entry.StoreID + ")");
    };
    for (const auto& entry : kept) keepFor(entry);
    for (const auto& [entry, settled] : found) {
      // Its tag is cleared by now: the next start finds it untagged.
      if (Stopping()) {
        keepFor({entry.EntryID, entry.StoreID, false, entry.Tries});
        continue;
      }
      Logs(kModule, "TakeUpUnfinishedItems", [&] {
        Addin().StartJobProcess(settled.Item, settled.IsIncoming, settled.IsOutgoing, entry.Tries);
      });
    }
  });
}

Monitoring::SettledEntry Monitoring::FindUnfinishedItem(const RegSettings::UnfinishedItem& Entry) {
  auto only = [](SettledEntry::Outcome What) {
    SettledEntry settled;
    settled.What = What;
    return settled;
  };
  auto keep = [&](const CachedError&) { return only(SettledEntry::Keep); };
  return LogsAndRecovers(kModule, "FindUnfinishedItem", keep, [&]() -> SettledEntry {
    auto& utils = *Required(Addin().Utils());
    std::shared_ptr<ol::Item> item;
    // Its identifiers find nothing: it was deleted, or moved while the
    // add-in was not running, which gave it a new identifier and raised no
    // event the add-in heard. Nothing tells the two apart.
    auto gone = [&](const CachedError&) {
      modErrorHandling::LogWarning(
          "An item left unfinished by the last stop is no longer there; deleted, or moved while the "
          "add-in was not running, it is not logged (entry ID " +
          Entry.EntryID + ", store ID " + Entry.StoreID + ")");
    };
    RecoversFrom({mapi::errNotFound}, kModule, "FindUnfinishedItem", gone,
                 [&] { item = Required(Addin().Namespace())->GetItemFromID(Entry.EntryID, Entry.StoreID); });
    if (!item) return only(SettledEntry::Forget);
    if (Entry.Filed) {
      UntagFiledItem(utils, item);
      return only(SettledEntry::Forget);
    }
    auto monitor = GetMonitorFor(item->Parent());
    if (!monitor) {
      // A folder that could not be watched at this start may be its own.
      const bool kept = !m_WatchingAll;
      modErrorHandling::LogMessage("The item '" + item->Subject() +
                                       "', left unfinished by the last stop, is in a folder not watched" +
                                       (kept ? " now; it is kept for the next start" : ""),
                                   false);
      return only(kept ? SettledEntry::Keep : SettledEntry::Forget);
    }
    // The stop could not untag it; the tag is the add-in's own, and would
    // keep the item from its job for good. Unless the item was filed
    // meanwhile, by the client of another computer on the same mailbox:
    // the tag may be that client's then, and the item is not filed twice.
    if (Entry.StillTagged &&
        utils.GetUserProperty(item->UserProperties(), PLHPROP_TAG).AsString() == PLHTAG_PROCESSING) {
      if (utils.CarriesMarks(item)) {
        modErrorHandling::LogMessage(
            "The item '" + item->Subject() + "', left unfinished by the last stop, was filed meanwhile",
            false);
        return only(SettledEntry::Forget);
      }
      utils.SetUserProperty(item->UserProperties(), PLHPROP_TAG, mapi::olText, "", true);
      utils.SaveItem(item, false);
    }
    modErrorHandling::LogMessage("Taking up '" + item->Subject() + "', left unfinished by the last stop",
                                 false);
    return {SettledEntry::Found, item, monitor->AmIncomingFold(), monitor->AmOutgoingFold()};
  });
}

void Monitoring::UntagFiledItem(PLHUtils& Utils, const std::shared_ptr<ol::Item>& Item) {
  if (Utils.GetUserProperty(Item->UserProperties(), PLHPROP_TAG).AsString() != PLHTAG_PROCESSING) return;
  // An item with nothing that says it was filed may be one whose marks were
  // never saved: untagged, it would be filed a second time.
  const bool filed =
      Utils.CarriesMarks(Item) ||
      !Utils.GetNamedProp(Item->MAPIOBJECT(), PLHPROP_FILEDIN, mapi::PT_STRING8, false).IsEmpty();
  if (!filed) {
    modErrorHandling::LogWarning("The item '" + Item->Subject() +
                                 "' is left tagged \"Processing\": it carries no mark of its filing");
    return;
  }
  Utils.SetUserProperty(Item->UserProperties(), PLHPROP_TAG, mapi::olText, "", true);
  Utils.SaveItem(Item, false);
  modErrorHandling::LogMessage("The filed item '" + Item->Subject() + "' is untagged", false);
}

namespace {

// One key for an item however its identifiers are spelt.
std::string ItemKey(const std::string& EntryID, const std::string& StoreID) {
  return com::UCase(EntryID) + "|" + com::UCase(StoreID);
}

}  // namespace

void Monitoring::TryItemAgainLater(const std::string& EntryID, const std::string& StoreID) {
  IgnoreErrors([&] {
    const std::string key = ItemKey(EntryID, StoreID);
    auto& timer = m_ItemRetries[key];
    if (!timer) timer = std::make_unique<RetryTimer>([this, key] { ItemRetry_Timer(key); });
    if (!timer->Running()) timer->Start();
  });
}

void Monitoring::ItemRetry_Timer(const std::string& Key) {
  auto self = weak_from_this().lock();
  if (!m_Addin) return;
  Logs(kModule, "ItemRetry_Timer", [&] {
    TakeUpUnfinishedItems([&](const RegSettings::UnfinishedItem& Entry) {
      return ItemKey(Entry.EntryID, Entry.StoreID) == Key;
    });
  });
  // Its attempts have run out: a later failure of its job starts them anew,
  // and the item's tries bound them.
  const auto it = m_ItemRetries.find(Key);
  if (it != m_ItemRetries.end() && !it->second->Running()) m_ItemRetries.erase(it);
}

bool Monitoring::Stopping() const {
  return !m_Addin || m_Addin->Quitting();
}

void Monitoring::Kill() {
  m_Retry.Stop();
  m_ItemRetries.clear();
  m_Unwatched.clear();
  m_OwedScans.clear();
  m_DefaultFolders.clear();
  IgnoreErrors([&] {
    m_AddinKillSink.Reset();
    m_AddinSettingsSink.Reset();
    m_Addin.reset();
  });
}

// ---------------------------------------------------------------------------
// Which folders are watched

void Monitoring::Addin_RegSettingsChanged(const std::shared_ptr<RegSettings>& OldSettings) {
  auto self = weak_from_this().lock();
  LogsAndShows(kModule, "Addin_RegSettingsChanged", [&] {
    // A folder not watched until now may hold items no event told of, and
    // which of the folders it was is not known: every folder is caught up.
    const bool catchUp = m_CatchUpOwed || !m_WatchingAll;
    {
      m_SettingUp = true;
      struct SetUp {
        bool& flag;
        ~SetUp() { flag = false; }
      } setUp{m_SettingUp};
      // Each monitor leaves the list as it is killed, ending its scan, which
      // the new monitor of its folder carries on; one that could not leave
      // is taken out here, or the loop would not end.
      while (Required(m_Monitors)->Count() > 0) {
        auto first = m_Monitors->Item(1);
        OweCutScan(first);
        first->Kill();
        if (m_Monitors->Count() > 0 && m_Monitors->Item(1) == first) m_Monitors->Remove(1);
      }
      m_WatchingAll = false;
      m_NotWatched.clear();
      m_Unwatched.clear();
      m_Gone.clear();
      m_DefaultFolders.clear();
      m_Retry.Stop();
      const auto settings = Required(Addin().RegSettings());
      switch (settings->MonitorMethod()) {
        case MonitorDefault:
          pSetupDefaultMonitoring();
          break;
        case MonitorPersonal:
          pSetupPersonalMonitoring(nullptr);
          break;
        case MonitorCustom:
          for (std::int32_t i = 1; i <= settings->MonitorFoldersCount(); ++i) {
            auto attempt = [this, i] {
              bool gone = false;
              if (pStartMonitoring(i, nullptr, &gone)) return Watch::Started;
              return gone ? Watch::Gone : Watch::Failed;
            };
            const Watch result = attempt();
            if (result == Watch::Started) continue;
            // Named as the user knows it; one that cannot be opened, by its
            // place in the list.
            const std::string entryId = settings->MonitorFolderEntryIDs()->Item(i);
            std::string name;
            if ((settings->MonitorFolderFlags()->Item(i) & IsDefaultFolder) != 0)
              name = NameOfDefaultFolder(com::Variant(entryId).AsLong());
            else
              name =
                  Required(Addin().Utils())->Foldername(entryId, settings->MonitorFolderStoreIDs()->Item(i));
            if (name.empty()) name = modResourceAccess::GetResString(kListedFolderResId, std::to_string(i));
            NoteNotWatched(result, name, attempt);
          }
          break;
        default:  // the window mode and anything else watch nothing
          break;
      }
      m_WatchingAll = m_NotWatched.empty();
      LogFailedComparisons();
      if (catchUp) {
        m_CatchUpOwed = false;
        for (const auto& entry : *m_Monitors) OweCatchUp(entry.item);
      }
    }
    StartOwedScans();
    NoteMissed();
    if (!m_Unwatched.empty()) m_Retry.Start();
    const auto settings = Required(Addin().RegSettings());
    // The items kept while the shared settings could not be read go to
    // their jobs now that they can.
    if (OldSettings && OldSettings->SharedSettingsUnknown() && !settings->SharedSettingsUnknown())
      Logs(kModule, "Addin_RegSettingsChanged", [&] { TakeUpUnfinishedItems(); });
    // The user learns which folders go unwatched: those tried again later in
    // the session, and those gone.
    if (!m_NotWatched.empty()) {
      std::string text = modResourceAccess::GetResString(2650) + "\r\n\r\n";
      std::vector<std::string> triedAgain;
      for (const auto& folder : m_Unwatched) triedAgain.push_back(folder.Name);
      if (!triedAgain.empty())
        text += modResourceAccess::GetResString(kNotWatchedResId, JoinNames(triedAgain)) + " " +
                modResourceAccess::GetResString(kTriedAgainResId);
      if (!m_Gone.empty())
        text +=
            (triedAgain.empty() ? "" : " ") + modResourceAccess::GetResString(kGoneResId, JoinNames(m_Gone));
      Required(Addin().Utils())
          ->OptionalMsgBox(HideMsg_CantConnectToFolders, text, modResourceAccess::GetResString(2));
    }
  });
}

void Monitoring::NoteNotWatched(Watch Result, const std::string& Name, std::function<Watch()> Attempt) {
  m_NotWatched.push_back(Name);
  if (Result == Watch::Gone)
    m_Gone.push_back(Name);
  else
    m_Unwatched.push_back({Name, std::move(Attempt)});
}

bool Monitoring::pStartMonitoring(std::optional<std::int32_t> Index,
                                  const std::shared_ptr<ol::MAPIFolder>& Folder, bool* Gone) {
  bool started = false;
  Logs(kModule, "pStartMonitoring", [&] {
    std::shared_ptr<FolderSetting> setting;
    if (Index) {
      const auto settings = Required(Addin().RegSettings());
      setting = std::make_shared<FolderSetting>();
      setting->SetEntryID(settings->MonitorFolderEntryIDs()->Item(*Index));
      setting->SetStoreID(settings->MonitorFolderStoreIDs()->Item(*Index));
      setting->SetItemsLogged(settings->MonitorFolderFlags()->Item(*Index));
      // Meeting items are never logged from a folder of the user's list.
      setting->SetItemSetting(MeetingItem, false);
    } else {
      setting = pDefaultFolderSetting(Folder);
    }
    auto monitor = std::make_shared<MonitoredFolder>();
    started = monitor->Initialize(m_Addin, shared_from_this(), setting);
    if (!started && Gone) *Gone = monitor->FolderGone();
  });
  return started;
}

Monitoring::Watch Monitoring::StartDefaultFolder(std::int32_t Number) {
  Watch result = Watch::Failed;
  auto failed = [&](const CachedError& e) {
    e.Log();
    result = FailureSaysGone(e.Number()) ? Watch::Gone : Watch::Failed;
  };
  Recovers(kModule, "pSetupDefaultMonitoring", failed, [&] {
    bool gone = false;
    if (pStartMonitoring(std::nullopt, DefaultFolder(Number), &gone))
      result = Watch::Started;
    else if (gone)
      result = Watch::Gone;
  });
  return result;
}

std::int32_t Monitoring::pSetupDefaultMonitoring() {
  std::int32_t failures = 0;
  // Each folder is tried on its own: one that cannot be fetched is noted, and
  // the others are watched all the same.
  for (std::int32_t number : kDefaultMonitoredFolders) {
    auto attempt = [this, number] { return StartDefaultFolder(number); };
    const Watch result = attempt();
    if (result == Watch::Started) continue;
    ++failures;
    NoteNotWatched(result, NameOfDefaultFolder(number), attempt);
  }
  return failures;
}

Monitoring::FetchedFolder& Monitoring::FetchDefaultFolder(std::int32_t Number) {
  auto found = m_DefaultFolders.find(Number);
  if (found != m_DefaultFolders.end()) return found->second;
  FetchedFolder fetched;
  auto failed = [&](const CachedError& e) { fetched.Failure = e; };
  Recovers(kModule, "DefaultFolder", failed,
           [&] { fetched.Folder = Required(Required(Addin().Namespace())->GetDefaultFolder(Number)); });
  return m_DefaultFolders.insert_or_assign(Number, std::move(fetched)).first->second;
}

std::shared_ptr<ol::MAPIFolder> Monitoring::DefaultFolder(std::int32_t Number) {
  auto& fetched = FetchDefaultFolder(Number);
  if (!fetched.Folder) {
    // The caller logs it.
    fetched.FailureLogged = true;
    fetched.Failure->Raise();
  }
  return fetched.Folder;
}

bool Monitoring::IsDefault(const std::shared_ptr<ol::MAPIFolder>& Folder, std::int32_t Number) {
  if (auto folder = FetchDefaultFolder(Number).Folder) return SameFolder(Folder, folder);
  return false;
}

void Monitoring::LogFailedComparisons() {
  for (auto& [number, fetched] : m_DefaultFolders)
    if (fetched.Failure && !std::exchange(fetched.FailureLogged, true)) fetched.Failure->Log();
}

std::int32_t Monitoring::pSetupPersonalMonitoring(const std::shared_ptr<ol::MAPIFolder>& Folder) {
  const auto before = m_NotWatched.size();
  if (Folder) {
    auto attempt = [this, Folder] {
      bool gone = false;
      if (pStartMonitoring(std::nullopt, Folder, &gone)) return Watch::Started;
      return gone ? Watch::Gone : Watch::Failed;
    };
    const Watch result = attempt();
    if (result != Watch::Started) {
      std::string name;
      // Its name only says which folder it is: one that cannot be read
      // leaves it unnamed, not watched all the same.
      IgnoreErrors("Monitoring.pSetupPersonalMonitoring", [&] { name = Folder->Name(); });
      NoteNotWatched(result, name, attempt);
    }
    WatchSubfolders(Folder);
  } else {
    // The top folder of the store is not watched itself; while it cannot be
    // had, none of the store's folders can be.
    auto attempt = [this] {
      std::shared_ptr<ol::MAPIFolder> root;
      Watch result = Watch::Failed;
      auto failed = [&](const CachedError& e) {
        e.Log();
        result = FailureSaysGone(e.Number()) ? Watch::Gone : Watch::Failed;
      };
      Recovers(kModule, "pSetupPersonalMonitoring", failed,
               [&] { root = Required(Required(Addin().Utils())->PersonalStoreRoot()); });
      if (!root) return result;
      WatchSubfolders(root);
      return Watch::Started;
    };
    const Watch result = attempt();
    if (result != Watch::Started)
      NoteNotWatched(result, modResourceAccess::GetResString(kMailboxFoldersResId), attempt);
  }
  return static_cast<std::int32_t>(m_NotWatched.size() - before);
}

void Monitoring::WatchSubfolders(const std::shared_ptr<ol::MAPIFolder>& Folder) {
  // A subfolder that cannot be read is passed over.
  std::int32_t count = 0;
  IgnoreErrors([&] { count = Required(Folder->Folders())->Count(); });
  for (std::int32_t i = 1; i <= count; ++i)
    IgnoreErrors([&] { pSetupPersonalMonitoring(Required(Folder->Folders())->Item(i)); });
}

// ---------------------------------------------------------------------------
// Folders tried again

void Monitoring::RetryTimer_Timer() {
  auto self = weak_from_this().lock();
  Logs(kModule, "RetryTimer_Timer", [&] { RetryUnwatched(); });
  if (m_Unwatched.empty())
    m_Retry.Stop();
  else if (!m_Retry.Running())
    TellStillUnwatched();
}

void Monitoring::RetryUnwatched() {
  if (!m_Addin) return;
  std::vector<std::string> watchedBefore;
  for (const auto& entry : *Required(m_Monitors)) watchedBefore.push_back(entry.item->key());
  m_NotWatched.clear();
  // A default folder that failed for a moment is fetched afresh, to be
  // watched or compared with; one gone stays gone.
  std::erase_if(m_DefaultFolders, [](const auto& entry) {
    return entry.second.Failure && !FailureSaysGone(entry.second.Failure->Number());
  });
  for (auto& folder : std::exchange(m_Unwatched, {})) {
    const Watch result = folder.Attempt();
    if (result != Watch::Started) NoteNotWatched(result, folder.Name, std::move(folder.Attempt));
  }
  m_WatchingAll = m_NotWatched.empty() && m_Gone.empty();
  LogFailedComparisons();
  for (const auto& entry : *m_Monitors) {
    const auto& monitor = entry.item;
    if (std::find(watchedBefore.begin(), watchedBefore.end(), monitor->key()) != watchedBefore.end())
      continue;
    const std::string name = NameOrError([&] { return Required(monitor->MyMAPIFolder())->Name(); });
    modErrorHandling::LogMessage(
        "Folder '" + name + "' is watched now; scanning it for the items that came meanwhile", false);
    Logs(kModule, "RetryTimer_Timer", [&] { OweCatchUp(monitor); });
  }
  StartOwedScans();
  NoteMissed();
}

void Monitoring::TellStillUnwatched() {
  std::vector<std::string> names;
  for (const auto& folder : m_Unwatched) names.push_back(folder.Name);
  modErrorHandling::LogWarning("Tried again " + std::to_string(RetryTimer::kAttempts) +
                               " times, these folders could still not be watched; they are not watched until "
                               "the next start: " +
                               JoinNames(names));
  Logs(kModule, "RetryTimer_Timer", [&] {
    Required(Addin().Utils())
        ->OptionalMsgBox(HideMsg_CantConnectToFolders,
                         modResourceAccess::GetResString(2650) + "\r\n\r\n" +
                             modResourceAccess::GetResString(kStillUnwatchedResId, JoinNames(names)),
                         modResourceAccess::GetResString(2));
  });
}

// ---------------------------------------------------------------------------
// Scans owed to folders

void Monitoring::OweCutScan(const std::shared_ptr<MonitoredFolder>& Monitor) {
  if (!Monitor->Scanning()) return;
  const std::string key = Monitor->key();
  const auto running = m_OwedRunning.find(key);
  const bool wasCatchUp = running != m_OwedRunning.end() && running->second;
  if (running != m_OwedRunning.end()) m_OwedRunning.erase(running);
  const auto folder = Monitor->MyMAPIFolder();
  const std::string name = NameOrError([&] { return Required(folder)->Name(); });
  modErrorHandling::LogMessage(
      "The scan of folder '" + name + "' is cut short by new settings; it is carried on once they apply",
      false);
  m_OwedScans.push_back({folder, {}, Monitor->Place(), wasCatchUp});
  if (m_FoldersToRescan.Exists(key)) {
    MonitoredFolder::ScanPlace rescan;
    rescan.StopWhenFound = true;
    m_OwedScans.push_back({folder, {}, rescan, false});
  }
}

void Monitoring::OweCatchUp(const std::shared_ptr<MonitoredFolder>& Monitor) {
  const auto folder = Monitor->MyMAPIFolder();
  const auto running = m_OwedRunning.find(Monitor->key());
  if (running != m_OwedRunning.end() && running->second) return;
  for (const auto& owed : m_OwedScans)
    if (owed.CatchUp && (owed.Key.empty() ? SameFolder(owed.Folder, folder) : owed.Key == Monitor->key()))
      return;
  MonitoredFolder::ScanPlace quick;
  quick.StopWhenFound = true;
  quick.NotBefore = m_MissedSince;
  m_OwedScans.push_back({folder, Monitor->key(), quick, true});
}

void Monitoring::StartOwedScans() {
  auto self = weak_from_this().lock();
  if (m_SettingUp || !m_Addin || !m_Monitors) return;
  // A start may let the client work, and new settings there change the list:
  // an entry passed over meanwhile starts as the next scan ends.
  for (std::size_t i = 0; i < m_OwedScans.size();) {
    std::shared_ptr<MonitoredFolder> monitor;
    Logs(kModule, "StartOwedScans", [&] {
      const auto& owed = m_OwedScans[i];
      monitor = !owed.Key.empty() && m_Monitors->Exists(owed.Key) ? m_Monitors->Item(owed.Key)
                                                                  : GetMonitorFor(owed.Folder);
    });
    if (!monitor || monitor->Scanning() || m_FoldersScanning.Exists(monitor->key())) {
      ++i;
      continue;
    }
    const OwedScan owed = m_OwedScans[i];
    m_OwedScans.erase(m_OwedScans.begin() + static_cast<std::ptrdiff_t>(i));
    m_OwedRunning[monitor->key()] = owed.CatchUp;
    MarkScanning(monitor);
    monitor->ScanFrom(owed.Place);
  }
}

bool Monitoring::Missing() const {
  return !m_WatchingAll || m_CatchUpOwed ||
         std::any_of(m_OwedRunning.begin(), m_OwedRunning.end(), [](const auto& r) { return r.second; }) ||
         std::any_of(m_OwedScans.begin(), m_OwedScans.end(), [](const OwedScan& o) { return o.CatchUp; });
}

void Monitoring::NoteMissed() {
  Logs(kModule, "NoteMissed", [&] {
    const auto settings = Required(Addin().RegSettings());
    const bool missing = Missing();
    if (settings->FoldersMissed() != missing) settings->SetFoldersMissed(missing);
    const auto since = missing ? m_MissedSince : std::nullopt;
    if (settings->FoldersMissedSince() != since) settings->SetFoldersMissedSince(since);
  });
}

std::shared_ptr<FolderSetting> Monitoring::pDefaultFolderSetting(
    const std::shared_ptr<ol::MAPIFolder>& Folder) {
  return Propagates(kModule, "pDefaultFolderSetting", [&] {
    auto setting = std::make_shared<FolderSetting>();
    setting->SetEntryID(Required(Folder)->EntryID());
    setting->SetStoreID(Folder->StoreID());
    auto is = [&](std::int32_t number) { return IsDefault(Folder, number); };
    if (is(ol::olFolderDeletedItems) || is(ol::olFolderDrafts) || is(ol::olFolderOutbox) ||
        is(ol::olFolderNotes)) {
      setting->SetItemSetting(DontMonitor, true);
    } else if (is(ol::olFolderInbox)) {
      setting->SetAllItemsLogged(true);
    } else if (is(ol::olFolderSentMail)) {
      setting->SetAllItemsLogged(true);
      setting->SetItemSetting(MeetingItem, false);
    } else if (Folder->DefaultItemType() == ol::olTaskItem) {
      setting->SetItemSetting(kTaskItemBits, true);
    } else {
      setting->SetItemSetting(FolderSetting::OutlookItemType_to_ItemType(Folder->DefaultItemType()), true);
    }
    return setting;
  });
}

// ---------------------------------------------------------------------------
// Scans

void Monitoring::MarkScanning(const std::shared_ptr<MonitoredFolder>& Monitor) {
  if (!m_FoldersScanning.Exists(Monitor->key())) m_FoldersScanning.Add(Monitor, Monitor->key());
}

void Monitoring::ScanInbox() {
  auto self = weak_from_this().lock();
  Propagates(kModule, "ScanInbox", [&] {
    modErrorHandling::LogMessage("Scanning Inbox", false);
    // An Inbox that could not be fetched is not watched either.
    auto monitor = GetMonitorFor(FetchDefaultFolder(ol::olFolderInbox).Folder);
    if (!monitor || monitor->Scanning()) return;
    MarkScanning(monitor);
    monitor->Scan(true);
  });
}

void Monitoring::ScanAll(bool StopWhenFound) {
  auto self = weak_from_this().lock();
  Propagates(kModule, "ScanAll", [&] {
    // Scans owed since new settings run on whatever the user asked for
    // meanwhile: this one follows them rather than be lost.
    for (const auto& entry : m_FoldersScanning)
      if (!m_OwedRunning.contains(entry.key)) return;
    // The folders waiting for the delayed scan are covered by this one.
    m_DelayedFoldersToScan.clear();
    if (auto trigger = DropTrigger()) trigger->Abort();
    MonitoredFolder::ScanPlace fromTheTop;
    fromTheTop.StopWhenFound = StopWhenFound;
    std::vector<std::pair<std::shared_ptr<MonitoredFolder>, std::shared_ptr<ol::MAPIFolder>>> monitors;
    for (const auto& entry : *Required(m_Monitors))
      monitors.emplace_back(entry.item, entry.item->MyMAPIFolder());
    bool cut = false;
    for (const auto& [monitor, folder] : monitors) {
      // A scan's start may let the client work, and new settings there kill
      // the monitors not reached yet: the new monitor of the folder scans it.
      if (monitor->key().empty()) {
        m_OwedScans.push_back({folder, {}, fromTheTop, false});
        cut = true;
      } else if (monitor->Scanning() || m_FoldersScanning.Exists(monitor->key())) {
        m_OwedScans.push_back({folder, monitor->key(), fromTheTop, false});
      } else {
        MarkScanning(monitor);
        monitor->Scan(StopWhenFound);
      }
    }
    if (cut) StartOwedScans();
  });
}

void Monitoring::ScanFolder(const std::shared_ptr<ol::MAPIFolder>& fold, bool StopWhenFound) {
  auto self = weak_from_this().lock();
  Propagates(kModule, "ScanFolder", [&] {
    std::vector<std::shared_ptr<MonitoredFolder>> scanning;
    for (const auto& entry : m_FoldersScanning) scanning.push_back(entry.item);
    for (const auto& monitor : scanning) {
      if (!SameFolder(monitor->MyMAPIFolder(), fold)) continue;
      modErrorHandling::LogMessage(
          "Instructing monitor for folder '" + fold->Name() + "' to rescan once scanning is complete", false);
      // One mark however often it is asked for.
      if (!m_FoldersToRescan.Exists(monitor->key())) m_FoldersToRescan.Add(fold->Name(), monitor->key());
      return;
    }
    if (auto monitor = GetMonitorFor(fold)) {
      MarkScanning(monitor);
      monitor->Scan(StopWhenFound);
    } else {
      modErrorHandling::LogWarning("Monitoring.ScanFolder was asked to scan a folder that is not monitored");
    }
  });
}

void Monitoring::pDoneScan(const std::string& key) {
  auto self = weak_from_this().lock();
  Logs(kModule, "pDoneScan", [&] {
    std::shared_ptr<MonitoredFolder> monitor;
    if (m_FoldersScanning.Exists(key)) {
      monitor = m_FoldersScanning.Item(key);
      m_FoldersScanning.Remove(key);
    }
    const auto owed = m_OwedRunning.find(key);
    if (owed != m_OwedRunning.end()) {
      const bool catchUp = owed->second;
      m_OwedRunning.erase(owed);
      // A catch-up ended short of its end: the next start catches up again.
      if (catchUp && (!monitor || !monitor->ScanFinished())) m_CatchUpOwed = true;
      if (catchUp) NoteMissed();
    }
    if (!m_FoldersToRescan.Exists(key)) return;
    m_FoldersToRescan.Remove(key);
    // A monitor being killed is not scanned again.
    if (!Required(m_Monitors)->Exists(key)) return;
    auto folder = m_Monitors->Item(key)->MyMAPIFolder();
    modErrorHandling::LogMessage("Initiating rescan on folder '" + Required(folder)->Name() + "'", false);
    ScanFolder(folder, true);
  });
  StartOwedScans();
}

std::shared_ptr<MonitoredFolder> Monitoring::GetMonitorFor(const std::shared_ptr<ol::MAPIFolder>& Folder) {
  if (!Folder) return nullptr;
  for (const auto& entry : *Required(m_Monitors))
    if (SameFolder(entry.item->MyMAPIFolder(), Folder)) return entry.item;
  return nullptr;
}

// ---------------------------------------------------------------------------
// The delayed scan

void Monitoring::QueueDelayedScan(const std::shared_ptr<ol::MAPIFolder>& Folder) {
  auto self = weak_from_this().lock();
  Propagates(kModule, "QueueDelayedScan", [&] {
    const bool waiting = std::any_of(m_DelayedFoldersToScan.begin(), m_DelayedFoldersToScan.end(),
                                     [&](const auto& f) { return SameFolder(f, Folder); });
    if (!waiting) {
      if (!GetMonitorFor(Folder)) {
        modErrorHandling::LogWarning(
            "Folder '" + Folder->Name() +
            "' is not monitored, but was found in list of folders queued for delayed item "
            "processing.");
        return;
      }
      modErrorHandling::LogMessage("Queueing folder '" + Folder->Name() + "' for delayed item processing",
                                   false);
      m_DelayedFoldersToScan.push_back(Folder);
    }
    const float delayMs = static_cast<float>(m_ProcessingDelay);
    if (m_JobDelayedTrigger) {
      m_JobDelayedTrigger->Restart(delayMs);
      return;
    }
    auto trigger = std::make_shared<JobDelayedTrigger>();
    m_JobDelayedTrigger = trigger;
    m_TriggerSink = trigger->Trigger.Subscribe([this] { JobDelayedTrigger_Trigger(); });
    m_TriggerAbortedSink = trigger->Aborted.Subscribe([this] { JobDelayedTrigger_Aborted(); });
    // A trigger that never got queued would never fire.
    auto drop = [&] {
      if (m_JobDelayedTrigger == trigger) DropTrigger();
    };
    PassesOnAfter(drop, [&] { trigger->Initialize(m_Addin, delayMs); });
  });
}

std::shared_ptr<JobDelayedTrigger> Monitoring::DropTrigger() {
  m_TriggerSink.Reset();
  m_TriggerAbortedSink.Reset();
  return std::exchange(m_JobDelayedTrigger, nullptr);
}

void Monitoring::JobDelayedTrigger_Trigger() {
  auto self = weak_from_this().lock();
  Logs(kModule, "JobDelayedTrigger_Trigger", [&] {
    DropTrigger();
    ScanDelayed();
  });
}

void Monitoring::JobDelayedTrigger_Aborted() {
  // Aborted from outside (the task list's Abort All): a later item must start
  // a new trigger, not restart the clock of one that will never fire.
  DropTrigger();
}

void Monitoring::ScanDelayed() {
  auto self = weak_from_this().lock();
  Propagates(kModule, "ScanDelayed", [&] {
    if (auto trigger = DropTrigger()) trigger->Abort();
    modErrorHandling::LogMessage("Initiating scanning on folders that were delayed for processing", false);
    while (!m_DelayedFoldersToScan.empty()) {
      auto folder = m_DelayedFoldersToScan.front();
      m_DelayedFoldersToScan.erase(m_DelayedFoldersToScan.begin());
      // Each scan logs its own failure, so that a folder that cannot be
      // reached now does not stop the scans of the rest.
      Logs(kModule, "ScanDelayed", [&] { ScanFolder(folder, true); });
    }
  });
}

// ---------------------------------------------------------------------------
// Shut-down check

void Monitoring::CheckLingeringRefs() {
  Logs(kModule, "ICheckLinger_CheckLingeringRefs", [&] {
    if (!m_Monitors) return;
    auto report = [](const std::string& name, const std::string& where) {
      modErrorHandling::LogWarning("MonitoredFolder object for '" + name + "' still exists in " + where);
    };
    while (m_Monitors->Count() > 0) {
      auto monitor = m_Monitors->Item(1);
      m_Monitors->Remove(1);
      report(NameOrError([&] { return Required(monitor->MyMAPIFolder())->Name(); }), "CheckLinger");
    }
    while (m_FoldersScanning.Count() > 0) {
      auto monitor = m_FoldersScanning.Item(1);
      m_FoldersScanning.Remove(1);
      report(NameOrError([&] { return Required(monitor->MyMAPIFolder())->Name(); }),
             "FoldersScanning in CheckLinger");
    }
    while (!m_DelayedFoldersToScan.empty()) {
      auto folder = m_DelayedFoldersToScan.front();
      m_DelayedFoldersToScan.erase(m_DelayedFoldersToScan.begin());
      report(NameOrError([&] { return Required(folder)->Name(); }),
             "DelayedFoldersToScan queue in CheckLinger");
    }
  });
}
