#include "addin/jobs/MonitoredFolder.h"

#include <algorithm>
#include <utility>

#include "addin/core/FailureKind.h"
#include "addin/core/FolderSetting.h"
#include "addin/core/ItemMarkers.h"
#include "addin/core/PLHUtils.h"
#include "addin/core/RegSettings.h"
#include "addin/jobs/JobQueue.h"
#include "addin/jobs/Monitoring.h"
#include "host/com/Error.h"
#include "host/mapi/Tags.h"
#include "host/outlook/Constants.h"
#include "host/outlook/ContactItem.h"
#include "host/outlook/Item.h"
#include "host/outlook/Items.h"
#include "host/outlook/MAPIFolder.h"
#include "host/outlook/NameSpace.h"
#include "support/CachedError.h"
#include "support/modErrorHandling.h"
#include "support/modResourceAccess.h"

namespace {

const char kModule[] = "MonitoredFolder";

// The date type's lowest value stands for no date.
const com::Date kNoDate{-657434.0};

constexpr std::int32_t kScanIconResId = 2653;
constexpr std::int32_t kScanDescriptionResId = 2652;
constexpr std::int32_t kCreatedFieldResId = 56;

using com::Required;

// How log lines name an item: a contact by its full name, anything else by
// its subject.
std::string Label(const ol::Item& Item) {
  if (auto contact = dynamic_cast<const ol::ContactItem*>(&Item)) return contact->FullName();
  return Item.Subject();
}

// A scan procedure's handler: the error is logged, after Preface when there
// is one, and the scan ends.
template <class F>
void EndsScanOnError(MonitoredFolder& Monitor, const char* ProcName, const std::string& Preface, F&& body) {
  auto endScan = [&](const CachedError& e) {
    if (!Preface.empty()) modErrorHandling::LogMessage(Preface, false);
    e.Log();
    Monitor.Abort();
  };
  Recovers(kModule, ProcName, endScan, body);
}

}  // namespace

std::string MonitoredFolder::FolderName() const {
  return Required(m_MyMAPIFolder)->Name();
}

// ---------------------------------------------------------------------------
// Life

bool MonitoredFolder::Initialize(std::shared_ptr<IMonitoringHost> AddinApp,
                                 const std::shared_ptr<Monitoring>& myParent,
                                 const std::shared_ptr<FolderSetting>& Setting) {
  auto self = std::dynamic_pointer_cast<MonitoredFolder>(shared_from_this());
  bool ok = false;
  m_FolderGone = false;
  auto failed = [&](const CachedError& e) {
    e.Log();
    m_FolderGone = FailureSaysGone(e.Number());
  };
  Recovers(kModule, "Initialize", failed, [&] {
    if (Required(Setting)->GetItemSetting(DontMonitor)) {
      ok = true;
      return;
    }
    modErrorHandling::LogMessage("Initializing MonitoredFolder for EntryID {" + Setting->EntryID() + "}",
                                 false);
    m_Addin = std::move(AddinApp);
    m_AddinKillSink = Required(m_Addin)->KillEvent().Subscribe([this] { Kill(); });
    m_myParent = myParent;
    m_key = Required(m_Addin->Utils())->GenerateKey();
    Required(Required(myParent)->Monitors())->Add(self, m_key);
    m_ScanPosition = kNoDate;
    m_FirstLoggedDate = kNoDate;
    m_Settings = Setting;

    // The default folders as the owner fetched them for this set-up.
    if (Setting->GetItemSetting(IsDefaultFolder))
      m_MyMAPIFolder = myParent->DefaultFolder(com::Variant(Setting->EntryID()).AsLong());
    else
      m_MyMAPIFolder =
          Required(m_Addin->Namespace())->GetFolderFromID(Setting->EntryID(), Setting->StoreID());
    m_ScanDescription = modResourceAccess::GetResString(kScanDescriptionResId) + FolderName();

    auto is = [&](std::int32_t number) { return myParent->IsDefault(m_MyMAPIFolder, number); };
    const bool inbox = is(ol::olFolderInbox);
    const bool sent = is(ol::olFolderSentMail);
    m_AmIncomingFold = inbox;
    m_AmOutgoingFold =
        sent || is(ol::olFolderOutbox) || (Required(m_Addin->RegSettings())->InboxIsOutgoingToo() && inbox);
    // A mail folder that is neither counts as both.
    if (m_MyMAPIFolder->DefaultItemType() == ol::olMailItem && !m_AmIncomingFold && !m_AmOutgoingFold) {
      m_AmIncomingFold = true;
      m_AmOutgoingFold = true;
    }
    m_IgnoreChanges = inbox || sent || is(ol::olFolderDeletedItems);

    m_Items = m_MyMAPIFolder->Items();
    m_ItemsSinks.push_back(
        m_Items->ItemAdd.Subscribe([this](const std::shared_ptr<ol::Item>& Item) { Items_ItemAdd(Item); }));
    m_ItemsSinks.push_back(m_Items->ItemChange.Subscribe(
        [this](const std::shared_ptr<ol::Item>& Item) { Items_ItemChange(Item); }));
    modErrorHandling::LogMessage("Successfully initialized monitoring of folder " + FolderName(), false);
    ok = true;
  });
  if (!ok) Kill();
  return ok;
}

