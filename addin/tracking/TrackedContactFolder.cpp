#include "addin/tracking/TrackedContactFolder.h"

#include <string_view>
#include <utility>
#include <vector>

#include "addin/core/FailureKind.h"
#include "addin/core/PLHUtils.h"
#include "addin/core/RegSettings.h"
#include "addin/core/SettingsEnums.h"
#include "addin/jobs/JobQueue.h"
#include "addin/tracking/ITrackingHost.h"
#include "addin/tracking/TrackedContacts.h"
#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/mapi/TVLContactItem.h"
#include "host/mapi/TVLMAPITable.h"
#include "host/mapi/TVLMAPIUtils.h"
#include "host/mapi/Tags.h"
#include "host/outlook/Constants.h"
#include "host/outlook/ContactItem.h"
#include "host/outlook/Item.h"
#include "host/outlook/Items.h"
#include "host/outlook/MAPIFolder.h"
#include "host/outlook/NameSpace.h"
#include "host/win/Clock.h"
#include "support/PLHGlobal.h"
#include "support/modErrorHandling.h"
#include "support/modResourceAccess.h"

namespace {

const char kModule[] = "TrackedContactFolder";

// The task-list icon of a cache fill.
constexpr std::int32_t kFillIcon = 127;
// Rows per fill step when the setting holds none that can be used: a chunk
// of 0 rows would read nothing and never finish.
constexpr std::int16_t kDefaultRowChunkSize = 100;
// A cache with more keys than this many per item of its folder is taken for
// stale once its last fill is older than kCacheLifeSeconds.
constexpr std::int32_t kKeysPerItem = 9;
constexpr double kCacheLifeSeconds = 10 * 60;
// A fill that failed while its folder was there is tried again this long
// after, at the next search: a folder that fails for a while is not read
// from its first row at every mail.
constexpr double kFillRetrySeconds = 10 * 60;

// The client's filter for contacts that carry the address in any of their
// three address fields. The address is outside text (a sender's): its quotes
// are doubled, so that it stays one quoted value whatever it holds.
std::string AddressFilter(const std::string& EmailAddress) {
  const std::string value = "\"" + com::ReplaceAll(EmailAddress, "\"", "\"\"") + "\"";
  return "[Email1Address] = " + value + " or [Email2Address] = " + value + " or [Email3Address] = " + value;
}

}  // namespace

ITrackingHost& TrackedContactFolder::AddinHost() const {
  if (!m_Addin) com::Raise(com::errObjectNotSet);
  return *m_Addin;
}

std::shared_ptr<TrackedContactFolder> TrackedContactFolder::Self() {
  return std::dynamic_pointer_cast<TrackedContactFolder>(shared_from_this());
}

// ---------------------------------------------------------------------------
// Creation, associated folders, end

bool TrackedContactFolder::Initialize(std::shared_ptr<ITrackingHost> ParleyholdApp,
                                      std::shared_ptr<::TrackedContacts> Parent, const std::string& key,
                                      std::int32_t RegIndex) {
  auto self = Self();
  std::shared_ptr<RegSettings> settings;
  std::string entryId, storeId;
  Propagates(kModule, "Initialize", [&] {
    m_AddinKillSink = com::Required(ParleyholdApp)->KillEvent().Subscribe([this] { Addin_Kill(); });
    m_Addin = std::move(ParleyholdApp);
    m_myParent = com::Required(std::move(Parent));
    m_key = key;
    settings = com::Required(m_Addin->RegSettings());
    entryId = settings->ContactFolderEntryIDs()->Item(RegIndex);
    storeId = settings->ContactFolderStoreIDs()->Item(RegIndex);
    if (entryId.empty() || storeId.empty())
      com::Raise(com::errInvalidCall, kModule, "EntryID or StoreID parameter is blank");
  });

  m_SettingsEntryID = entryId;
  m_SettingsStoreID = storeId;
  bool working = false;
  auto failed = [&](const CachedError& e) { m_FailedForGood = FailureSaysGone(e.Number()); };
  LogsAndRecovers(kModule, "Initialize", failed, [&] {
    m_MyFolder = com::Required(AddinHost().Namespace())->GetFolderFromID(entryId, storeId);
    m_myName = m_MyFolder->Name();
    SetAssocFolders(RegIndex);
    pInitializeMAPITable();
    m_myParent->AddFolderset(self, m_key);
    if (settings->CacheContactFolders()) {
      m_AddressCache.emplace();
      RefreshCacheOrAskTheFolder("Initialize");
    }
    working = !Killed();
  });
  if (!working) Kill();
  return working;
}

