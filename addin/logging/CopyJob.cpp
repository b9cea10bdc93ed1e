/*
 * Holds the steps both copy children share. Initialize ties the child to its parent, subscribing
 * Kill to the parent's kill event, and holds the destination folder and two fresh, empty lists. A
 * subclass's MakeCopy builds the copy with LinkContacts and SaveCopy. DoWork passes m_Copy to
 * MakeCopy, so a copy that exists when a step raises stays in m_Copy for CleanUpAfterFailure to
 * delete; after success it is dropped. ReleaseHeld drops every reference.
 */
#include "addin/logging/CopyJob.h"

#include "addin/core/FailureKind.h"
#include "addin/core/ItemMarkers.h"
#include "addin/core/PLHUtils.h"
#include "addin/tracking/ITrackingHost.h"
#include "host/com/Error.h"
#include "host/outlook/Item.h"
#include "host/outlook/MAPIFolder.h"
#include "support/modErrorHandling.h"

void CopyJob::Initialize(std::shared_ptr<JobProcess> Parent,
                         std::shared_ptr<ol::MAPIFolder> DestForLoggedEntry, const std::string& colKey) {
  // The folder is handed over here, before it is moved into m_Folder below; in the other order
  // KeepParent would get an empty pointer.
  KeepParent(std::move(Parent), DestForLoggedEntry, colKey, [this] { JobProcess_Kill(); });
  m_Folder = std::move(DestForLoggedEntry);
  m_Foldersets = std::make_shared<FoldersetList>();
  m_AssocContacts = std::make_shared<ContactList>();
}

void CopyJob::LinkContacts(JobProcess& Parent, const std::shared_ptr<ol::Item>& Copy) {
  std::optional<CachedError> failure;
  // True means every contact was linked. Otherwise failure may hold the cached error.
  if (Parent.pLinkAssocContactsToItem(*com::Required(m_AssocContacts), Copy, &failure)) return;
  // Kept, the copy would name nobody for good: while nothing else is filed
  // and a later try may link it, it fails, goes, and the job comes again.
  if (failure && FailurePasses(failure->Number()) && Parent.MayTryAgain()) failure->Raise();
  // A link failure that is not raised keeps the copy and flags the parent, which then ends with
  // its failure message.
  Parent.SetErrorEncountered(true);
}

void CopyJob::SaveCopy(JobProcess& Parent, const std::shared_ptr<ol::Item>& Copy) {
  auto& utils = *com::Required(Parent.Addin()->Utils());
  // The destination's EntryID is stored on the copy, so a change job can later check that the copy
  // still lies in the folder it was filed into.
  utils.SetNamedProp(Copy->MAPIOBJECT(), PLHPROP_FILEDIN, com::Required(m_Folder)->EntryID());
  utils.SaveItem(Copy, false);
}

void CopyJob::DoWork(JobProcess& Parent) {
  MakeCopy(Parent, m_Copy);
  // The parent holds the finished copy.
  m_Copy.reset();
}

void CopyJob::CleanUpAfterFailure(JobProcess& Parent) {
  auto copy = std::move(m_Copy);
  // If the copy cannot be deleted, the parent is told that one was left behind.
  if (copy && !com::Required(Parent.Addin()->Utils())->PermDeleteItem(copy)) Parent.CopyLeftBehind();
}

void CopyJob::ReleaseHeld() {
  m_Folder.reset();
  m_Copy.reset();
  m_Foldersets.reset();
  m_AssocContacts.reset();
}
