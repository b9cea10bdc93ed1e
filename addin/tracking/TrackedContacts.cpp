/*
 * Keeps one tracked contact folder for each folderset of the settings, held by key in
 * m_pTrackedFoldersets, and rebuilds that set whenever the settings change. A folderset that fails
 * to start for a reason that may pass has its contact folder's identifiers kept in
 * m_FoldersetsDown; each is started again before the next search, and each outage is told to the
 * user once. Searches are created by Search. FolderReady hands each ready folderset to every
 * running search, and the searches complete once all foldersets are ready. FolderKilled completes
 * them when only the dying folderset was still not ready. At shut-down, CheckLingeringRefs kills
 * whatever is still listed.
 */
#include "addin/tracking/TrackedContacts.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "addin/core/PLHUtils.h"
#include "addin/core/RegSettings.h"
#include "addin/core/SettingsEnums.h"
#include "addin/tracking/ContactSearch.h"
#include "addin/tracking/ITrackingHost.h"
#include "addin/tracking/TrackedContactFolder.h"
#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/mapi/TVLMAPIUtils.h"
#include "host/outlook/Constants.h"
#include "host/outlook/ContactItem.h"
#include "host/outlook/MAPIFolder.h"
#include "support/modErrorHandling.h"
#include "support/modResourceAccess.h"

namespace {

const char kModule[] = "TrackedContacts";

// Heads the outage box; kFoldersetByPlaceResId names a folderset by its settings position j when
// no folder name can be read.
constexpr std::int32_t kOutageResId = 1102;
constexpr std::int32_t kFoldersetByPlaceResId = 1103;

// The category names of a list, trimmed and in upper case. The client
// writes a contact's categories with the list separator of the user's
// regional settings, which is a comma or a semicolon; names never hold
// either. Blank names name no category.
std::vector<std::string> CategoryNames(const std::string& List) {
  std::vector<std::string> names;
  std::size_t start = 0;
  // The <= visits the empty piece after a trailing separator, so an empty List runs once and gives
  // no names. Example: "Work; Clients,," gives WORK (0..4), CLIENTS (5..13), then empty pieces at
  // 14 and 15, which are skipped.
  while (start <= List.size()) {
    std::size_t end = List.find_first_of(",;", start);
    if (end == std::string::npos) end = List.size();
    std::string name = com::UCase(com::Trim(std::string_view(List).substr(start, end - start)));
    if (!name.empty()) names.push_back(std::move(name));
    start = end + 1;
  }
  return names;
}

}  // namespace

ITrackingHost& TrackedContacts::AddinHost() const {
  // m_Addin is null before Initialize and after Kill, so every settings or utility access then
  // raises.
  if (!m_Addin) com::Raise(com::errObjectNotSet);
  return *m_Addin;
}

void TrackedContacts::Initialize(std::shared_ptr<ITrackingHost> AddinApp) {
  // PropagatesAfter runs Kill when the body fails and then passes the error on.
  auto kill = [this] { Kill(); };
  PropagatesAfter(kModule, "Initialize", kill, [&] {
    m_Addin = com::Required(std::move(AddinApp));
    m_RegSettingsChangedSink = m_Addin->RegSettingsChangedEvent().Subscribe(
        [this](const std::shared_ptr<RegSettings>& OldSettings) { Addin_RegSettingsChanged(OldSettings); });
    m_pTrackedFoldersets.Clear();
    m_pSearches.Clear();
    // Makes this object answer the lingering check at shut-down.
    com::Required(m_Addin->Utils())->SetCheckLinger(shared_from_this());
    // The first build goes through the same path as a settings change; the old settings are not
    // used.
    Addin_RegSettingsChanged(nullptr);
  });
}

void TrackedContacts::Kill() {
  // Unsubscribing first means no settings change arrives once the host is dropped.
  IgnoreErrors([&] { m_RegSettingsChangedSink.Reset(); });
  IgnoreErrors([&] { m_Addin.reset(); });
}

// ---------------------------------------------------------------------------
// Building the foldersets

bool TrackedContacts::MatchesIndex(TrackedContactFolder& Folderset, std::int32_t j) {
  return MatchesIndex(Folderset.EntryID(), Folderset.StoreID(), j);
}

