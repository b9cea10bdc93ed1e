// The add-in's set of foldersets and of running contact searches. It builds
// a tracked contact folder for every folderset of the settings and rebuilds
// the set when the settings change, starts contact searches and drives them
// as foldersets become ready, answers which folderset a contact folder
// belongs to and whether any folderset shares a calendar, journal or task
// list, and holds the contact filter.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "addin/core/ICheckLinger.h"
#include "host/com/Collection.h"
#include "host/com/Event.h"

class ContactSearch;
class ITrackingHost;
class RegSettings;
class TrackedContactFolder;
namespace ol {
class ContactItem;
class MAPIFolder;
}  // namespace ol

class TrackedContacts : public ICheckLinger, public std::enable_shared_from_this<TrackedContacts> {
 public:
  using EmailList = com::Collection<std::string>;

  TrackedContacts() = default;
  TrackedContacts(const TrackedContacts&) = delete;
  TrackedContacts& operator=(const TrackedContacts&) = delete;

  // Registers for the lingering check and builds the foldersets of the live
  // settings. An error reaches the caller after Kill has run.
  void Initialize(std::shared_ptr<ITrackingHost> AddinApp);
  // Lets go of the application object. The foldersets and searches end by
  // their own handlers of its Kill event; the lingering check clears the rest.
  void Kill();

  // By position from 1 or by key; one that is not there raises the
  // collection's error.
  std::shared_ptr<TrackedContactFolder> Folders(std::int32_t Index) const;
  std::shared_ptr<TrackedContactFolder> Folders(std::string_view key) const;
  std::int32_t FolderCount() const { return m_pTrackedFoldersets.Count(); }
  std::int32_t ReadyFolderCount() const;
  // Some folderset of the settings could not start, or stopped, for a
  // failure that may pass: a search cannot ask it until it starts again.
  bool FoldersetsDown() const { return !m_FoldersetsDown.empty(); }
  // Starts the foldersets down again, and tries again the caches whose fill
  // failed, as a search does first. Never raises.
  void RetryFoldersetsDown();
  // Whether this is the contact folder of a folderset down: what its
  // contacts lead to cannot be told until it starts. Errors reach the caller.
  bool IsFolderDown(const std::shared_ptr<ol::MAPIFolder>& ContactFolder);

  // Starts a search of every folderset for the addresses: the search may be
  // complete when this returns, its SearchComplete event raised already, so
  // read Completed before waiting for the event. The foldersets that could
  // not start, or fill their caches, for a failure that may pass are tried
  // again first. No list raises error 5 "No emails to search specified".
  std::shared_ptr<ContactSearch> Search(const EmailList* EmailAddresses);

  // The first folderset whose contact folder is this folder; none when no
  // folderset's is. Errors reach the caller.
  std::shared_ptr<TrackedContactFolder> FoldersetFor(const std::shared_ptr<ol::MAPIFolder>& ContactFolder);
  bool IsTrackedFolder(const std::shared_ptr<ol::MAPIFolder>& fold);
  // Some folderset has a shared journal, calendar, task list.
  bool JournalSharingActive() const;
  bool CalendarSharingActive() const;
  bool TaskSharingActive() const;

  // The contact filter: whether a contact found in a tracked folder takes
  // part in logging (its sensitivity, its categories). Errors reach the caller.
  bool ShouldTrack(const ol::ContactItem& C);

  // ICheckLinger_CheckLingeringRefs: reports and kills the foldersets and
  // searches still listed at shut-down.
  void CheckLingeringRefs() override;

 private:
  friend class TrackedContactFolder;
  friend class ContactSearch;

  // A folderset is dying; it is still listed during the call. Never raises.
  void FolderKilled(const std::string& key);
  // A folderset is lost to a failure: a running search either has not
  // searched it or will not be able to use what it found there, so each is
  // told it is incomplete, and whether the folderset starts again later
  // (ForAMoment). Never raises.
  void FolderLost(bool ForAMoment);
  // A folderset stopped for a failure that may pass: it is started again
  // from its contact folder's identifiers before the next search. The user
  // is told once an outage, naming the folder (Name).
  void FoldersetDown(const std::string& EntryID, const std::string& StoreID, const std::string& Name);
  // Tells the user of the foldersets down that have not been told of, in
  // one box. Never raises.
  void TellOutages();
  // A folderset's cache is complete, or it dropped to uncached mode: the
  // running searches get it, and complete once every folderset is ready,
  // with what they found, also while the add-in quits: nothing is missing.
  void FolderReady(const std::string& key);
  void AddFolderset(std::shared_ptr<TrackedContactFolder> Folderset, const std::string& key);
  void RemoveFolderset(const std::string& key);
  void AddSearch(std::shared_ptr<ContactSearch> Search, const std::string& key);
  void RemoveSearch(const std::string& key);

  ITrackingHost& AddinHost() const;
  void Addin_RegSettingsChanged(const std::shared_ptr<RegSettings>& OldSettings);
  bool MatchesIndex(TrackedContactFolder& Folderset, std::int32_t j);
  bool MatchesIndex(const std::string& EntryID, const std::string& StoreID, std::int32_t j);
  bool SameFolderIDs(const std::string& EntryID1, const std::string& StoreID1, const std::string& EntryID2,
                     const std::string& StoreID2);
  enum class Start { Started, Down, Failed };
  Start StartFolderset(std::int32_t j);
  void ReportFailedFoldersets(std::int32_t Failures);
  void pSearchFolder(const std::shared_ptr<TrackedContactFolder>& Folderset);
  void pSearchesComplete(bool Aborted);
  template <class Pred>
  bool AnyFolderset(Pred pred) const;

  std::shared_ptr<ITrackingHost> m_Addin;
  com::Subscription m_RegSettingsChangedSink;
  com::Collection<std::shared_ptr<TrackedContactFolder>> m_pTrackedFoldersets;
  com::Collection<std::shared_ptr<ContactSearch>> m_pSearches;
  // The contact folders' identifiers (entry, store) of the foldersets down,
  // and of those the user has been told of since they last started.
  std::vector<std::pair<std::string, std::string>> m_FoldersetsDown;
  std::vector<std::pair<std::string, std::string>> m_OutagesTold;
  std::vector<std::string> m_OutagesToTell;
};
