// The logging job of one item of a watched folder. Folder monitoring creates
// one per item; the job screens the item, tags it as being processed and
// queues itself; then it finds the tracked contacts the item concerns (by its
// contact links, then by the addresses of its sender or recipients), makes one
// child copy job per destination folder (log folders first, shared folders
// after), and once the last child has reported back it links the source item
// to its copies, marks it and ends. It also owns the two ways of copying an
// item into a folder.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "addin/core/FailureKind.h"
#include "addin/jobs/RetryTimer.h"
#include "addin/logging/ItemJob.h"
#include "host/com/Collection.h"
#include "host/com/Event.h"
#include "support/CachedError.h"

class ContactSearch;
class ITrackingHost;
class JobCreateShared;
class JobLog;
class TrackedContactFolder;
namespace ol {
class ContactItem;
class Item;
class MAPIFolder;
}  // namespace ol
namespace mapi {
class TVLRDOItem;
class TVLSafeItem;
}  // namespace mapi

class JobProcess : public ItemJob {
 public:
  using ItemList = com::Collection<std::shared_ptr<ol::Item>>;
  using ContactList = com::Collection<std::shared_ptr<ol::ContactItem>>;
  using FoldersetList = com::Collection<std::shared_ptr<TrackedContactFolder>>;

  JobProcess() = default;
  JobProcess(const JobProcess&) = delete;
  JobProcess& operator=(const JobProcess&) = delete;

  std::string TypeName() const override { return "JobProcess"; }

  // ---- Public fields; the children report through them ----

  // The copies made in log folders and in shared folders, each saved.
  const std::shared_ptr<ItemList>& DerivedLogItems() const { return m_DerivedLogItems; }
  const std::shared_ptr<ItemList>& DerivedSharedCopies() const { return m_DerivedSharedCopies; }
  // Follows the failure message after an empty line.
  const std::string& ExtraErrorText() const { return m_ExtraErrorText; }
  void SetExtraErrorText(std::string value) { m_ExtraErrorText = std::move(value); }
  bool ItemHasBeenRoutedToShared() const { return m_ItemHasBeenRoutedToShared; }
  void SetItemHasBeenRoutedToShared(bool value) { m_ItemHasBeenRoutedToShared = value; }
  bool ItemHasBeenLogged() const { return m_ItemHasBeenLogged; }
  void SetItemHasBeenLogged(bool value) { m_ItemHasBeenLogged = value; }
  // A folderset asked to keep the source item although it was routed.
  bool LeaveCopyOfRouted() const { return m_LeaveCopyOfRouted; }
  void SetLeaveCopyOfRouted(bool value) { m_LeaveCopyOfRouted = value; }

  // ---- Public members ----

  // Screens the item; one that passes is tagged "Processing", saved, shown
  // in the task list and queued. The folder counts as incoming, outgoing or
  // both; Tries counts the jobs of the item that met a failure that may
  // pass before this one. Never raises: a failure is logged and ends the
  // job as Failed says.
  void Initialize(std::shared_ptr<ITrackingHost> AddinApp, const std::shared_ptr<ol::Item>& Item,
                  bool IsIncoming = false, bool IsOutgoing = false, std::int32_t Tries = 0);
  // Ends the job once: the children end, the copies made so far are
  // finished, the failure message is shown after an error (unless
  // ForceNoDialog), the task row and wait-list entry go, and the source item
  // is marked, stamped and untagged; a job ended by the add-in's stop, or
  // one that is to be tried again, only untags it, deletes the copies it had
  // made and remembers it, so that a later take-up logs the item afresh. A
  // source the final step could not find but that is found here is a
  // failure. Never raises.
  void Kill(bool ForceNoDialog = false);
  // A step or a child failed with the error Number. A failure that may pass,
  // met before any copy of the item is filed, ends the job at once, to be
  // tried again later, as long as the item's tries are not used up: true
  // then. Any other failure flags the job, which goes on and ends with the
  // failure message. Never raises.
  bool Failed(std::int32_t Number) override;
  // The jobs of an item that may meet a failure that passes, before the item
  // is marked as the last of them went: the first, and one for each attempt
  // of the retry timer.
  static constexpr std::int32_t kMostTries = 1 + RetryTimer::kAttempts;
  // True while the job is alive and its item can still be read; a job whose
  // item has gone ends here, with the failure message.
  bool ValidateItem();
  // The sender's SMTP address (SMTP) or its native (X.500) address; empty
  // when it has none of that kind or it cannot be read (logged).
  std::string SenderAddress(ITrackingHost& Addin, bool SMTP, const std::shared_ptr<ol::Item>& Item = nullptr,
                            std::shared_ptr<mapi::TVLSafeItem> SafeItem = nullptr);
  // Whether the item's sender belongs to the current user's organisation
  // (or mail domain, for a user with an SMTP address). An error is logged
  // and gives false.
  bool ItemFromInternalUser(ITrackingHost& Addin, const std::shared_ptr<ol::Item>& Item,
                            bool ExcludeCurrentUser = false);
  // Whether the item is to be processed; an item that is not is skipped,
  // or marked not logged for good and saved. Errors reach the caller.
  bool pPreScreen(ITrackingHost& Addin, const std::shared_ptr<ol::Item>& Item, bool IsIncoming,
                  bool IsOutgoing);
  // Removes every attachment of the item. Errors reach the caller.
  void StripAttachments(const std::shared_ptr<ol::Item>& Item);