bool TrackedContacts::MatchesIndex(const std::string& EntryID, const std::string& StoreID, std::int32_t j) {
  auto settings = com::Required(AddinHost().RegSettings());
  return SameFolderIDs(EntryID, StoreID, settings->ContactFolderEntryIDs()->Item(j),
                       settings->ContactFolderStoreIDs()->Item(j));
}

bool TrackedContacts::SameFolderIDs(const std::string& EntryID1, const std::string& StoreID1,
                                    const std::string& EntryID2, const std::string& StoreID2) {
  auto utils = com::Required(AddinHost().MAPIUtils());
  // Both the entry and the store identifiers must match, as judged by CompareIDs rather than by
  // text.
  return utils->CompareIDs(EntryID1, EntryID2) && utils->CompareIDs(StoreID1, StoreID2);
}

// A folderset that fails to start for a failure that may pass (the
// network, the server) is down until it starts: a folder that has gone
// fails it for good, which the user is told of once.
TrackedContacts::Start TrackedContacts::StartFolderset(std::int32_t j) {
  auto settings = com::Required(AddinHost().RegSettings());
  // Read before Initialize, so a start that fails can still be recorded under the settings'
  // identifiers.
  const std::pair<std::string, std::string> ids{settings->ContactFolderEntryIDs()->Item(j),
                                                settings->ContactFolderStoreIDs()->Item(j)};
  auto folderset = std::make_shared<TrackedContactFolder>();
  const std::string key = com::Required(AddinHost().Utils())->GenerateKey();
  const bool started = folderset->Initialize(m_Addin, shared_from_this(), key, j);
  // Only a failure that may pass puts the folderset down; a folder that has gone yields Failed,
  // and that failure is counted for the report instead.
  if (!started && !folderset->FailedForGood()) {
    // Read from the store, which may answer for the name, else by its place.
    std::string name;
    IgnoreErrors([&] { name = com::Required(AddinHost().Utils())->Foldername(ids.first, ids.second); });
    if (name.empty()) name = modResourceAccess::GetResString(kFoldersetByPlaceResId, std::to_string(j));
    FoldersetDown(ids.first, ids.second, name);
    return Start::Down;
  }
  // Once the folderset has started or has failed for good, it leaves both lists, so a later outage
  // of the same folder is told again.
  std::erase(m_FoldersetsDown, ids);
  std::erase(m_OutagesTold, ids);
  return started ? Start::Started : Start::Failed;
}

void TrackedContacts::FoldersetDown(const std::string& EntryID, const std::string& StoreID,
                                    const std::string& Name) {
  std::pair<std::string, std::string> ids{EntryID, StoreID};
  // Listed once, however often it goes down.
  if (std::find(m_FoldersetsDown.begin(), m_FoldersetsDown.end(), ids) == m_FoldersetsDown.end())
    m_FoldersetsDown.push_back(ids);
  // Already told of since the folderset last started: no second box.
  if (std::find(m_OutagesTold.begin(), m_OutagesTold.end(), ids) != m_OutagesTold.end()) return;
  m_OutagesTold.push_back(std::move(ids));
  m_OutagesToTell.push_back(Name);
}

// The items they concern wait for them: nothing is lost, and the user hears
// of an outage once, not once an item.
void TrackedContacts::TellOutages() {
  if (m_OutagesToTell.empty()) return;
  std::string names;
  // std::exchange empties the pending names before the box shows, so a box that fails is not
  // repeated. Example: names A and B give the header, a blank line, then A and B, each on its own
  // line.
  for (const auto& name : std::exchange(m_OutagesToTell, {})) names += "\r\n" + name;
  IgnoreErrors([&] {
    com::Required(AddinHost().Utils())
        ->OptionalMsgBox(HideMsg_ContactFolderConnectionFailed,
                         modResourceAccess::GetResString(kOutageResId) + "\r\n" + names,
                         modResourceAccess::GetResString(2));
  });
}

void TrackedContacts::ReportFailedFoldersets(std::int32_t Failures) {
  // One box for any number of failures; 0 shows nothing.
  if (Failures > 0)
    com::Required(AddinHost().Utils())
        ->OptionalMsgBox(HideMsg_CantConnectToFolders, modResourceAccess::GetResString(1101),
                         modResourceAccess::GetResString(2));
}