void MonitoredFolder::Kill() {
  auto self = weak_from_this().lock();
  auto parent = m_myParent.lock();
  const std::string key = m_key;
  IgnoreErrors([&] {
    if (!key.empty()) Required(Required(parent)->Monitors())->Remove(key);
  });
  // A scan whose task-list row is not made yet (the list yields while it
  // makes one) is running all the same: its owner must hear that it ended.
  if (m_Scanning) {
    m_Scanning = false;
    const std::string taskKey = std::exchange(m_TaskKey, {});
    IgnoreErrors([&] {
      if (!taskKey.empty()) Required(Required(m_Addin)->JobQueue())->TaskListRemove(taskKey);
    });
    // No longer in the list: the owner starts no rescan.
    IgnoreErrors([&] {
      if (!key.empty()) Required(parent)->pDoneScan(key);
    });
  }
  m_TaskKey.clear();
  m_key.clear();
  m_AddinKillSink.Reset();
  m_Addin.reset();
  m_myParent.reset();
  m_MyMAPIFolder.reset();
  m_ItemsSinks.clear();
  m_Items.reset();
}

// ---------------------------------------------------------------------------
// Item events

void MonitoredFolder::Items_ItemAdd(const std::shared_ptr<ol::Item>& Item) {
  auto self = weak_from_this().lock();
  bool notLogged = false;
  // An item this handler could not hand over would wait for nothing: a
  // scan of the folder takes it up soon, and the next start if that fails.
  auto takeUpLater = [&](const CachedError& e) {
    e.Log();
    if (notLogged || !Item || !m_Addin) return;
    KeepForNextStart(*Item);
    Logs(kModule, "Items_ItemAdd", [&] { Required(m_myParent.lock())->QueueDelayedScan(m_MyMAPIFolder); });
  };
  Recovers(kModule, "Items_ItemAdd", takeUpLater, [&] {
    modErrorHandling::LogMessage("Item in " + FolderName() + " intercepted: " + Label(*Required(Item)),
                                 false);
    // Newer than the item the scan read last, it lands ahead of the scan's
    // place in the list sorted newest first, and the scan meets that item
    // again: one result to skip. Whatever its type.
    if (m_Scanning && m_ScanPosition != kNoDate && Item->CreationTime() > m_ScanPosition) ++m_BumpCount;
    if (!m_Settings->ItemIsLoggedType(Item)) {
      notLogged = true;
      return;
    }
    // The delay is the owner's own copy: the application object may not hold
    // the owner yet while it starts.
    auto parent = m_myParent.lock();
    if (Required(parent)->ProcessingDelay() >= 1) {
      parent->QueueDelayedScan(m_MyMAPIFolder);
    } else {
      modErrorHandling::LogMessage("Initializing JobProcess for " + Label(*Item), false);
      HandOver(Item);
    }
  });
}

void MonitoredFolder::HandOver(const std::shared_ptr<ol::Item>& Item) {
  // Shared settings that could not be read know no tracked contact: the job
  // would mark the item as concerning nobody, for good. It waits for them.
  if (Required(Required(m_Addin)->RegSettings())->SharedSettingsUnknown()) {
    KeepForNextStart(*Item);
    return;
  }
  m_Addin->StartJobProcess(Item, m_AmIncomingFold, m_AmOutgoingFold);
}

void MonitoredFolder::KeepForNextStart(const ol::Item& Item) {
  bool kept = false;
  std::string entryId;
  Logs(kModule, "KeepForNextStart", [&] {
    entryId = Item.EntryID();
    const std::string storeId = Required(m_MyMAPIFolder)->StoreID();
    const auto settings = Required(Required(m_Addin)->RegSettings());
    const auto entries = settings->UnfinishedItems();
    kept = std::any_of(entries.begin(), entries.end(),
                       [&](const auto& e) { return e.EntryID == entryId && e.StoreID == storeId; }) ||
           settings->AddUnfinishedItem({entryId, storeId});
  });
  if (kept)
    modErrorHandling::LogMessage(
        "An item of the folder that is not handed over now is kept for later (entry ID " + entryId + ")",
        false);
  else
    modErrorHandling::LogWarning(
        "An item of the folder that is not handed over now could not be kept for later; it is not logged "
        "(entry ID " +
        entryId + ")");
}