void TrackedContactFolder::SetAssocFolders(std::int32_t RegIndex) {
  Propagates(kModule, "SetAssocFolders", [&] {
    m_EmailFolder = m_JournalFolder = m_SharedCalendar = m_SharedJournal = m_SharedTaskList = nullptr;
    auto settings = com::Required(AddinHost().RegSettings());
    auto ns = com::Required(AddinHost().Namespace());
    auto& utils = *com::Required(AddinHost().Utils());
    auto& session = *com::Required(AddinHost().RDOSession());
    // A folder the user deleted is no folder to file into.
    auto open = [&](const RegSettings::StringList& EntryIDs,
                    const RegSettings::StringList& StoreIDs) -> std::shared_ptr<ol::MAPIFolder> {
      const std::string& entryId = EntryIDs.Item(RegIndex);
      const std::string& storeId = StoreIDs.Item(RegIndex);
      if (entryId.empty() || storeId.empty()) return nullptr;
      auto folder = ns->GetFolderFromID(entryId, storeId);
      utils.RefuseDeletedFolder(session, folder);
      return folder;
    };
    m_EmailFolder = open(*settings->EmailFolderEntryIDs(), *settings->EmailFolderStoreIDs());
    m_JournalFolder = open(*settings->JournalFolderEntryIDs(), *settings->JournalFolderStoreIDs());
    m_SharedCalendar = open(*settings->SharedCalendarEntryIDs(), *settings->SharedCalendarStoreIDs());
    m_SharedJournal = open(*settings->SharedJournalEntryIDs(), *settings->SharedJournalStoreIDs());
    m_SharedTaskList = open(*settings->SharedTaskListEntryIDs(), *settings->SharedTaskListStoreIDs());
    m_FLAGS = settings->FoldersetFlags()->Item(RegIndex);
  });
}

void TrackedContactFolder::Kill() {
  // Telling the owner may drop its last reference to this object.
  auto self = Self();
  if (!m_TaskKey.empty()) {
    IgnoreErrors([&] { com::Required(AddinHost().JobQueue())->TaskListRemove(m_TaskKey); });
    m_TaskKey.clear();
  }
  if (!m_Addin) return;
  IgnoreErrors([&] { UnhookItemEvents(); });
  m_AddinKillSink.Reset();
  m_Addin.reset();
  auto parent = std::move(m_myParent);
  if (parent) {
    IgnoreErrors([&] { parent->FolderKilled(m_key); });
    // A folderset that failed to start was never added to its parent.
    IgnoreErrors("TrackedContactFolder.Kill", [&] { parent->RemoveFolderset(m_key); });
  }
  m_key.clear();
  m_MyFolder.reset();
  m_EmailFolder = m_JournalFolder = m_SharedCalendar = m_SharedJournal = m_SharedTaskList = nullptr;
  m_AddressCache.reset();
  m_FillingCache.reset();
  m_UnreadContacts.clear();
  m_ContactTable.reset();
}

void TrackedContactFolder::Addin_Kill() {
  Kill();
}

void TrackedContactFolder::pConnectionDied(const std::string& Reason) {
  if (Killed()) return;
  auto self = Self();
  IgnoreErrors([&] {
    modErrorHandling::LogWarning("Connection to folder " + m_myName + " died for reason:\r\n" + Reason);
  });
  IgnoreErrors([&] {
    com::Required(AddinHost().Utils())
        ->OptionalMsgBox(HideMsg_ContactFolderConnectionFailed,
                         modResourceAccess::GetResString(1100) + "\r\n\r\n" + m_myName,
                         modResourceAccess::GetResString(2));
  });
  // The searches running now will miss this folder's contacts: they are
  // marked incomplete.
  IgnoreErrors([&] { com::Required(m_myParent)->FolderLost(false); });
  Kill();
}