// Each folderset down is started again from the settings' place of its
// contact folder; one that has left the settings is forgotten.
void TrackedContacts::RetryFoldersetsDown() {
  // Holds this object alive while the calls below may drop the owner's last reference.
  auto self = shared_from_this();
  Logs(kModule, "RetryFoldersetsDown", [&] {
    std::vector<std::shared_ptr<TrackedContactFolder>> foldersets;
    // The walk runs over a copy, since the calls may change the list.
    for (auto& entry : m_pTrackedFoldersets) foldersets.push_back(entry.item);
    for (auto& f : foldersets) f->RetryFill();
    std::int32_t failures = 0;
    const std::int32_t count = com::Required(AddinHost().RegSettings())->FoldersetCount();
    // The walk runs over a copy because StartFolderset and the erase below both change
    // m_FoldersetsDown.
    for (const auto& ids : std::vector<std::pair<std::string, std::string>>(m_FoldersetsDown)) {
      std::int32_t at = 0;
      // Finds the first settings position holding these identifiers; at stays 0 when no position
      // does.
      for (std::int32_t j = 1; j <= count && at == 0; ++j)
        if (MatchesIndex(ids.first, ids.second, j)) at = j;
      if (at == 0) {
        std::erase(m_FoldersetsDown, ids);
        continue;
      }
      // Down leaves the entry listed, Started removes it, and Failed removes it and counts.
      if (StartFolderset(at) == Start::Failed) ++failures;
    }
    ReportFailedFoldersets(failures);
    TellOutages();
  });
}

void TrackedContacts::Addin_RegSettingsChanged(const std::shared_ptr<RegSettings>& /*OldSettings*/) {
  auto self = shared_from_this();
  LogsAndShows(kModule, "Addin_RegSettingsChanged", [&] {
    // Every folderset of the new settings that is not tracked is started
    // below: those down are started from the new settings.
    m_FoldersetsDown.clear();
    auto settings = com::Required(AddinHost().RegSettings());
    const std::int32_t count = settings->FoldersetCount();
    auto listed = [&](TrackedContactFolder& f) {
      for (std::int32_t j = 1; j <= count; ++j)
        if (MatchesIndex(f, j)) return true;
      return false;
    };

    // i advances only past a folderset that is kept. Example: in A, B, C with B unlisted, B is
    // removed at i=2 and C, now at 2, is looked at next.
    for (std::int32_t i = 1; i <= m_pTrackedFoldersets.Count();) {
      auto f = m_pTrackedFoldersets.Item(i);
      if (listed(*f)) {
        ++i;
        continue;
      }
      // Kill tells the owner, which normally removes the folderset from the list; the test below
      // removes it only when it is still there.
      f->Kill();
      // A folderset that could not leave the list would be looked at for ever.
      if (i <= m_pTrackedFoldersets.Count() && m_pTrackedFoldersets.Item(i) == f)
        m_pTrackedFoldersets.Remove(i);
    }

    std::vector<std::shared_ptr<TrackedContactFolder>> remaining;
    // The walk runs over a copy, as UpdateSettingsFromReg may give folders up and change the list;
    // killed foldersets are skipped.
    for (auto& entry : m_pTrackedFoldersets) remaining.push_back(entry.item);
    for (auto& f : remaining)
      if (!f->Killed()) f->UpdateSettingsFromReg();

    std::int32_t failures = 0;
    // Each settings position whose identifiers no tracked folderset matches is started.
    for (std::int32_t j = 1; j <= count; ++j) {
      bool tracked = false;
      for (std::int32_t i = 1; i <= m_pTrackedFoldersets.Count() && !tracked; ++i)
        tracked = MatchesIndex(*m_pTrackedFoldersets.Item(i), j);
      if (tracked) continue;
      if (StartFolderset(j) == Start::Failed) ++failures;
    }
    ReportFailedFoldersets(failures);
    TellOutages();
  });
}

void TrackedContacts::AddFolderset(std::shared_ptr<TrackedContactFolder> Folderset, const std::string& key) {
  m_pTrackedFoldersets.Add(std::move(Folderset), key);
}

void TrackedContacts::RemoveFolderset(const std::string& key) {
  m_pTrackedFoldersets.Remove(key);
}

// ---------------------------------------------------------------------------
// The set