  // ---- For the add-in's own classes (the child copy jobs) ----

  // The working copy when there is one, else the source item; error 91
  // "Item has been set to Nothing" when there is neither.
  std::shared_ptr<ol::Item> Item();
  const std::shared_ptr<ITrackingHost>& Addin() const { return m_Addin; }
  // A copy of the item in the folder, tagged "Processing" and saved; none
  // when the job has no item. A failed copy leaves nothing behind. Errors
  // reach the caller.
  std::shared_ptr<ol::Item> CopyTo(const std::shared_ptr<ol::MAPIFolder>& Folder);
  // Removes every contact link of the item. Errors reach the caller.
  void pDeleteLinks(const std::shared_ptr<ol::Item>& Item);
  // A copy that failed could not be taken away: the job has left a copy of
  // the item behind, so it ends as a failed job does and is not tried
  // again, which would file a second one beside it. Never raises.
  void CopyLeftBehind();
  // Links each contact to the item unless it links it already; a contact
  // that cannot be linked is logged and skipped, and the first such failure
  // given in Failure, when asked for. True when every contact is linked.
  bool pLinkAssocContactsToItem(const ContactList& AssocContacts, const std::shared_ptr<ol::Item>& Item,
                                std::optional<CachedError>* Failure = nullptr);
  // Whether a failure that may pass, met now, would have the job tried
  // again: nothing filed yet, no other failure, and tries left.
  bool MayTryAgain() const;
  // A child reports its end, exactly once; the last one starts the next step.
  void JobLogFinished(const std::string& colKey);
  void JobCreateSharedFinished(const std::string& colKey);
  // Accepts a contact found for the item in the folderset: it joins the
  // children of the folderset's destination folders.
  void FoundLinkedContact(const std::shared_ptr<ol::ContactItem>& C,
                          const std::shared_ptr<TrackedContactFolder>& Folderset);

  // ---- IJob ----

  // The job's steps from contact discovery on.
  void Activate() override;
  // Ends the job without the failure message. The user's abort marks the
  // item not logged; one as the add-in quits leaves it for the next start.
  void Abort() override;
  std::string JobDescription() override;

 private:
  std::shared_ptr<JobProcess> Self();
  ITrackingHost& AddinHost() const;
  void Addin_Kill();
  void EndByShutdown();
  // The steps of Kill, each of which never raises.
  void NoteSourceFoundAgain(const std::shared_ptr<ol::Item>& Source);
  void ReleaseQueueKeys();
  // Leaves the item for a later take-up; false when it could not be listed
  // for one. Never raises.
  bool RememberForLater(const std::shared_ptr<ol::Item>& Source);
  void ReportTheFailure(bool ForceNoDialog);
  // Lists an item whose last save failed, so that a take-up clears the tag
  // it was left with. Never raises.
  void RememberTheTag(const std::shared_ptr<ol::Item>& Item);
  void MarkTheSource(const std::shared_ptr<ol::Item>& Source);
  void DeleteWorkingCopy();
  void DropReferences();
  bool FailedFor(FailureKind Kind);
  // Nothing filed yet and nothing else failed: the job may end and come
  // again, as far as its state goes.
  bool MayGoAndComeAgain() const;
  void DropUnfinishedCopies();
  // Clears the item's tag and saves it; false when that failed.
  bool Untag(const std::shared_ptr<ol::Item>& Item);

  void MarkNotLogged(ITrackingHost& Addin, const std::shared_ptr<ol::Item>& Item, const std::string& Reason);
  bool Skip(const std::string& Reason);
  // The safe item of Item, made once per item object: screening and the
  // address search read the item through the same one. Errors reach the
  // caller.
  std::shared_ptr<mapi::TVLSafeItem> SafeItemOnce(ITrackingHost& Addin,
                                                  const std::shared_ptr<ol::Item>& Item);
  // The sender's SMTP and native addresses, each empty when it has none of
  // that kind. Errors reach the caller.
  std::pair<std::string, std::string> SenderAddresses(mapi::TVLSafeItem& SafeItem);
  bool HasNoLinksOrRecipients(ITrackingHost& Addin, const std::shared_ptr<ol::Item>& Item);
  void ForgetForeignCopyLinks(const std::shared_ptr<ol::Item>& Item);