// Whether the folder itself has gone, as a look at it tells: a table that
// gives no rows does not say why.
bool TrackedContactFolder::FolderHasGone() {
  bool gone = false;
  auto answer = [&](const CachedError& e) { gone = FailureSaysGone(e.Number()); };
  Recovers(kModule, "FolderHasGone", answer, [&] { com::Required(m_MyFolder)->Items()->Count(); });
  return gone;
}

// A fill that fails while its folder is there (the network, the server)
// costs the cache and nothing else: the folderset asks its folder, as
// without a cache, until a later fill succeeds, and the searches that
// waited for it go on that way. Only a folder that has gone is given up.
// Never raises.
void TrackedContactFolder::FillFailed(const std::string& Reason, std::int32_t Number) {
  if (Killed()) return;
  auto self = Self();
  if (FailureSaysGone(Number) || FolderHasGone()) {
    pConnectionDied(Reason);
    return;
  }
  IgnoreErrors([&] {
    modErrorHandling::LogWarning("Cache for folder '" + m_myName + "' could not be filled, for reason:\r\n" +
                                 Reason + "\r\nThe folder is searched until a later fill succeeds.");
  });
  const bool wasReady = Ready();
  IgnoreErrors([&] { EndFill(); });
  DropCache();
  m_RetryFill = true;
  m_FillFailedAt = win::Now();
  // Searches that no one tells of this folderset would wait for ever:
  // rather, it is given up, which completes them.
  if (!wasReady && !IgnoreErrors([&] { m_myParent->FolderReady(m_key); })) pConnectionDied(Reason);
}

// Starts a fill for a caller that keeps the folderset whatever becomes of
// the fill: one that cannot start is given up as a failed fill step is.
void TrackedContactFolder::RefreshCacheOrAskTheFolder(const char* ProcName) {
  std::int32_t failure = 0;
  bool started = false;
  auto failed = [&](const CachedError& e) { failure = e.Number(); };
  LogsAndRecovers(kModule, ProcName, failed, [&] {
    RefreshCache();
    started = true;
  });
  if (!started) FillFailed(std::string("Error in ") + ProcName, failure);
}

void TrackedContactFolder::RetryFill() {
  if (!m_RetryFill || Killed() || win::Now() < m_FillFailedAt.AddSeconds(kFillRetrySeconds)) return;
  auto self = Self();
  m_RetryFill = false;
  std::int32_t failure = 0;
  bool started = false;
  auto failed = [&](const CachedError& e) { failure = e.Number(); };
  LogsAndRecovers(kModule, "RetryFill", failed, [&] {
    // Lookups go on asking the folder until the new cache is complete.
    if (!m_AddressCache && !m_FillingCache) BeginFill();
    started = true;
  });
  if (!started) FillFailed("Error in RetryFill", failure);
}

void TrackedContactFolder::UpdateSettingsFromReg() {
  auto self = Self();
  bool applied = false;
  std::int32_t failure = 0;
  auto failed = [&](const CachedError& e) { failure = e.Number(); };
  LogsAndRecovers(kModule, "UpdateSettingsFromReg", failed, [&] {
    auto settings = com::Required(AddinHost().RegSettings());
    if (!settings->CacheContactFolders()) {
      // A first fill that stops here must not leave searches waiting for a
      // folderset that is now uncached, nor its row in the task list.
      const bool wasReady = Ready();
      DropCache();
      EndFill();
      if (!wasReady) m_myParent->FolderReady(m_key);
      // Searched as it became ready, its folder may have been lost.
      if (Killed()) return;
    } else if (!m_AddressCache) {
      m_AddressCache.emplace();
      RefreshCacheOrAskTheFolder("UpdateSettingsFromReg");
      if (Killed()) return;
    } else if (m_FillingCache || FollowsFolder()) {
      // A running fill follows the folder until it ends, and then as the
      // setting says.
      HookItemEvents();
    } else {
      UnhookItemEvents();
    }
    const com::Variant index =
        settings->utilFindFoldersetIndex(EntryID(), StoreID(), AddinHost().MAPIUtils());
    SetAssocFolders(index.AsLong());
    applied = true;
  });
  if (applied || Killed()) return;
  if (FailureSaysGone(failure) || FolderHasGone()) {
    pConnectionDied("Error in UpdateSettingsFromReg");
    return;
  }
  // The folderset is half-way between the old settings and the new: it
  // stops, its owner starts it again from the new ones before the next
  // search, and meanwhile the searches say they are incomplete.
  IgnoreErrors([&] {
    modErrorHandling::LogWarning("The folderset of folder " + m_myName +
                                 " stopped: the new settings could not be applied.  It is started again at "
                                 "the next search.");
  });
  IgnoreErrors(
      [&] { com::Required(m_myParent)->FoldersetDown(m_SettingsEntryID, m_SettingsStoreID, m_myName); });
  IgnoreErrors([&] { com::Required(m_myParent)->FolderLost(true); });
  Kill();
}