std::shared_ptr<TrackedContactFolder> TrackedContacts::Folders(std::int32_t Index) const {
  return m_pTrackedFoldersets.Item(Index);
}

std::shared_ptr<TrackedContactFolder> TrackedContacts::Folders(std::string_view key) const {
  return m_pTrackedFoldersets.Item(key);
}

// Ready means uncached, or with its cache complete.
std::int32_t TrackedContacts::ReadyFolderCount() const {
  std::int32_t ready = 0;
  for (const auto& entry : m_pTrackedFoldersets)
    if (entry.item->Ready()) ++ready;
  return ready;
}

std::shared_ptr<TrackedContactFolder> TrackedContacts::FoldersetFor(
    const std::shared_ptr<ol::MAPIFolder>& ContactFolder) {
  return Propagates(kModule, "FoldersetFor", [&]() -> std::shared_ptr<TrackedContactFolder> {
    auto utils = com::Required(AddinHost().Utils());
    for (std::int32_t i = 1; i <= m_pTrackedFoldersets.Count(); ++i) {
      auto f = m_pTrackedFoldersets.Item(i);
      // The first match wins, in list order.
      if (utils->FoldersSame(ContactFolder, f->MyFolder())) return f;
    }
    return nullptr;
  });
}

bool TrackedContacts::IsFolderDown(const std::shared_ptr<ol::MAPIFolder>& ContactFolder) {
  return Propagates(kModule, "IsFolderDown", [&] {
    // Nothing is down, so the folder's identifiers need not be read.
    if (m_FoldersetsDown.empty()) return false;
    // Required raises on a null folder.
    const std::string entryId = com::Required(ContactFolder)->EntryID();
    const std::string storeId = ContactFolder->StoreID();
    for (const auto& ids : m_FoldersetsDown)
      if (SameFolderIDs(entryId, storeId, ids.first, ids.second)) return true;
    return false;
  });
}

bool TrackedContacts::IsTrackedFolder(const std::shared_ptr<ol::MAPIFolder>& fold) {
  return Propagates(kModule, "IsTrackedFolder", [&] { return FoldersetFor(fold) != nullptr; });
}

template <class Pred>
bool TrackedContacts::AnyFolderset(Pred pred) const {
  for (const auto& entry : m_pTrackedFoldersets)
    if (pred(*entry.item)) return true;
  return false;
}

bool TrackedContacts::JournalSharingActive() const {
  return AnyFolderset([](const TrackedContactFolder& f) { return f.SharedJournal() != nullptr; });
}

bool TrackedContacts::CalendarSharingActive() const {
  return AnyFolderset([](const TrackedContactFolder& f) { return f.SharedCalendar() != nullptr; });
}

bool TrackedContacts::TaskSharingActive() const {
  return AnyFolderset([](const TrackedContactFolder& f) { return f.SharedTaskList() != nullptr; });
}

bool TrackedContacts::ShouldTrack(const ol::ContactItem& C) {
  return Propagates(kModule, "ShouldTrack", [&] {
    auto settings = com::Required(AddinHost().RegSettings());
    if (settings->IgnorePrivateContacts()) {
      std::int32_t sensitivity = 0;
      // A sensitivity that cannot be read stays 0, the Outlook value for normal, so the contact
      // passes this test.
      IgnoreErrors([&] { sensitivity = C.Sensitivity(); });
      if (sensitivity == ol::olPersonal || sensitivity == ol::olPrivate || sensitivity == ol::olConfidential)
        return false;
    }
    const std::string& tracked = settings->TrackedContactCategories();
    // No category filter: every contact passes; with one, a contact without categories fails.
    if (tracked.empty()) return true;
    const std::string categories = C.Categories();
    if (categories.empty()) return false;
    const auto wanted = CategoryNames(tracked);
    // Names are compared trimmed and in upper case. Example: the filter "Clients" matches a
    // contact filed under "Work; clients ".
    for (const auto& name : CategoryNames(categories))
      for (const auto& w : wanted)
        if (name == w) return true;
    return false;
  });
}

// ---------------------------------------------------------------------------
// Searches