void MonitoredFolder::Items_ItemChange(const std::shared_ptr<ol::Item>& Item) {
  auto self = weak_from_this().lock();
  Logs(kModule, "Items_ItemChange", [&] {
    if (m_IgnoreChanges || !Item || !m_Settings->ItemIsLoggedType(Item)) return;
    Required(m_Addin)->StartJobChanged(Item);
  });
}

// ---------------------------------------------------------------------------
// The scan

void MonitoredFolder::Scan(bool StopWhenFound, std::optional<com::Date> NotBefore) {
  ScanPlace fromTheTop;
  fromTheTop.StopWhenFound = StopWhenFound;
  fromTheTop.NotBefore = NotBefore;
  ScanFrom(fromTheTop);
}

void MonitoredFolder::ScanFrom(const ScanPlace& Place) {
  auto self = std::dynamic_pointer_cast<IJob>(shared_from_this());
  EndsScanOnError(*this, "Scan", {}, [&] {
    if (m_Scanning) return;
    m_Scanning = true;
    m_ScanFinished = false;
    m_BumpCount = 0;
    m_ItemsProcessed = 0;
    m_StopWhenFound = Place.StopWhenFound;
    m_NotBefore = Place.NotBefore;
    m_ScanPosition = Place.Position.value_or(kNoDate);
    m_ReadAtScanPosition = Place.DoneAtPosition;
    m_FirstLoggedDate = Place.FirstLoggedDate.value_or(kNoDate);
    m_Done = Place;
    if (Place.Position)
      modErrorHandling::LogMessage("Carrying on below the items it was done with (the last created " +
                                       Place.Position->ToIso() + "): " + m_ScanDescription,
                                   false);
    auto queue = Required(m_Addin)->JobQueue();
    const std::string taskKey = Required(queue)->TaskListAdd(m_ScanDescription, kScanIconResId,
                                                             static_cast<float>(Required(m_Items)->Count()));
    // Ended or killed while the task list yielded: the row goes with it.
    if (!m_Scanning) {
      queue->TaskListRemove(taskKey);
      return;
    }
    m_TaskKey = taskKey;
    queue->Queue(self, 0);
  });
}

MonitoredFolder::ScanPlace MonitoredFolder::Place() const {
  ScanPlace place = m_Done;
  place.StopWhenFound = m_StopWhenFound;
  place.NotBefore = m_NotBefore;
  return place;
}

std::shared_ptr<ol::Item> MonitoredFolder::NextItem() {
  std::shared_ptr<ol::Item> item;
  if (m_ItemsProcessed == 0) {
    m_Items->Sort(modResourceAccess::GetResString(kCreatedFieldResId), true);
    item = m_Items->GetFirst();
    // A scan carried on from another monitor's starts below the items that
    // one was done with.
    while (item && m_ScanPosition != kNoDate && ReadAlready(*item)) item = m_Items->GetNext();
  } else {
    item = m_Items->GetNext();
  }
  for (; item && m_BumpCount >= 1; item = m_Items->GetNext()) {
    // The arrivals moved the cursor back over items read already, unless the
    // item read last has left the folder since: then the cursor moved on
    // with the list, and this item is the next one to read.
    if (!ReadAlready(*item)) {
      m_BumpCount = 0;
      break;
    }
    modErrorHandling::LogMessage("Bumping GetNext() result to correct next-item pointer: " + item->Subject(),
                                 false);
    --m_BumpCount;
  }
  if (!item && m_BumpCount > 0)
    modErrorHandling::LogWarning(
        "GetNext() returned Nothing while there were still messages that were supposed to be bumped.");
  return item;
}

bool MonitoredFolder::ReadAlready(const ol::Item& Item) const {
  // Newest first: every item read is at least as new as the one read last,
  // and of those as new, this scan knows which it read.
  const com::Date created = Item.CreationTime();
  if (created != m_ScanPosition) return created > m_ScanPosition;
  const std::string entryId = Item.EntryID();
  return std::find(m_ReadAtScanPosition.begin(), m_ReadAtScanPosition.end(), entryId) !=
         m_ReadAtScanPosition.end();
}

void MonitoredFolder::NoteRead(const ol::Item& Item) {
  const com::Date created = Item.CreationTime();
  if (created != m_ScanPosition) m_ReadAtScanPosition.clear();
  m_ScanPosition = created;
  m_ReadAtScanPosition.push_back(Item.EntryID());
}