// ---------------------------------------------------------------------------
// Properties

std::string TrackedContactFolder::EntryID() const {
  return com::Required(m_MyFolder)->EntryID();
}

std::string TrackedContactFolder::StoreID() const {
  return com::Required(m_MyFolder)->StoreID();
}

std::string TrackedContactFolder::Name() {
  // A folder that cannot be read keeps the name it had.
  auto lastKnown = [&](const CachedError& e) {
    IgnoreErrors([&] {
      modErrorHandling::LogWarning(
          "Error " + std::to_string(e.Number()) +
          " while accessing Name property of TrackedContactFolder.MyFolder for folder \"" + m_myName +
          "\": " + e.Description());
    });
    return m_myName;
  };
  return Recovers(kModule, "Name", lastKnown, [&] { return com::Required(m_MyFolder)->Name(); });
}

std::int32_t TrackedContactFolder::CacheCount() const {
  return m_AddressCache ? static_cast<std::int32_t>(m_AddressCache->size()) : 0;
}

com::Variant TrackedContactFolder::Invoke(std::string_view name, com::Args& args) {
  if (com::IEquals(name, "Name")) {
    com::ExpectArgs(args, 0);
    return Name();
  }
  if (com::IEquals(name, "Cached")) {
    com::ExpectArgs(args, 0);
    return Cached();
  }
  if (com::IEquals(name, "CacheCount")) {
    com::ExpectArgs(args, 0);
    return CacheCount();
  }
  return com::Object::Invoke(name, args);
}

std::int32_t TrackedContactFolder::CacheLeftToFill() {
  auto self = Self();
  std::int32_t left = 0;
  auto fillFailed = [&] { FillFailed("Error in CacheLeftToFill", com::CurrentError().Number()); };
  PassesOnAfter(fillFailed, [&] {
    LogsAndPropagates(kModule, "CacheLeftToFill", [&] {
      if (m_ContactTable && m_AddressCache && !Ready()) left = m_ContactTable->RowCount() - m_RowsRead;
    });
  });
  return left;
}

// ---------------------------------------------------------------------------
// Looking contacts up

std::shared_ptr<TrackedContactFolder::Contacts> TrackedContactFolder::GetContactItems(
    const std::string& EmailAddress) {
  return Propagates(kModule, "GetContactItems", [&] {
    return m_AddressCache ? CachedContacts(EmailAddress) : FindContacts(EmailAddress);
  });
}

std::shared_ptr<TrackedContactFolder::Contacts> TrackedContactFolder::FindContacts(
    const std::string& EmailAddress) {
  auto found = std::make_shared<Contacts>();
  // An empty value would match every contact with an empty address field.
  if (EmailAddress.empty()) return found;
  const bool unique = com::Required(AddinHost().RegSettings())->UniqueEmailAddresses();
  auto& owner = *com::Required(m_myParent);
  std::vector<std::shared_ptr<ol::Item>> hits;
  // A folder that has gone is lost, as one whose cache cannot be filled:
  // the searches go on with the other foldersets. Any other failure (the
  // network, the server) may pass: it costs the search that met it, which
  // the error makes incomplete, and the next search asks the folder again.
  auto lostIfGone = [&] {
    if (FailureSaysGone(com::CurrentError().Number()) && FolderHasGone())
      pConnectionDied("Error in GetContactItems");
  };
  // The user refused the client's prompt for access to addresses: nobody is
  // found, and the folder is not lost.
  auto refused = [&](const CachedError&) { hits.clear(); };
  PassesOnAfter(lostIfGone, [&] {
    RecoversFrom({ol::errAddressAccessRefused}, kModule, "FindContacts", refused, [&] {
      auto items = com::Required(m_MyFolder)->Items();
      for (auto hit = items->Find(AddressFilter(EmailAddress)); hit;
           hit = unique ? nullptr : items->FindNext())
        hits.push_back(std::move(hit));
    });
  });
  for (const auto& hit : hits) {
    auto contact = std::dynamic_pointer_cast<ol::ContactItem>(hit);
    if (contact && owner.ShouldTrack(*contact)) found->Add(contact);
  }
  return found;
}