  // Runs a step; an error is logged with its name and, while the item is
  // still there, flags the job and goes on with the next step.
  template <class Body, class Next>
  void RunStep(const char* StepName, Body&& body, Next&& next);
  void Step1_SearchLinks();
  void Step2_SearchEmails();
  void EmailSearch_SearchComplete(bool Aborted);
  // A folder that could not be searched may hold the item's contacts. While
  // it may answer later, the job is tried again then; otherwise the
  // contacts found are filed, and the user hears that the item may be
  // missing where the others would have led. True when the job has ended.
  bool NotEveryFolderSearched(bool ForAMoment);
  std::shared_ptr<ol::MAPIFolder> SharedFolderFor(const TrackedContactFolder& Folderset);
  // The child for the folderset's destination folder; none when the item
  // has none there, or when it could not be made (a child that failed).
  std::shared_ptr<JobCreateShared> pJobCreateSharedFor(
      const std::shared_ptr<TrackedContactFolder>& Folderset);
  std::shared_ptr<JobLog> pJobLogFor(const std::shared_ptr<TrackedContactFolder>& Folderset);
  template <class Child>
  std::shared_ptr<Child> ChildFor(const char* ProcName, com::Collection<std::shared_ptr<Child>>& Children,
                                  const std::shared_ptr<ol::MAPIFolder>& Folder);
  void pAddAssocContactToSupport(const std::shared_ptr<ol::ContactItem>& C,
                                 const std::shared_ptr<TrackedContactFolder>& Folderset,
                                 FoldersetList& Foldersets, ContactList& AssocContacts);

  template <class Child, class Next>
  void StartChildren(const char* StepName, const char* Kind,
                     const com::Collection<std::shared_ptr<Child>>& Children, Next next);
  template <class Child, class Next>
  void ChildFinished(const char* ProcName, com::Collection<std::shared_ptr<Child>>& Children,
                     const std::string& colKey, Next next);
  void Step3_StartJobLogs();
  void Step4_StartJobCreateShareds();
  void Step_Final();
  void pSetupItemCopy(const std::shared_ptr<ol::Item>& Item);
  bool FinishCopies();
  std::shared_ptr<ol::Item> FindSourceItem();
  std::shared_ptr<ol::Item> SourceItem();
  // Whether the source item, looked at afresh, carries the marks of a
  // processing that ended while the job waited. Never raises.
  bool FiledMeanwhile();

  // Deletes the item these identifiers find, when one is there; false when
  // it stays behind, or may: one that cannot be opened may be there. Never
  // raises.
  bool DeleteLeftBehind(const std::string& EntryID, const std::string& StoreID);
  std::shared_ptr<ol::Item> pCopyTo1(const std::shared_ptr<ol::MAPIFolder>& Folder);
  std::shared_ptr<ol::Item> pCopyTo2(const std::shared_ptr<ol::MAPIFolder>& Folder);
  void pCopyFieldsRedemptionDidnt(const std::shared_ptr<ol::Item>& Item, mapi::TVLRDOItem& New);

  std::shared_ptr<ItemList> m_DerivedLogItems;
  std::shared_ptr<ItemList> m_DerivedSharedCopies;
  std::string m_ExtraErrorText;
  bool m_ItemHasBeenRoutedToShared = false;
  bool m_ItemHasBeenLogged = false;
  bool m_LeaveCopyOfRouted = false;

  bool m_EndedByShutdown = false;
  // The job met a failure that may pass before it filed anything: it ends
  // leaving the item as it found it, for a later take-up.
  bool m_TryAgain = false;
  std::int32_t m_Tries = 0;
  // It met one on the item's last try: it ends as a failed job does.
  bool m_TriesUsedUp = false;
  // The item was tagged "Processing", or was about to be.
  bool m_Tagged = false;
  // The final step wrote the copy lists into the source object; the source
  // lists its copies, as saved by the final step or the job's end; and the
  // copies whose finishing save failed, left tagged.
  bool m_ListsWritten = false;
  bool m_SourceListsCopies = false;
  std::vector<std::shared_ptr<ol::Item>> m_UnfinishedCopies;
  // The copies were finished, or tried: FinishCopies runs once.
  bool m_CopiesFinished = false;
  // The final step found no source to link to the copies.
  bool m_SourceMissed = false;
  // Another filed the item while the job waited: its marks are left as
  // they are.
  bool m_FiledMeanwhile = false;
  std::string m_TaskKey;
  std::shared_ptr<ol::Item> m_Item;
  std::shared_ptr<ol::Item> m_WorkingCopy;
  std::string m_ItemDateText;
  bool m_IsIncoming = false;
  bool m_IsOutgoing = false;
  std::string m_SourceEntryID;
  std::string m_SourceStoreID;
  bool m_HasLinks = false;
  std::shared_ptr<ContactList> m_AssocContacts;
  std::shared_ptr<mapi::TVLSafeItem> m_SafeItem;
  std::shared_ptr<ol::Item> m_SafeItemOf;
  com::Collection<std::shared_ptr<JobLog>> m_LogChildren;
  com::Collection<std::shared_ptr<JobCreateShared>> m_SharedChildren;
  bool m_UseRedemptionCopy = true;
  std::string m_WaitKey;
  std::shared_ptr<ITrackingHost> m_Addin;
  com::Subscription m_AddinKillSink;
  std::shared_ptr<ContactSearch> m_EmailSearch;
  com::Subscription m_SearchCompleteSink;
};
