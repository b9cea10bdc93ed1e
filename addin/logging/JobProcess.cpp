// The logging job of an item (JobProcess.h): its start and the driver of its
// steps. Screening is in JobProcessScreening.cpp, the children the contacts
// found lead to in JobProcessChildren.cpp, the job's end in JobProcessEnd.cpp
// and the two ways of copying in JobProcessCopy.cpp.
#include "addin/logging/JobProcess.h"

#include <utility>
#include <vector>

#include "addin/core/ItemMarkers.h"
#include "addin/core/PLHUtils.h"
#include "addin/core/RegSettings.h"
#include "addin/core/modResource.h"
#include "addin/jobs/JobQueue.h"
#include "addin/logging/JobCreateShared.h"
#include "addin/logging/JobLog.h"
#include "addin/tracking/ContactSearch.h"
#include "addin/tracking/ITrackingHost.h"
#include "addin/tracking/TrackedContacts.h"
#include "host/com/Error.h"
#include "host/mapi/TVLSafeItem.h"
#include "host/mapi/TVLSafeRecipient.h"
#include "host/mapi/TVLSafeRecipients.h"
#include "host/mapi/Tags.h"
#include "host/outlook/AppointmentItem.h"
#include "host/outlook/Constants.h"
#include "host/outlook/ContactItem.h"
#include "host/outlook/Item.h"
#include "host/outlook/Link.h"
#include "host/outlook/Links.h"
#include "host/outlook/MAPIFolder.h"
#include "host/outlook/MailItem.h"
#include "host/outlook/MeetingItem.h"
#include "host/outlook/NameSpace.h"
#include "host/outlook/TaskItem.h"
#include "host/outlook/UserProperties.h"
#include "support/CachedError.h"
#include "support/modErrorHandling.h"

namespace {

const char kModule[] = "JobProcess";

}  // namespace

std::shared_ptr<JobProcess> JobProcess::Self() {
  return std::dynamic_pointer_cast<JobProcess>(shared_from_this());
}

ITrackingHost& JobProcess::AddinHost() const {
  if (!m_Addin) com::Raise(com::errObjectNotSet);
  return *m_Addin;
}

// ---------------------------------------------------------------------------
// Construction

void JobProcess::Initialize(std::shared_ptr<ITrackingHost> AddinApp, const std::shared_ptr<ol::Item>& Item,
                            bool IsIncoming, bool IsOutgoing, std::int32_t Tries) {
  auto self = Self();
  m_Tries = Tries;
  bool screening = true;
  auto fail = [&](const CachedError& e) {
    if (Failed(e.Number())) return;
    // Screening has touched nothing of the item's: the job only goes, unless
    // it was the item's last try, which the user hears of as any other.
    if (screening && !m_TriesUsedUp)
      DropReferences();
    else
      Kill(false);
  };
  LogsAndRecovers(kModule, "Initialize", fail, [&] {
    // Held from the start: a failure that passes, met as early as
    // screening, leaves the item for a later take-up by these.
    m_AddinKillSink = com::Required(AddinApp)->KillEvent().Subscribe([this] { Addin_Kill(); });
    m_Addin = std::move(AddinApp);
    m_Item = com::Required(Item);
    m_SourceEntryID = Item->EntryID();
    m_SourceStoreID = com::Required(Item->Parent())->StoreID();
    if (!pPreScreen(*m_Addin, Item, IsIncoming, IsOutgoing)) {
      DropReferences();
      return;
    }
    screening = false;

    m_IsIncoming = IsIncoming;
    m_IsOutgoing = IsOutgoing;
    m_LogChildren.Clear();
    m_SharedChildren.Clear();
    m_AssocContacts = std::make_shared<ContactList>();
    m_DerivedLogItems = std::make_shared<ItemList>();
    m_DerivedSharedCopies = std::make_shared<ItemList>();
    auto settings = com::Required(m_Addin->RegSettings());
    auto& utils = *com::Required(m_Addin->Utils());
    auto queue = com::Required(m_Addin->JobQueue());
    m_UseRedemptionCopy = settings->UseRedemptionCopy();

    modErrorHandling::LogMessage([&] { return "Begin processing for item '" + m_ItemText + "'"; }, false);

    const std::string caption = modResource::ProcessCaption(Item);
    m_TaskKey = queue->TaskListAdd(caption + m_ItemText, modResource::ItemTypeResID(Item), 1, false);

    m_Tagged = true;
    utils.SetUserProperty(Item->UserProperties(), PLHPROP_TAG, mapi::olText, PLHTAG_PROCESSING, true);
    ForgetForeignCopyLinks(Item);
    utils.SaveItem(Item, false);

    if (settings->MakeWorkingCopy()) {
      m_WorkingCopy = CopyTo(com::Required(m_Addin->Namespace())->GetDefaultFolder(ol::olFolderDrafts));
      m_Item.reset();
    }

    modErrorHandling::LogMessage([&] { return "JobProcess queuing " + m_ItemText; }, false);
    queue->Queue(self, 0);
  });
}