std::shared_ptr<TrackedContactFolder::Contacts> TrackedContactFolder::CachedContacts(
    const std::string& EmailAddress) {
  if (!Ready()) return nullptr;
  if (!m_UnreadContacts.empty()) ReadContactsAgain();
  std::string entryId;
  IgnoreErrors([&] {
    auto it = m_AddressCache->find(com::UCase(EmailAddress));
    if (it != m_AddressCache->end()) entryId = it->second;
  });
  if (entryId.empty()) {
    // A contact that could not be read may carry it: the folder tells.
    if (!m_UnreadContacts.empty()) return FindContacts(EmailAddress);
    return std::make_shared<Contacts>();
  }
  auto& addin = AddinHost();
  std::shared_ptr<ol::ContactItem> contact;
  // Only a contact that has gone may be taken for one that is not there;
  // one that cannot be opened now may be the one the mail concerns.
  auto gone = [](const CachedError&) {};
  // A contact that cannot be opened because its folder has gone: the
  // folder is lost, as one that cannot be searched.
  auto lostIfGone = [&] {
    if (FolderHasGone()) pConnectionDied("Error in GetContactItems");
  };
  PassesOnAfter(lostIfGone, [&] {
    RecoversFrom({mapi::errNotFound}, kModule, "CachedContacts", gone, [&] {
      contact =
          std::dynamic_pointer_cast<ol::ContactItem>(addin.Namespace()->GetItemFromID(entryId, StoreID()));
    });
  });
  // Deleted to Deleted Items, it may open still, but it is no longer here.
  if (contact &&
      !com::Required(addin.MAPIUtils())->CompareIDs(com::Required(contact->Parent())->EntryID(), EntryID()))
    contact.reset();
  // The contact the entry names has gone: another contact of the folder may
  // carry the address as well, and the folder itself tells.
  if (!contact) return FindContacts(EmailAddress);
  // A contact that still exists is the address's until the next fill, even
  // when it no longer carries it: mail from an old address still reaches it.
  auto found = std::make_shared<Contacts>();
  if (com::Required(m_myParent)->ShouldTrack(*contact)) found->Add(contact);
  return found;
}

// ---------------------------------------------------------------------------
// The address cache

void TrackedContactFolder::pInitializeMAPITable() {
  Propagates(kModule, "pInitializeMAPITable", [&] {
    if (m_TableBuilt) return;
    auto items = com::Required(m_MyFolder)->Items();
    if (items->Count() < 1) return;
    std::vector<std::int32_t> columns;
    std::shared_ptr<ol::Item> first;
    auto sayWhich = [&] {
      if (!first) {
        modErrorHandling::LogWarning("Could not get reference to item 1 in TrackedContactFolder '" +
                                     m_myName + "'");
      } else {
        std::string fullName;
        IgnoreErrors(
            [&] { fullName = com::Required(std::dynamic_pointer_cast<ol::ContactItem>(first))->FullName(); });
        modErrorHandling::LogWarning("Could not read PR_EMAIL1 from item 1 '" + fullName +
                                     "' in TrackedContactFolder '" + m_myName + "'");
      }
    };
    PassesOnAfter(sayWhich, [&] {
      auto contact = PLHGlobal::CreateRedemptionObjectAs<mapi::TVLContactItem>(PLHGlobal::TVLContactItem);
      first = items->Item(1);
      contact->SetItem(first);
      for (std::int32_t lid : {mapi::kLidEmail1, mapi::kLidEmail2, mapi::kLidEmail3})
        columns.push_back(contact->GetIDsFromNames(mapi::PSETID_Address, lid) | mapi::PT_STRING8);
    });
    columns.push_back(mapi::PR_ENTRYID);
    auto table = PLHGlobal::CreateRedemptionObjectAs<mapi::TVLMAPITable>(PLHGlobal::TVLMAPITable);
    table->SetItems(items);
    table->SetColumns(std::move(columns));
    m_ContactTable = std::move(table);
    m_TableBuilt = true;
  });
}