bool MonitoredFolder::QuickScanStops(const std::shared_ptr<ol::Item>& Item) {
  const bool marked =
      !Required(m_Addin->Utils())->GetUserProperty(Item->UserProperties(), PLHPROP_LOGGED).IsEmpty();
  if (marked && m_FirstLoggedDate == kNoDate) m_FirstLoggedDate = m_ScanPosition;
  if (m_FirstLoggedDate == kNoDate) return false;
  const std::int32_t overlapHours = Required(m_Addin->RegSettings())->QuickscanOverlapHours();
  if (overlapHours >= 1) {
    if (!marked || com::Date::HoursBetween(m_ScanPosition, m_FirstLoggedDate) <= overlapHours) return false;
  } else if (com::Date::SecondsBetween(m_ScanPosition, m_FirstLoggedDate) == 0) {
    // Items created in the same second come in no set order: a new one may
    // sort after the first marked item, and stopping there would leave it
    // out of reach of every later quick scan too. So the scan reads on
    // through that second, and no further.
    return false;
  }
  modErrorHandling::LogMessage("Completing scan for folder '" + FolderName() + "'; reached " +
                                   (marked ? "a message that's already been processed: '"
                                           : "the messages older than those already processed: '") +
                                   Item->Subject() + "'",
                               false);
  return true;
}

void MonitoredFolder::Activate() {
  auto self = std::dynamic_pointer_cast<IJob>(shared_from_this());
  EndsScanOnError(*this, "Activate", "Interrupted: " + m_ScanDescription, [&] {
    // Killed, or the scan was ended, while this step waited in the queue.
    if (!m_Addin || !m_Scanning) return;
    auto item = NextItem();
    if (!item) {
      modErrorHandling::LogMessage(
          "Completing scan for folder '" + FolderName() + "'; reached end of messages.", false);
      Finish();
      return;
    }
    if (!ScanItem(item)) {
      Finish();
      return;
    }
    // The progress may yield to the platform, whose events can end the scan.
    if (!m_Addin || !m_Scanning) return;
    Required(m_Addin->JobQueue())->Queue(self, 0);
  });
}

bool MonitoredFolder::ScanItem(const std::shared_ptr<ol::Item>& Item) {
  bool goesOn = true;
  bool counted = false;
  // The scan is done with the item once it goes to its job or is kept for
  // the next start. Not before: a kill while the progress shows would leave
  // it with neither.
  auto doneWith = [&] {
    m_Done.Position = m_ScanPosition;
    m_Done.DoneAtPosition = m_ReadAtScanPosition;
    m_Done.FirstLoggedDate =
        m_FirstLoggedDate == kNoDate ? std::nullopt : std::optional<com::Date>(m_FirstLoggedDate);
  };
  // One item that cannot be read or handed over now keeps the scan from no
  // other; it waits for the next start, as a later quick scan would stop
  // short of it.
  auto passOver = [&](const CachedError& e) {
    e.Log();
    // Counted, the walk goes on with the next item rather than start over.
    if (!counted) ++m_ItemsProcessed;
    if (!m_Addin) return;
    KeepForNextStart(*Item);
    doneWith();
  };
  Recovers(kModule, "Activate", passOver, [&] {
    NoteRead(*Item);
    if (m_NotBefore && m_ScanPosition < *m_NotBefore) {
      modErrorHandling::LogMessage("Completing scan for folder '" + FolderName() +
                                       "'; reached the items older than the time it was asked for.",
                                   false);
      goesOn = false;
      return;
    }
    if (m_StopWhenFound && QuickScanStops(Item)) {
      goesOn = false;
      return;
    }
    // Counts every item walked, the ones of a type this folder does not log
    // too: it is the row's progress, and 0 would start the walk over.
    ++m_ItemsProcessed;
    counted = true;
    Required(m_Addin->JobQueue())->TaskListProgress(m_TaskKey, static_cast<float>(m_ItemsProcessed));
    if (!m_Addin || !m_Scanning) return;
    // Noted first: new settings may come while its job starts.
    doneWith();
    // A type the user excluded from this folder is passed over, as a new
    // item of it is.
    if (m_Settings->ItemIsLoggedType(Item)) HandOver(Item);
  });
  return goesOn;
}

void MonitoredFolder::Finish() {
  m_ScanFinished = true;
  Abort();
}

void MonitoredFolder::Abort() {
  auto self = weak_from_this().lock();
  // Taken first: removing the row may yield, and a Kill there clears them.
  const std::string taskKey = std::exchange(m_TaskKey, {});
  const bool wasScanning = std::exchange(m_Scanning, false);
  const std::string key = m_key;
  auto parent = m_myParent.lock();
  auto addin = m_Addin;
  m_ScanPosition = kNoDate;
  m_ReadAtScanPosition.clear();
  m_FirstLoggedDate = kNoDate;
  IgnoreErrors([&] {
    if (!taskKey.empty()) Required(Required(addin)->JobQueue())->TaskListRemove(taskKey);
  });
  // The owner may start a rescan from here: this scan has ended already.
  IgnoreErrors([&] {
    if (wasScanning && !key.empty()) Required(parent)->pDoneScan(key);
  });
}