// An item that passes screening carries none of the add-in's marks, so link
// lists on it were written by someone else. They would lead a later audit of
// the item to write into whatever items they name; the job's own lists
// replace them, and the copies made from the item do not inherit them. A
// list that cannot be read is removed all the same: the read is a look, not
// a step the item needs. Errors of the removal reach the caller.
void JobProcess::ForgetForeignCopyLinks(const std::shared_ptr<ol::Item>& Item) {
  auto& utils = *com::Required(AddinHost().Utils());
  const auto mapiObject = Item->MAPIOBJECT();
  for (const char* list :
       {PLHPROP_LOGGED_ENTRYIDS, PLHPROP_LOGGED_STOREIDS, PLHPROP_SHARED_ENTRYIDS, PLHPROP_SHARED_STOREIDS}) {
    bool there = false;
    auto unread = [&](const CachedError& e) {
      e.Log();
      modErrorHandling::LogWarning("The copy list '" + std::string(list) + "' of item '" + m_ItemText +
                                   "' could not be read; it is removed in case the add-in did not write it.");
      there = true;
    };
    Recovers(kModule, "ForgetForeignCopyLinks", unread, [&] {
      if (utils.GetNamedProp(mapiObject, list, mapi::PT_MV_STRING8, false).IsEmpty()) return;
      modErrorHandling::LogWarning("Item '" + m_ItemText + "' arrived with the copy list '" + list +
                                   "', which the add-in did not write; it is removed.");
      there = true;
    });
    if (!there) continue;
    utils.SetNamedProp(mapiObject, list, mapi::PropValue(), mapi::PT_MV_STRING8, true, PLHPROP_GUID, false);
  }
}

std::string JobProcess::JobDescription() {
  return "Process item: " + m_ItemText + " " + m_ItemDateText;
}

std::shared_ptr<ol::Item> JobProcess::Item() {
  return Propagates(kModule, "Item", [&] {
    if (m_WorkingCopy) return m_WorkingCopy;
    if (!m_Item) com::Raise(com::errObjectNotSet, kModule, "Item has been set to Nothing");
    return m_Item;
  });
}

bool JobProcess::ValidateItem() {
  if (m_Killed) return false;
  // An item that cannot be read for a moment is tried again later.
  auto gone = [&](const CachedError& e) {
    if (Failed(e.Number())) return false;
    modErrorHandling::LogWarning("The item '" + m_ItemText + "' " + m_ItemDateText +
                                 " is no longer available.  " + "Previous message contains the error.");
    Kill(false);
    return false;
  };
  return LogsAndRecovers(kModule, "ValidateItem", gone, [&] {
    Item()->Subject();
    return true;
  });
}

// ---------------------------------------------------------------------------
// The steps

template <class Body, class Next>
void JobProcess::RunStep(const char* StepName, Body&& body, Next&& next) {
  auto self = Self();
  auto goOn = [&](const CachedError& e) {
    if (!ValidateItem() || Failed(e.Number())) return;
    IgnoreErrors(next);
  };
  LogsAndRecovers(kModule, StepName, goOn, body);
}

void JobProcess::Activate() {
  auto self = Self();
  modErrorHandling::LogMessage([&] { return "JobProcess Activate for item '" + m_ItemText + "'"; }, false);
  if (ValidateItem()) {
    Step1_SearchLinks();
  } else {
    modErrorHandling::LogWarning("Item '" + m_ItemText + "' " + m_ItemDateText +
                                 " was deleted by another process.");
  }
}