void TrackedContactFolder::RefreshCache() {
  Propagates(kModule, "RefreshCache", [&] {
    if (m_AddressCache) BeginFill();
  });
}

void TrackedContactFolder::BeginFill() {
  if (AddinHost().Quitting()) return;
  // A folder that was empty until now gets its table on its first fill.
  pInitializeMAPITable();
  StartReading();
  if (!m_ContactTable || m_MyFolder->Items()->Count() < 1) {
    // Nothing to read: an empty folder's cache is complete at once.
    FillFinished();
    return;
  }
  auto queue = com::Required(AddinHost().JobQueue());
  EndFill();
  m_TaskKey =
      queue->TaskListAdd(JobDescription(), kFillIcon, static_cast<float>(m_ContactTable->RowCount()), true);
  modErrorHandling::LogMessage("Cache for folder '" + Name() + "' beginning refresh process.", false);
  // What changes while the rows are read is followed whatever the
  // setting: the finished cache must hold what the folder holds.
  HookItemEvents();
  QueueFill();
}

void TrackedContactFolder::Activate() {
  auto self = Self();
  m_FillQueued = false;
  bool stepped = false;
  std::int32_t failure = 0;
  auto failed = [&](const CachedError& e) { failure = e.Number(); };
  LogsAndRecovers(kModule, "IJob_Activate", failed, [&] {
    ReadChunk();
    stepped = true;
  });
  if (!stepped) FillFailed("Error in IJob_Activate", failure);
}

void TrackedContactFolder::StartReading() {
  m_FillingCache.emplace();
  ReadFromTheFirstRow();
}

void TrackedContactFolder::ReadFromTheFirstRow() {
  m_RowsRead = 0;
  m_RereadFolder = false;
  if (m_ContactTable) m_ContactTable->GoToFirst();
}

void TrackedContactFolder::ReadChunk() {
  // No fill: caching was switched off, or the fill ended, while this step
  // waited in the queue.
  if (!m_FillingCache) return;
  auto& addin = AddinHost();
  auto settings = com::Required(addin.RegSettings());
  auto queue = com::Required(addin.JobQueue());
  if (addin.Quitting() && (settings->StopFillingCachesOnExit() || queue->OnlySupportTasks())) {
    modErrorHandling::LogMessage(
        "Cache for folder '" + Name() + "' switched to uncached mode for Outlook exit.", false);
    DropCache();
    EndFill();
    m_myParent->FolderReady(m_key);
    return;
  }
  if (m_RereadFolder) {
    modErrorHandling::LogMessage(
        "Cache for folder '" + Name() + "' reading the folder again: a contact left it during the fill.",
        false);
    // What the fill learned so far stays, from the rows as from the
    // folder's changes: a contact that has left takes nothing out of a
    // cache, and one changed after its row was read keeps its old address
    // until the next fill, as it would without the second reading.
    ReadFromTheFirstRow();
  }
  if (m_RowsRead >= com::Required(m_ContactTable)->RowCount()) {
    FillFinished();
    return;
  }
  const std::int16_t chunk =
      settings->GetRowChunkSize() > 0 ? settings->GetRowChunkSize() : kDefaultRowChunkSize;
  auto rows = m_ContactTable->GetRows(chunk);
  if (Killed()) return;
  if (!rows) {
    FillFailed("Failed to retrieve rows while filling cache", 0);
    return;
  }
  m_RowsRead += static_cast<std::int32_t>(rows->size());
  auto utils = com::Required(addin.MAPIUtils());
  for (const auto& row : *rows) {
    if (row.size() < 4) continue;
    const mapi::PropValue& entryId = row[3];
    if (entryId.IsEmpty() || entryId.IsError()) continue;
    auto address = [&](std::size_t column) {
      const mapi::PropValue& v = row[column];
      return v.IsEmpty() || v.IsError() ? std::string() : v.AsString();
    };
    AddAddresses(*m_FillingCache, address(0), address(1), address(2), utils->HexFromBinary(entryId));
  }
  queue->TaskListProgress(m_TaskKey, static_cast<float>(m_RowsRead));
  // The progress refresh may let the client run events: the folderset may
  // have been killed or its cache dropped meanwhile.
  if (Killed() || !m_FillingCache) return;
  QueueFill();
}