std::shared_ptr<ContactSearch> TrackedContacts::Search(const EmailList* EmailAddresses) {
  return Propagates(kModule, "Search", [&] {
    // A null list raises errInvalidCall.
    if (!EmailAddresses) com::Raise(com::errInvalidCall, kModule, "No emails to search specified");
    // Done first, so the new search also covers the foldersets and caches that have just started
    // again.
    RetryFoldersetsDown();
    auto search = std::make_shared<ContactSearch>();
    const std::string key = com::Required(AddinHost().Utils())->GenerateKey();
    // Initialize may complete the search before it returns.
    search->Initialize(m_Addin, shared_from_this(), key, *EmailAddresses);
    return search;
  });
}

void TrackedContacts::AddSearch(std::shared_ptr<ContactSearch> Search, const std::string& key) {
  // A failure to list the search is swallowed.
  IgnoreErrors([&] { m_pSearches.Add(std::move(Search), key); });
}

void TrackedContacts::RemoveSearch(const std::string& key) {
  IgnoreErrors([&] { m_pSearches.Remove(key); });
}

void TrackedContacts::FolderReady(const std::string& key) {
  auto self = shared_from_this();
  Propagates(kModule, "FolderReady", [&] {
    // Every running search gets the ready folderset; when the last folderset is ready, the
    // remaining searches complete, not aborted.
    pSearchFolder(m_pTrackedFoldersets.Item(key));
    if (ReadyFolderCount() == FolderCount()) pSearchesComplete(false);
  });
}

void TrackedContacts::FolderKilled(const std::string& key) {
  auto self = shared_from_this();
  Logs(kModule, "FolderKilled", [&] {
    for (std::int32_t i = 1; i <= m_pTrackedFoldersets.Count(); ++i)
      if (!com::IEquals(m_pTrackedFoldersets.KeyAt(i), key) && !m_pTrackedFoldersets.Item(i)->Ready()) return;
    // The dying folderset was never searched: while the add-in goes away,
    // what the searches found may be short of what they were asked.
    pSearchesComplete(m_Addin ? m_Addin->Quitting() : true);
  });
}

void TrackedContacts::FolderLost(bool ForAMoment) {
  // Every listed search is told, whether or not it has completed.
  for (auto& entry : m_pSearches) entry.item->FolderLost(ForAMoment);
}

void TrackedContacts::pSearchFolder(const std::shared_ptr<TrackedContactFolder>& Folderset) {
  // A search that completes leaves the list, and its handlers may start or
  // end others: walk the searches as they were, skipping those done since.
  std::vector<std::shared_ptr<ContactSearch>> searches;
  for (auto& entry : m_pSearches) searches.push_back(entry.item);
  for (auto& s : searches)
    if (!s->Completed()) s->pSearchFolder(Folderset);
}

void TrackedContacts::pSearchesComplete(bool Aborted) {
  while (m_pSearches.Count() > 0) {
    auto search = m_pSearches.Item(1);
    // A completed search leaves here. One told to complete is looked at again on the next pass,
    // and leaves once Completed reports true.
    if (search->Completed())
      m_pSearches.Remove(1);
    else
      search->pComplete(Aborted);
  }
}

// ---------------------------------------------------------------------------
// Shut-down

void TrackedContacts::CheckLingeringRefs() {
  auto self = shared_from_this();
  Logs(kModule, "ICheckLinger_CheckLingeringRefs", [&] {
    while (m_pTrackedFoldersets.Count() > 0) {
      auto f = m_pTrackedFoldersets.Item(1);
      // Read before Kill, while the folder's name can still be asked.
      modErrorHandling::LogWarning("Lingering pTrackedFoldersets object for \"" + f->Name() +
                                   "\" exists in TrackedContacts CheckLinger");
      f->Kill();
      // Kill normally makes the folderset leave the list; a folderset still first is removed here,
      // so the loop moves on.
      if (m_pTrackedFoldersets.Count() > 0 && m_pTrackedFoldersets.Item(1) == f)
        m_pTrackedFoldersets.Remove(1);
    }
    m_pTrackedFoldersets.Clear();
    if (m_pSearches.Count() > 0) {
      modErrorHandling::LogWarning("Lingering pSearches objects exist in TrackedContacts CheckLinger");
      while (m_pSearches.Count() > 0) {
        auto s = m_pSearches.Item(1);
        s->Kill();
        // The same guard applies to searches whose Kill leaves them listed.
        if (m_pSearches.Count() > 0 && m_pSearches.Item(1) == s) m_pSearches.Remove(1);
      }
    }
  });
}