void JobProcess::Step1_SearchLinks() {
  RunStep(
      "Step1_SearchLinks",
      [&] {
        modErrorHandling::LogMessage(
            [&] { return "Searching for tracked contacts in links for item '" + m_ItemText + "'"; }, false);
        auto links = Item()->Links();
        const std::int32_t count = links->Count();
        modErrorHandling::LogMessage(
            [&] { return "Item '" + m_ItemText + "' has " + std::to_string(count) + " links"; }, false);
        if (count > 0) m_HasLinks = true;
        auto& utils = *com::Required(AddinHost().Utils());
        auto tracked = com::Required(AddinHost().TrackedContacts());
        // A folderset down may start now, as before a search; a contact of
        // one still down leads nowhere yet, which the user must hear of.
        if (count > 0) tracked->RetryFoldersetsDown();
        bool incomplete = false;
        for (std::int32_t i = 1; i <= count; ++i) {
          auto link = links->Item(i);
          std::shared_ptr<ol::ContactItem> contact;
          // A link is unresolved when what it names is gone or is no
          // contact; a contact that cannot be read is the job's error, not
          // a finding that nobody is concerned.
          auto unresolved = [&](const CachedError& e) {
            e.Log();
            modErrorHandling::LogMessage("Link '" + link->Name() + "' on item '" + m_ItemText +
                                             "' is \"unresolved\"; " +
                                             "cannot get Contact Item.  Error logged in previous message.",
                                         false);
          };
          RecoversFrom({mapi::errNotFound, com::errTypeMismatch}, kModule, "Step1_SearchLinks", unresolved,
                       [&] {
                         contact = std::dynamic_pointer_cast<ol::ContactItem>(link->Item());
                         if (!contact) com::Raise(com::errTypeMismatch);
                       });
          if (!contact) continue;
          auto folder = contact->Parent();
          if (!folder) continue;
          modErrorHandling::LogMessage("Checking if linked contact '" + contact->FullName() +
                                           "' in folder '" + utils.FullMAPIPathName(folder) + "' is tracked",
                                       false);
          if (auto folderset = tracked->FoldersetFor(folder))
            FoundLinkedContact(contact, folderset);
          else if (tracked->IsFolderDown(folder))
            incomplete = true;
        }
        // A folderset down answers later.
        if (incomplete && NotEveryFolderSearched(true)) return;
        Step2_SearchEmails();
      },
      [&] { Step2_SearchEmails(); });
}

void JobProcess::Step2_SearchEmails() {
  RunStep(
      "Step2_SearchEmails",
      [&] {
        auto& addin = AddinHost();
        auto settings = com::Required(addin.RegSettings());
        auto item = Item();
        const bool searchable = std::dynamic_pointer_cast<ol::AppointmentItem>(item) ||
                                std::dynamic_pointer_cast<ol::MailItem>(item) ||
                                std::dynamic_pointer_cast<ol::MeetingItem>(item) ||
                                std::dynamic_pointer_cast<ol::TaskItem>(item);
        if (!settings->SearchEmailAddresses() || (settings->OnlySearchIfNoLinks() && m_HasLinks) ||
            !searchable) {
          IgnoreErrors([&] { Step3_StartJobLogs(); });
          return;
        }
        modErrorHandling::LogMessage(
            [&] { return "Searching email recipients for item '" + m_ItemText + "'"; }, false);
        auto safe = SafeItemOnce(addin, item);
        TrackedContacts::EmailList addresses;
        if (m_IsOutgoing) {
          auto recipients = safe->Recipients();
          for (std::int32_t i = 1; i <= recipients->Count(); ++i) {
            auto r = recipients->Item(i);
            const std::string address = r->Address();
            modErrorHandling::LogMessage("Adding recipient to search: " + r->Name() + " - (" + address + ")",
                                         false);
            if (!address.empty()) addresses.Add(address);
          }
        }
        if (m_IsIncoming) {
          // Read here, a sender that cannot be read is the step's error: the
          // item must not be taken for one from nobody tracked.
          const auto [smtp, native] = SenderAddresses(*safe);
          for (const std::string& address : {smtp, native}) {
            if (address.empty()) continue;
            modErrorHandling::LogMessage("Adding sender's email to search: " + address, false);
            addresses.Add(address);
          }
        }
        if (!m_IsIncoming && !m_IsOutgoing)
          modErrorHandling::LogMessage(
              "Item '" + m_ItemText + "' is in a folder which has AmIncomingFold and " +
                  "AmOutgoingFold both set as false; email addresses were NOT searched.",
              false);
        if (settings->EnableBlanketDomain()) {
          std::vector<std::string> before;
          for (const auto& entry : addresses) before.push_back(entry.item);
          for (const auto& address : before) {
            const auto at = address.find('@');
            if (at == std::string::npos || at + 1 >= address.size()) continue;
            const std::string domain = "*" + address.substr(at);
            IgnoreErrors([&] { addresses.Add(domain, domain); });
          }
        }
        m_EmailSearch = com::Required(addin.TrackedContacts())->Search(&addresses);
        m_SearchCompleteSink = m_EmailSearch->SearchComplete.Subscribe(
            [this](bool Aborted) { EmailSearch_SearchComplete(Aborted); });
        if (m_EmailSearch->Completed()) {
          EmailSearch_SearchComplete(false);
        } else {
          m_WaitKey = com::Required(addin.JobQueue())->WaitListAdd(Self());
        }
      },
      [&] { Step3_StartJobLogs(); });
}