void TrackedContactFolder::FillFinished() {
  modErrorHandling::LogMessage("Cache for folder '" + Name() + "' finished refresh process.", false);
  EndFill();
  m_AddressCache = std::exchange(m_FillingCache, std::nullopt);
  if (FollowsFolder())
    HookItemEvents();
  else
    UnhookItemEvents();
  m_CacheComplete = true;
  m_LastFillTime = win::Now();
  m_myParent->FolderReady(m_key);
}

void TrackedContactFolder::Abort() {
  auto self = Self();
  m_FillQueued = false;
  bool ended = false;
  Logs(kModule, "IJob_Abort", [&] {
    AbortFill();
    ended = true;
  });
  // Half-way, searches may wait for a folderset that nobody will tell them
  // of again (a lookup in the hand-over failed, say): as after a fill step's
  // failure, the folder is given up, which completes them.
  if (!ended) pConnectionDied("Error in IJob_Abort");
}

void TrackedContactFolder::AbortFill() {
  if (Killed()) return;
  EndFill();
  if (AddinHost().Quitting()) {
    Kill();
    return;
  }
  // A fill whose cache was dropped meanwhile has told its owner already; a
  // fill of a folderset that asks its folder meanwhile leaves it so.
  if (!m_AddressCache) {
    DropCache();
    return;
  }
  modErrorHandling::LogMessage(
      "Cache for folder '" + Name() + "' switched to uncached mode due to job abort.", false);
  DropCache();
  m_myParent->FolderReady(m_key);
}

std::string TrackedContactFolder::JobDescription() {
  return "Fill cache for '" + m_myName + "'";
}

void TrackedContactFolder::EndFill() {
  if (m_TaskKey.empty()) return;
  com::Required(AddinHost().JobQueue())->TaskListRemove(std::exchange(m_TaskKey, std::string()));
}

void TrackedContactFolder::QueueFill() {
  if (m_FillQueued) return;
  m_FillQueued = true;
  PassesOnAfter([&] { m_FillQueued = false; }, [&] { com::Required(AddinHost().JobQueue())->Queue(Self()); });
}

void TrackedContactFolder::DropCache() {
  UnhookItemEvents();
  m_AddressCache.reset();
  m_FillingCache.reset();
  m_RetryFill = false;
  m_UnreadContacts.clear();
  // Caching switched on again starts with a first fill, not ready until done.
  m_CacheComplete = false;
}

bool TrackedContactFolder::FollowsFolder() {
  // A folder that was empty at its fill has no table yet: only its item
  // events can tell the cache of the contacts that arrive later.
  return !m_TableBuilt || com::Required(AddinHost().RegSettings())->KeepCacheSynched();
}

// A contact the folder's events bring goes into the cache lookups answer
// from and, while a fill runs, into what the fill has read, which may hold
// the contact's row as it was before.
void TrackedContactFolder::pAddAddressesToCache(const std::string& Email1, const std::string& Email2,
                                                const std::string& Email3, const std::string& EntryID) {
  for (auto* cache : {&m_AddressCache, &m_FillingCache})
    if (*cache) AddAddresses(**cache, Email1, Email2, Email3, EntryID);
}

void TrackedContactFolder::AddAddresses(AddressMap& Cache, const std::string& Email1,
                                        const std::string& Email2, const std::string& Email3,
                                        const std::string& EntryID) {
  for (const std::string* address : {&Email1, &Email2, &Email3}) {
    if (address->empty()) continue;
    IgnoreErrors([&] { Cache.insert_or_assign(com::UCase(*address), EntryID); });
  }
}

void TrackedContactFolder::pAddContactToCache(const mapi::TVLContactItem& Contact) {
  Propagates(kModule, "pAddContactToCache", [&] {
    pAddAddressesToCache(Contact.Email1Address(), Contact.Email2Address(), Contact.Email3Address(),
                         Contact.EntryID());
  });
}

