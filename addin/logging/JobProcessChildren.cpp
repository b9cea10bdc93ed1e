// The logging job's children (JobProcess.h): a contact found for the item
// joins the child copy job of each destination folder of its folderset, one
// child per folder, made when the first contact needs it.
#include "addin/core/PLHUtils.h"
#include "addin/logging/JobCreateShared.h"
#include "addin/logging/JobLog.h"
#include "addin/logging/JobProcess.h"
#include "addin/tracking/ITrackingHost.h"
#include "addin/tracking/TrackedContactFolder.h"
#include "addin/tracking/TrackedContacts.h"
#include "host/com/Error.h"
#include "host/outlook/AppointmentItem.h"
#include "host/outlook/ContactItem.h"
#include "host/outlook/Item.h"
#include "host/outlook/JournalItem.h"
#include "host/outlook/MailItem.h"
#include "host/outlook/TaskItem.h"
#include "support/CachedError.h"
#include "support/modErrorHandling.h"

namespace {

const char kModule[] = "JobProcess";

}  // namespace

void JobProcess::FoundLinkedContact(const std::shared_ptr<ol::ContactItem>& C,
                                    const std::shared_ptr<TrackedContactFolder>& Folderset) {
  Propagates(kModule, "FoundLinkedContact", [&] {
    // The name only goes into diagnostic lines: it is read when they are sent.
    std::string name = "{Unknown}";
    if (modErrorHandling::SendsMessage(false)) IgnoreErrors([&] { name = C->FullName(); });
    if (!com::Required(AddinHost().TrackedContacts())->ShouldTrack(*C)) {
      modErrorHandling::LogMessage("FoundLinkedContact: '" + name + "', but " +
                                       "filters or sensitivity specify this contact should not be tracked.",
                                   false);
      return;
    }
    if (Folderset->Killed()) {
      modErrorHandling::LogMessage(
          "FoundLinkedContact: '" + name + "', but " + "containing folderset was killed.", false);
      return;
    }
    modErrorHandling::LogMessage([&] { return "FoundLinkedContact: '" + name + "'"; }, false);
    m_AssocContacts->Add(C);
    // A child that cannot be made has failed: the contact still goes to the
    // folderset's other child and is linked to the item.
    if (SharedFolderFor(*Folderset)) {
      if (auto shared = pJobCreateSharedFor(Folderset))
        pAddAssocContactToSupport(C, Folderset, *shared->Foldersets(), *shared->AssocContacts());
      // A routed item is also logged for the folderset only when it asks.
      if (!Folderset->Flag_LogRoutedItems()) return;
    }
    if (auto log = pJobLogFor(Folderset))
      pAddAssocContactToSupport(C, Folderset, *log->Foldersets(), *log->AssocContacts());
  });
}

// The child of the list whose folder is this one, made and entered under a
// new key when there is none yet: one child, and one copy, per folder. A
// child that cannot be made (its folder has gone, or lies in Deleted Items,
// where its copy would go when that is emptied) is never listed or started,
// so it can never leave the job waiting for its report: it counts as a
// child that failed, the job is flagged and none is returned.
template <class Child>
std::shared_ptr<Child> JobProcess::ChildFor(const char* ProcName,
                                            com::Collection<std::shared_ptr<Child>>& Children,
                                            const std::shared_ptr<ol::MAPIFolder>& Folder) {
  auto failed = [&](const CachedError&) -> std::shared_ptr<Child> {
    m_ErrorEncountered = true;
    return nullptr;
  };
  return LogsAndRecovers(kModule, ProcName, failed, [&]() -> std::shared_ptr<Child> {
    auto& utils = *com::Required(AddinHost().Utils());
    for (const auto& entry : Children)
      if (utils.FoldersSame(entry.item->Folder(), Folder, false)) return entry.item;
    utils.RefuseDeletedFolder(*com::Required(AddinHost().RDOSession()), Folder);
    const std::string key = utils.GenerateKey();
    auto child = std::make_shared<Child>();
    child->Initialize(Self(), Folder, key);
    Children.Add(child, key);
    return child;
  });
}

// The folderset's shared folder for the item's type; none when it has none.
// Errors reach the caller.
std::shared_ptr<ol::MAPIFolder> JobProcess::SharedFolderFor(const TrackedContactFolder& Folderset) {
  auto item = Item();
  if (std::dynamic_pointer_cast<ol::AppointmentItem>(item)) return Folderset.SharedCalendar();
  if (std::dynamic_pointer_cast<ol::JournalItem>(item)) return Folderset.SharedJournal();
  if (std::dynamic_pointer_cast<ol::TaskItem>(item)) return Folderset.SharedTaskList();
  return nullptr;
}

std::shared_ptr<JobCreateShared> JobProcess::pJobCreateSharedFor(
    const std::shared_ptr<TrackedContactFolder>& Folderset) {
  return Propagates(kModule, "pJobCreateSharedFor", [&]() -> std::shared_ptr<JobCreateShared> {
    const auto folder = SharedFolderFor(*Folderset);
    return folder ? ChildFor("pJobCreateSharedFor", m_SharedChildren, folder) : nullptr;
  });
}

std::shared_ptr<JobLog> JobProcess::pJobLogFor(const std::shared_ptr<TrackedContactFolder>& Folderset) {
  return Propagates(kModule, "pJobLogFor", [&] {
    std::shared_ptr<ol::MAPIFolder> folder;
    if (std::dynamic_pointer_cast<ol::MailItem>(Item())) folder = Folderset->EmailFolder();
    if (!folder) folder = Folderset->JournalFolder();
    return ChildFor("pJobLogFor", m_LogChildren, folder);
  });
}

void JobProcess::pAddAssocContactToSupport(const std::shared_ptr<ol::ContactItem>& C,
                                           const std::shared_ptr<TrackedContactFolder>& Folderset,
                                           FoldersetList& Foldersets, ContactList& AssocContacts) {
  Propagates(kModule, "pAddAssocContactToSupport", [&] {
    IgnoreErrors([&] { Foldersets.Add(Folderset, Folderset->key()); });
    AssocContacts.Add(C);
  });
}