void JobProcess::EmailSearch_SearchComplete(bool Aborted) {
  const bool waited = !m_WaitKey.empty();
  RunStep(
      "EmailSearch_SearchComplete",
      [&] {
        if (waited) {
          const std::string key = std::exchange(m_WaitKey, std::string());
          com::Required(AddinHost().JobQueue())->WaitListRelease(key);
        }
        if (Aborted) {
          modErrorHandling::LogMessage("Email search aborted for item '" + m_ItemText + "'", false);
          // A search is aborted only as the add-in quits.
          EndByShutdown();
          return;
        }
        if (!ValidateItem()) return;
        // While the job waited, the client of another computer on the same
        // mailbox may have filed the item: it is not filed twice.
        if (waited && FiledMeanwhile()) {
          modErrorHandling::LogMessage("Item '" + m_ItemText + "' " + m_ItemDateText +
                                           " was filed elsewhere while its job waited; it is not filed again",
                                       false);
          m_FiledMeanwhile = true;
          Kill(true);
          return;
        }
        modErrorHandling::LogMessage([&] { return "Email search complete for item '" + m_ItemText + "'"; },
                                     false);
        auto search = com::Required(m_EmailSearch);
        if (search->Incomplete() && NotEveryFolderSearched(search->IncompleteForAMoment())) return;
        auto groups = com::Required(search->GroupedResults());
        modErrorHandling::LogMessage([&] { return "Results: " + std::to_string(groups->Count()); }, false);
        for (const auto& group : *groups)
          for (const auto& contact : group.item->Found)
            FoundLinkedContact(contact.item, group.item->Folderset);
        IgnoreErrors([&] { Step3_StartJobLogs(); });
      },
      [&] { Step3_StartJobLogs(); });
}

bool JobProcess::NotEveryFolderSearched(bool ForAMoment) {
  modErrorHandling::LogWarning("Not every tracked contact folder could be searched for item '" + m_ItemText +
                               "' " + m_ItemDateText + ".  The error was logged before.");
  return FailedFor(ForAMoment ? FailureKind::Passing : FailureKind::Gone);
}

// Starts every child of the list. Whether the children take the job on is
// decided before any starts, on the children as they are now: a child that
// ends inside its own start (aborted as it is queued, or run at once by a
// synchronous queue outside any job) leaves the list before the walk has
// moved on, and the last one to end runs the next step, which must run once.
template <class Child, class Next>
void JobProcess::StartChildren(const char* StepName, const char* Kind,
                               const com::Collection<std::shared_ptr<Child>>& Children, Next next) {
  RunStep(
      StepName,
      [&] {
        std::vector<std::shared_ptr<Child>> children;
        for (const auto& entry : Children) children.push_back(entry.item);
        if (children.empty()) {
          IgnoreErrors(next);
          return;
        }
        modErrorHandling::LogMessage(
            [&] { return std::string("Starting ") + Kind + " for item '" + m_ItemText + "'"; }, false);
        for (const auto& child : children) {
          if (m_Killed) break;
          child->Start();
        }
      },
      next);
}

// A child has ended; the last one runs the next step unless the job has ended.
template <class Child, class Next>
void JobProcess::ChildFinished(const char* ProcName, com::Collection<std::shared_ptr<Child>>& Children,
                               const std::string& colKey, Next next) {
  Propagates(kModule, ProcName, [&] {
    Children.Remove(colKey);
    if (!m_Killed && Children.Count() == 0) next();
  });
}

void JobProcess::Step3_StartJobLogs() {
  StartChildren("Step3_StartJobLogs", "JobLogs", m_LogChildren, [&] { Step4_StartJobCreateShareds(); });
}

void JobProcess::JobLogFinished(const std::string& colKey) {
  ChildFinished("JobLogFinished", m_LogChildren, colKey, [&] { Step4_StartJobCreateShareds(); });
}

void JobProcess::Step4_StartJobCreateShareds() {
  StartChildren("Step4_StartJobCreateShareds", "JobCreateShareds", m_SharedChildren, [&] { Step_Final(); });
}

void JobProcess::JobCreateSharedFinished(const std::string& colKey) {
  ChildFinished("JobCreateSharedFinished", m_SharedChildren, colKey, [&] { Step_Final(); });
}