bool TrackedContactFolder::pCacheExpired() {
  return Propagates(kModule, "pCacheExpired", [&] {
    if (!m_AddressCache) return false;
    if (CacheCount() <= kKeysPerItem * FolderItemCount()) return false;
    return win::Now() > m_LastFillTime.AddSeconds(kCacheLifeSeconds);
  });
}

// The folder's item count, asked on every event the cache follows: the
// cache's own table gives it, or, for a folder that was empty at its fill,
// the items it follows. A new item collection per event would cost as much
// as the folder is large.
std::int32_t TrackedContactFolder::FolderItemCount() {
  if (m_ContactTable) return m_ContactTable->RowCount();
  if (m_Items_EventsOnly) return m_Items_EventsOnly->Count();
  return com::Required(m_MyFolder)->Items()->Count();
}

void TrackedContactFolder::HookItemEvents() {
  if (m_Items_EventsOnly) return;
  auto items = com::Required(m_MyFolder)->Items();
  m_ItemAddSink = items->ItemAdd.Subscribe(
      [this](const std::shared_ptr<ol::Item>& Item) { Items_EventsOnly_ItemAdd(Item); });
  m_ItemChangeSink = items->ItemChange.Subscribe(
      [this](const std::shared_ptr<ol::Item>& Item) { Items_EventsOnly_ItemChange(Item); });
  m_ItemRemoveSink = items->ItemRemove.Subscribe([this] { Items_EventsOnly_ItemRemove(); });
  m_Items_EventsOnly = std::move(items);
}

void TrackedContactFolder::UnhookItemEvents() {
  m_ItemAddSink.Reset();
  m_ItemChangeSink.Reset();
  m_ItemRemoveSink.Reset();
  m_Items_EventsOnly.reset();
}

void TrackedContactFolder::Items_EventsOnly_ItemAdd(const std::shared_ptr<ol::Item>& Item) {
  FollowItem("Items_EventsOnly_ItemAdd", Item);
}

void TrackedContactFolder::Items_EventsOnly_ItemChange(const std::shared_ptr<ol::Item>& Item) {
  FollowItem("Items_EventsOnly_ItemChange", Item);
}

void TrackedContactFolder::FollowItem(const char* ProcName, const std::shared_ptr<ol::Item>& Item) {
  auto self = Self();
  const bool isContact = std::dynamic_pointer_cast<ol::ContactItem>(Item) != nullptr;
  // A contact that cannot be read now may carry the address of the next
  // mail: it is read again before each lookup until it can be.
  auto unread = [&] {
    if (isContact) m_UnreadContacts.push_back(Item);
  };
  Logs(kModule, ProcName, [&] {
    PassesOnAfter(unread, [&] {
      if (!m_FillingCache && pCacheExpired()) {
        RefreshCacheOrAskTheFolder(ProcName);
        return;
      }
      if (isContact) AddContact(Item);
    });
  });
}

void TrackedContactFolder::AddContact(const std::shared_ptr<ol::Item>& Item) {
  auto contact = PLHGlobal::CreateRedemptionObjectAs<mapi::TVLContactItem>(PLHGlobal::TVLContactItem);
  contact->SetItem(Item);
  pAddContactToCache(*contact);
}

// What fails again stays for the next lookup; a contact that has gone
// carries no address any more.
void TrackedContactFolder::ReadContactsAgain() {
  std::vector<std::shared_ptr<ol::Item>> still;
  for (const auto& item : std::exchange(m_UnreadContacts, {})) {
    auto keep = [&](const CachedError& e) {
      if (!FailureSaysGone(e.Number())) still.push_back(item);
    };
    Recovers(kModule, "ReadContactsAgain", keep, [&] { AddContact(item); });
  }
  // A lookup's reads may let the client run events that bring more.
  still.insert(still.end(), m_UnreadContacts.begin(), m_UnreadContacts.end());
  m_UnreadContacts = std::move(still);
}

void TrackedContactFolder::Items_EventsOnly_ItemRemove() {
  auto self = Self();
  Logs(kModule, "Items_EventsOnly_ItemRemove", [&] {
    if (m_FillingCache)
      m_RereadFolder = true;
    else if (pCacheExpired())
      RefreshCache();
  });
}
