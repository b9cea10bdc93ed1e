#include "addin/logging/JobProcess.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "addin/core/ItemMarkers.h"
#include "addin/core/PLHUtils.h"
#include "addin/core/RegSettings.h"
#include "addin/core/SettingsEnums.h"
#include "addin/core/modResource.h"
#include "addin/jobs/JobQueue.h"
#include "addin/logging/JobCreateShared.h"
#include "addin/logging/JobLog.h"
#include "addin/tracking/ContactSearch.h"
#include "addin/tracking/ITrackingHost.h"
#include "addin/tracking/LoggedItemsLink.h"
#include "addin/tracking/TrackedContactFolder.h"
#include "addin/tracking/TrackedContacts.h"
#include "host/com/Date.h"
#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/mapi/TVLAddressEntry.h"
#include "host/mapi/TVLCurrentUser.h"
#include "host/mapi/TVLMAPIUtils.h"
#include "host/mapi/TVLRDOFolder.h"
#include "host/mapi/TVLRDOItem.h"
#include "host/mapi/TVLRDOItems.h"
#include "host/mapi/TVLRDOSession.h"
#include "host/mapi/TVLSafeItem.h"
#include "host/mapi/TVLSafeRecipient.h"
#include "host/mapi/TVLSafeRecipients.h"
#include "host/mapi/TVLTaskItem.h"
#include "host/mapi/Tags.h"
#include "host/outlook/AppointmentItem.h"
#include "host/outlook/Attachments.h"
#include "host/outlook/Constants.h"
#include "host/outlook/ContactItem.h"
#include "host/outlook/Item.h"
#include "host/outlook/JournalItem.h"
#include "host/outlook/Link.h"
#include "host/outlook/Links.h"
#include "host/outlook/MAPIFolder.h"
#include "host/outlook/MailItem.h"
#include "host/outlook/MeetingItem.h"
#include "host/outlook/NameSpace.h"
#include "host/outlook/NoteItem.h"
#include "host/outlook/TaskItem.h"
#include "host/outlook/UserProperties.h"
#include "support/CachedError.h"
#include "support/PLHGlobal.h"
#include "support/modErrorHandling.h"

namespace {

const char kModule[] = "JobProcess";

// The message classes of a voice-mail system whose messages are never logged.
constexpr std::string_view kVoiceMailPrefix = "IPM.NOTE.APPLIEDVOICETECHNOLOGY.";

CachedError Recorded(const char* ProcName) {
  CachedError e;
  e.SetTo(com::CurrentError(), kModule, ProcName);
  return e;
}

// The organisation component of an X.500 address: the text
// after "/O=" up to the next "/" or the end; empty when there is none.
std::string Organisation(const std::string& Address) {
  const auto o = Address.find("/O=");
  if (o == std::string::npos) return {};
  const auto s = Address.find('/', o + 3);
  return Address.substr(o + 3, s == std::string::npos ? std::string::npos : s - (o + 3));
}

}  // namespace

std::shared_ptr<JobProcess> JobProcess::Self() {
  return std::dynamic_pointer_cast<JobProcess>(shared_from_this());
}

ITrackingHost& JobProcess::AddinHost() const {
  if (!m_Addin) com::Raise(com::errObjectNotSet);
  return *m_Addin;
}

// ---------------------------------------------------------------------------
// Screening and preparation

void JobProcess::Initialize(std::shared_ptr<ITrackingHost> AddinApp, const std::shared_ptr<ol::Item>& Item,
                            bool IsIncoming, bool IsOutgoing) {
  auto self = Self();
  try {
    if (!pPreScreen(*com::Required(AddinApp), Item, IsIncoming, IsOutgoing)) return;

    m_AddinKillSink = AddinApp->KillEvent().Subscribe([this] { Addin_Kill(); });
    m_Addin = std::move(AddinApp);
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
    m_SourceEntryID = Item->EntryID();
    m_SourceStoreID = com::Required(Item->Parent())->StoreID();

    const std::string caption = modResource::ProcessCaption(Item);
    m_TaskKey = queue->TaskListAdd(caption + m_ItemText, modResource::ItemTypeResID(Item), 1, false);

    utils.SetUserProperty(Item->UserProperties(), PLHPROP_TAG, mapi::olText, PLHTAG_PROCESSING, true);
    ForgetForeignCopyLinks(Item);
    utils.SaveItem(Item, false);
    m_Item = Item;

    if (settings->MakeWorkingCopy()) {
      m_WorkingCopy = CopyTo(com::Required(m_Addin->Namespace())->GetDefaultFolder(ol::olFolderDrafts));
      m_Item.reset();
    }

    modErrorHandling::LogMessage([&] { return "JobProcess queuing " + m_ItemText; }, false);
    queue->Queue(self, 0);
  } catch (...) {
    Recorded("Initialize").Log();
    m_ErrorEncountered = true;
    Kill(false);
  }
}

// An item that passes screening carries none of the add-in's marks, so link
// lists on it were written by someone else. They would lead a later audit of
// the item to write into whatever items they name; the job's own lists
// replace them, and the copies made from the item do not inherit them.
void JobProcess::ForgetForeignCopyLinks(const std::shared_ptr<ol::Item>& Item) {
  auto& utils = *com::Required(AddinHost().Utils());
  const auto mapiObject = Item->MAPIOBJECT();
  for (const char* list :
       {PLHPROP_LOGGED_ENTRYIDS, PLHPROP_LOGGED_STOREIDS, PLHPROP_SHARED_ENTRYIDS, PLHPROP_SHARED_STOREIDS}) {
    if (utils.GetNamedProp(mapiObject, list, mapi::PT_MV_STRING8, false).IsEmpty()) continue;
    modErrorHandling::LogWarning("Item '" + m_ItemText + "' arrived with the copy list '" + list +
                                 "', which the add-in did not write; it is removed.");
    utils.SetNamedProp(mapiObject, list, mapi::PropValue(), mapi::PT_MV_STRING8, true, PLHPROP_GUID, false);
  }
}

bool JobProcess::Skip(const std::string& Reason) {
  modErrorHandling::LogMessage("Item '" + m_ItemText + "' skipped because " + Reason, false);
  return false;
}

void JobProcess::MarkNotLogged(ITrackingHost& Addin, const std::shared_ptr<ol::Item>& Item,
                               const std::string& Reason) {
  modErrorHandling::LogMessage(
      "Item '" + m_ItemText + "' being marked not-logged and aborted because " + Reason, false);
  auto& utils = *com::Required(Addin.Utils());
  utils.SetUserProperty(Item->UserProperties(), PLHPROP_LOGGED, mapi::olYesNo, false, false);
  utils.SaveItem(Item, false);
}

bool JobProcess::pPreScreen(ITrackingHost& Addin, const std::shared_ptr<ol::Item>& Item, bool IsIncoming,
                            bool IsOutgoing) {
  return Propagates(kModule, "pPreScreen", [&] {
    auto& utils = *com::Required(Addin.Utils());
    auto settings = com::Required(Addin.RegSettings());
    auto ns = com::Required(Addin.Namespace());

    std::string reason;
    if (!utils.GeneralScreening("new", Item, IsIncoming, IsOutgoing, &reason, &m_ItemText, nullptr,
                                &m_ItemDateText))
      return Skip(reason);

    const com::Variant logged = utils.GetUserProperty(Item->UserProperties(), PLHPROP_LOGGED);
    if (!logged.IsEmpty()) return Skip("already marked logged");
    modErrorHandling::LogMessage(
        "'" + m_ItemText + "' has PLH Logged property of '" + logged.AsString() + "'; continuing screening.",
        false);

    std::string messageClass;
    IgnoreErrors([&] { messageClass = Item->MessageClass(); });
    if (com::UCase(messageClass.substr(0, kVoiceMailPrefix.size())) == kVoiceMailPrefix)
      return Skip("AVT MessageClass");

    if (auto task = std::dynamic_pointer_cast<ol::TaskItem>(Item)) {
      if (utils.FoldersSame(Item->Parent(), ns->GetDefaultFolder(ol::olFolderTasks), false)) {
        auto safeTask = PLHGlobal::CreateRedemptionObjectAs<mapi::TVLTaskItem>(PLHGlobal::TVLTaskItem);
        safeTask->SetItem(Item);
        if (utils.Outlook9()) {
          if (safeTask->Recipients()->Count() > 0 || !safeTask->Delegator().empty())
            return Skip(
                "Task (owned by '" + safeTask->Owner() + "') is not owned by the current user ('" +
                PLHGlobal::CreateRedemptionObjectAs<mapi::TVLCurrentUser>(PLHGlobal::TVLCurrentUser)->Name() +
                "').");
        } else if (safeTask->Ownership() == 1) {
          return Skip("Task is not owned by the current user.");
        }
      }
    }

    std::int32_t sensitivity = 0;
    IgnoreErrors([&] { sensitivity = Item->Sensitivity(); });
    if (sensitivity == ol::olPersonal || sensitivity == ol::olPrivate || sensitivity == ol::olConfidential) {
      MarkNotLogged(Addin, Item, "Item is marked personal/private/confidential");
      return false;
    }
    if (HasNoLinksOrRecipients(Addin, Item)) {
      MarkNotLogged(Addin, Item, "Item has no links or recipients");
      return false;
    }
    if (IsIncoming && settings->IgnoreItemsFromInternal() && ItemFromInternalUser(Addin, Item, false)) {
      MarkNotLogged(Addin, Item, "Item has no links or recipients outside organization");
      return false;
    }
    if (std::dynamic_pointer_cast<ol::AppointmentItem>(Item) &&
        utils.FoldersSame(Item->Parent(), ns->GetDefaultFolder(ol::olFolderCalendar), false) &&
        ItemFromInternalUser(Addin, Item, true)) {
      MarkNotLogged(Addin, Item, "Item has no links or recipients outside organization");
      return false;
    }
    return true;
  });
}

std::shared_ptr<mapi::TVLSafeItem> JobProcess::SafeItemOnce(ITrackingHost& Addin,
                                                            const std::shared_ptr<ol::Item>& Item) {
  if (!m_SafeItem || m_SafeItemOf != Item) {
    m_SafeItem = com::Required(com::Required(Addin.Utils())->SafeItemOf(Item));
    m_SafeItemOf = Item;
  }
  return m_SafeItem;
}

bool JobProcess::HasNoLinksOrRecipients(ITrackingHost& Addin, const std::shared_ptr<ol::Item>& Item) {
  bool none = false;
  IgnoreErrors([&] {
    std::shared_ptr<mapi::TVLSafeItem> safe;
    IgnoreErrors([&] { safe = SafeItemOnce(Addin, Item); });
    const std::int32_t recipients = safe ? safe->Recipients()->Count() : 0;
    none = recipients == 0 && Item->Links()->Count() == 0;
  });
  return none;
}

std::string JobProcess::SenderAddress(ITrackingHost& Addin, bool SMTP, const std::shared_ptr<ol::Item>& Item,
                                      std::shared_ptr<mapi::TVLSafeItem> SafeItem) {
  try {
    if (!Item && !SafeItem) com::Raise(com::errInvalidCall);
    if (!SafeItem) SafeItem = com::Required(com::Required(Addin.Utils())->SafeItemOf(Item));
    const auto [smtp, native] = SenderAddresses(*SafeItem);
    return SMTP ? smtp : native;
  } catch (...) {
    auto e = Recorded("SenderSMTPAddress");
    modErrorHandling::LogWarning("Could not retrieve originator address for item '" + m_ItemText + "' " +
                                 m_ItemDateText + ".  Error logged next.");
    modErrorHandling::LogError(e);
    return {};
  }
}

std::pair<std::string, std::string> JobProcess::SenderAddresses(mapi::TVLSafeItem& SafeItem) {
  return Propagates(kModule, "SenderAddresses", [&] {
    std::string smtp, native;
    auto sender = SafeItem.Sender();
    if (!sender) {
      if (!SafeItem.SupportsInterface(mapi::TVLSafeItem::IID_SafeReportItem))
        modErrorHandling::LogWarning("AddressEntry could not be retrieved for the sender of '" + m_ItemText +
                                     "' " + m_ItemDateText + ".  Resorting to " +
                                     "old method of retrieving originator address.");
      const std::string address = SafeItem.Fields(mapi::PR_SENDER_EMAIL_ADDRESS).AsString();
      const std::string upper = com::UCase(address);
      if (upper.find("/OU=") != std::string::npos && upper.find("/O=") != std::string::npos)
        native = address;
      else
        smtp = address;
    } else {
      std::string type = SafeItem.Fields(mapi::PR_SENDER_ADDRTYPE).AsString();
      if (type.empty()) type = sender->Type();
      if (com::IEquals(type, "SMTP")) {
        smtp = sender->Address();
      } else if (com::IEquals(type, "EX")) {
        native = sender->Address();
        smtp = sender->Fields(mapi::PR_SMTP_ADDRESS).AsString();
      }
    }
    return std::pair{smtp, native};
  });
}

bool JobProcess::ItemFromInternalUser(ITrackingHost& Addin, const std::shared_ptr<ol::Item>& Item,
                                      bool ExcludeCurrentUser) {
  try {
    // When the safe item cannot be had, each read of the sender tries again
    // and reports as it does on its own.
    std::shared_ptr<mapi::TVLSafeItem> safe;
    IgnoreErrors([&] { safe = SafeItemOnce(Addin, Item); });
    std::string sender = com::UCase(SenderAddress(Addin, false, Item, safe));
    const std::string user = com::UCase(
        PLHGlobal::CreateRedemptionObjectAs<mapi::TVLCurrentUser>(PLHGlobal::TVLCurrentUser)->Address());
    if (ExcludeCurrentUser && user == sender) return false;

    const auto o = user.find("/O=");
    if (user.find('@') != std::string::npos && o == std::string::npos &&
        user.find('/', 2) == std::string::npos) {
      // A user with an SMTP address: colleagues share the mail domain.
      sender = com::UCase(SenderAddress(Addin, true, Item, safe));
      if (ExcludeCurrentUser && user == sender) return false;
      const auto at = sender.find('@');
      if (at == std::string::npos) com::Raise(com::errInvalidCall);
      return sender.substr(at) == user.substr(user.find('@'));
    }
    // An X.500 address: colleagues share the organisation, which must be the
    // whole component, or "/O=ACME" would take in "/O=ACMEWIDGETS" too.
    const std::string org = Organisation(user);
    if (o == std::string::npos || user.find('/', o + 3) == std::string::npos || org.empty())
      com::Raise(com::errInvalidCall);
    return sender.find("/O=") != std::string::npos && Organisation(sender) == org;
  } catch (...) {
    modErrorHandling::LogError(Recorded("ItemFromInternalUser"));
    return false;
  }
}

// ---------------------------------------------------------------------------
// The end of the job

void JobProcess::Kill(bool ForceNoDialog) {
  auto self = Self();
  if (!BeginKill()) return;
  // The report's texts are made only for a job that failed.
  if (m_ErrorEncountered)
    ReportFailure(ForceNoDialog, m_Addin, HideMsg_ProblemProcessingItem, 2700,
                  "Failed processing item: '" + m_ItemText + "' " + m_ItemDateText +
                      (m_ExtraErrorText.empty() ? "" : ".  " + m_ExtraErrorText),
                  " " + m_ItemDateText + (m_ExtraErrorText.empty() ? "" : "\r\n\r\n" + m_ExtraErrorText));
  if (!m_TaskKey.empty()) {
    IgnoreErrors([&] { com::Required(AddinHost().JobQueue())->TaskListRemove(m_TaskKey); });
    m_TaskKey.clear();
  }
  if (!m_WaitKey.empty()) {
    IgnoreErrors([&] { com::Required(AddinHost().JobQueue())->WaitListRelease(m_WaitKey); });
    m_WaitKey.clear();
  }
  auto source = SourceItem();
  if (source && m_EndedByShutdown) {
    // The next start's scan takes the item again, from the start: it must
    // find it unmarked and untagged, and no copy of it waiting unlinked.
    IgnoreErrors([&] { DropUnfinishedCopies(); });
    IgnoreErrors([&] {
      auto& utils = *com::Required(AddinHost().Utils());
      utils.SetUserProperty(source->UserProperties(), PLHPROP_TAG, mapi::olText, "", true);
      utils.SaveItem(source, true);
    });
  } else if (source) {
    IgnoreErrors([&] {
      auto& utils = *com::Required(AddinHost().Utils());
      IgnoreErrors([&] {
        utils.SetUserProperty(source->UserProperties(), PLHPROP_LOGGED, mapi::olYesNo, m_ItemHasBeenLogged,
                              false);
      });
      utils.StampAndUntag(source);
    });
  }
  m_Item.reset();
  if (m_EmailSearch) {
    IgnoreErrors([&] { m_EmailSearch->Kill(); });
    m_SearchCompleteSink.Reset();
    m_EmailSearch.reset();
  }
  if (m_WorkingCopy) {
    bool deleted = false;
    IgnoreErrors([&] { deleted = com::Required(AddinHost().Utils())->PermDeleteItem(m_WorkingCopy); });
    // Still tagged, it is left alone by everything; the user may delete it.
    if (!deleted)
      IgnoreErrors([&] {
        modErrorHandling::LogWarning("The working copy of '" + m_ItemText + "' " + m_ItemDateText +
                                     " could not be deleted from the Drafts folder.");
      });
    m_WorkingCopy.reset();
  }
  m_SafeItem.reset();
  m_SafeItemOf.reset();
  m_AddinKillSink.Reset();
  m_Addin.reset();
  m_AssocContacts.reset();
  m_DerivedLogItems.reset();
  m_DerivedSharedCopies.reset();
}

void JobProcess::Addin_Kill() {
  EndByShutdown();
}

void JobProcess::Abort() {
  modErrorHandling::LogMessage("Aborted processing item: '" + m_ItemText + "'", false);
  // The queue aborts what waits as the add-in quits; only the user's Abort
  // in the task list gives the item up.
  bool quitting = true;
  IgnoreErrors([&] { quitting = AddinHost().Quitting(); });
  if (quitting)
    EndByShutdown();
  else
    Kill(true);
}

// The add-in stops before the job is done: nothing was decided about the
// item, so it is left for the next start rather than marked not logged.
void JobProcess::EndByShutdown() {
  if (!m_Killed) m_EndedByShutdown = true;
  Kill(true);
}

// Deletes the copies made so far, which their source does not link yet.
// One that cannot be deleted stays tagged "Processing", which keeps it out
// of everything. Never raises.
void JobProcess::DropUnfinishedCopies() {
  for (const auto& list : {m_DerivedLogItems, m_DerivedSharedCopies}) {
    if (!list) continue;
    for (const auto& entry : *list) {
      bool deleted = false;
      IgnoreErrors([&] { deleted = com::Required(AddinHost().Utils())->PermDeleteItem(entry.item); });
      if (!deleted)
        modErrorHandling::LogWarning("An unfinished copy of '" + m_ItemText + "' " + m_ItemDateText +
                                     " could not be deleted as the add-in stopped.");
    }
    list->Clear();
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
  try {
    Item()->Subject();
    return true;
  } catch (...) {
    Recorded("ValidateItem").Log();
    modErrorHandling::LogWarning("The item '" + m_ItemText + "' " + m_ItemDateText +
                                 " is no longer available.  " + "Previous message contains the error.");
    m_ErrorEncountered = true;
    Kill(false);
    return false;
  }
}

// The source item for the job's end, which goes on without it when it
// cannot be opened.
std::shared_ptr<ol::Item> JobProcess::SourceItem() {
  IgnoreErrors([&] { FindSourceItem(); });
  return m_Item;
}

// ---------------------------------------------------------------------------
// Contact discovery

template <class Body, class Next>
void JobProcess::RunStep(const char* StepName, Body&& body, Next&& next) {
  auto self = Self();
  try {
    body();
  } catch (...) {
    Recorded(StepName).Log();
    if (!ValidateItem()) return;
    m_ErrorEncountered = true;
    IgnoreErrors(next);
  }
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
        for (std::int32_t i = 1; i <= count; ++i) {
          auto link = links->Item(i);
          std::shared_ptr<ol::ContactItem> contact;
          try {
            contact = std::dynamic_pointer_cast<ol::ContactItem>(link->Item());
            if (!contact) com::Raise(com::errTypeMismatch);
          } catch (...) {
            // A link is unresolved when what it names is gone or is no
            // contact; a contact that cannot be read is the job's error, not
            // a finding that nobody is concerned.
            const std::int32_t number = com::CurrentError().Number();
            if (number != mapi::errNotFound && number != com::errTypeMismatch) throw;
            Recorded("Step1_SearchLinks").Log();
            modErrorHandling::LogMessage("Link '" + link->Name() + "' on item '" + m_ItemText +
                                             "' is \"unresolved\"; " +
                                             "cannot get Contact Item.  Error logged in previous message.",
                                         false);
            continue;
          }
          auto folder = contact->Parent();
          if (!folder) continue;
          modErrorHandling::LogMessage("Checking if linked contact '" + contact->FullName() +
                                           "' in folder '" + utils.FullMAPIPathName(folder) + "' is tracked",
                                       false);
          if (auto folderset = com::Required(AddinHost().TrackedContacts())->FoldersetFor(folder))
            FoundLinkedContact(contact, folderset);
        }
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
  RunStep(
      "EmailSearch_SearchComplete",
      [&] {
        if (!m_WaitKey.empty()) {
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
        modErrorHandling::LogMessage([&] { return "Email search complete for item '" + m_ItemText + "'"; },
                                     false);
        auto groups = com::Required(com::Required(m_EmailSearch)->GroupedResults());
        modErrorHandling::LogMessage([&] { return "Results: " + std::to_string(groups->Count()); }, false);
        for (const auto& group : *groups)
          for (const auto& contact : group.item->Found)
            FoundLinkedContact(contact.item, group.item->Folderset);
        // A folder that could not be searched may hold the item's contacts:
        // the contacts found are filed, and the user hears that the item
        // may be missing where the others would have led.
        if (m_EmailSearch->Incomplete()) {
          modErrorHandling::LogWarning("Not every tracked contact folder could be searched for item '" +
                                       m_ItemText + "' " + m_ItemDateText +
                                       ".  The error was logged before.");
          m_ErrorEncountered = true;
        }
        IgnoreErrors([&] { Step3_StartJobLogs(); });
      },
      [&] { Step3_StartJobLogs(); });
}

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
// child that cannot be made (its folder has gone, say) is never listed or
// started, so it can never leave the job waiting for its report: it counts
// as a child that failed, the job is flagged and none is returned.
template <class Child>
std::shared_ptr<Child> JobProcess::ChildFor(const char* ProcName,
                                            com::Collection<std::shared_ptr<Child>>& Children,
                                            const std::shared_ptr<ol::MAPIFolder>& Folder) {
  try {
    auto& utils = *com::Required(AddinHost().Utils());
    for (const auto& entry : Children)
      if (utils.FoldersSame(entry.item->Folder(), Folder, false)) return entry.item;
    const std::string key = utils.GenerateKey();
    auto child = std::make_shared<Child>();
    child->Initialize(Self(), Folder, key);
    Children.Add(child, key);
    return child;
  } catch (...) {
    Recorded(ProcName).Log();
    m_ErrorEncountered = true;
    return nullptr;
  }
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

// ---------------------------------------------------------------------------
// Children, completion and marking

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

void JobProcess::Step_Final() {
  auto self = Self();
  bool finished = false;
  try {
    modErrorHandling::LogMessage([&] { return "Final post-processing for item '" + m_ItemText + "'"; },
                                 false);
    auto source = FindSourceItem();
    if (!source) {
      modErrorHandling::LogWarning("Unable to find original item '" + m_ItemText + "' " + m_ItemDateText +
                                   " to mark it as logged");
    } else {
      auto& utils = *com::Required(AddinHost().Utils());
      bool deleted = false;
      // After an error the source stays: a copy that failed would otherwise
      // take the item with it. The copies are finished first, and a source
      // whose copy could not be finished stays too: deleted, it would leave
      // the item only in a copy still tagged "Processing".
      if (m_ItemHasBeenRoutedToShared && !m_LeaveCopyOfRouted && !m_ErrorEncountered) {
        finished = true;
        if (!FinishCopies()) {
          modErrorHandling::LogWarning("The routed item '" + m_ItemText + "' " + m_ItemDateText +
                                       " is kept: a copy of it could not be finished.");
        } else if (utils.PermDeleteItem(source)) {
          deleted = true;
          // Nothing may write to the deleted item any more, Kill included.
          m_Item.reset();
          m_SourceEntryID.clear();
          m_SourceStoreID.clear();
        } else {
          modErrorHandling::LogWarning(
              "The routed item '" + m_ItemText + "' " + m_ItemDateText +
              " could not be deleted; it is marked and linked to its copies instead.");
        }
      }
      if (!deleted) {
        pSetupItemCopy(source);
        utils.SetUserProperty(source->UserProperties(), PLHPROP_LOGGED, mapi::olYesNo, m_ItemHasBeenLogged,
                              false);
        utils.SetUserProperty(source->UserProperties(), PLHPROP_SHARED, mapi::olYesNo,
                              m_ItemHasBeenRoutedToShared, false);
        utils.SaveItem(source, false);
      }
    }
  } catch (...) {
    Recorded("Step_Final").Log();
    // The copies stay, linked to their contacts: a source that does not list
    // them only goes unaudited. The user hears that the item may be missing.
    m_ErrorEncountered = true;
  }
  if (!finished) FinishCopies();
  Kill(false);
}

// The source item: the one held, or, while a working copy stands in for it,
// the one its identifiers find; none when it has gone (moved or deleted
// meanwhile). One that cannot be opened is an error, not an item that has
// gone: errors reach the caller. One found is held from then on: what the
// final step writes to it stays in that object until a save, so Kill must
// save the same object, as it does without a working copy.
std::shared_ptr<ol::Item> JobProcess::FindSourceItem() {
  if (m_Item || m_SourceEntryID.empty() || m_SourceStoreID.empty()) return m_Item;
  try {
    m_Item = com::Required(AddinHost().Namespace())->GetItemFromID(m_SourceEntryID, m_SourceStoreID);
  } catch (...) {
    if (com::CurrentError().Number() != mapi::errNotFound) throw;
  }
  return m_Item;
}

// The copies are finished only now that their source links them (or is
// about to go, routed): a copy still tagged "Processing" is one that nothing
// may rely on yet. A copy whose save fails keeps its tag and its link. True
// when every copy is finished. Never raises.
bool JobProcess::FinishCopies() {
  bool all = true;
  for (const auto& list : {m_DerivedLogItems, m_DerivedSharedCopies}) {
    for (const auto& entry : *list) {
      try {
        auto& utils = *com::Required(AddinHost().Utils());
        utils.SetUserProperty(entry.item->UserProperties(), PLHPROP_TAG, mapi::olText, "", true);
        utils.SaveItem(entry.item, false);
      } catch (...) {
        Recorded("FinishCopies").Log();
        m_ErrorEncountered = true;
        all = false;
      }
    }
  }
  return all;
}

void JobProcess::pSetupItemCopy(const std::shared_ptr<ol::Item>& Item) {
  LoggedItemsLink link;
  try {
    pLinkAssocContactsToItem(*m_AssocContacts, Item);
    auto& utils = *com::Required(AddinHost().Utils());
    struct CopyList {
      const std::shared_ptr<ItemList>& copies;
      const char* entries;
      const char* stores;
      const char* kind;
    };
    for (const auto& list : {CopyList{m_DerivedLogItems, PLHPROP_LOGGED_ENTRYIDS, PLHPROP_LOGGED_STOREIDS,
                                      "' to logged item in folder '"},
                             CopyList{m_DerivedSharedCopies, PLHPROP_SHARED_ENTRYIDS, PLHPROP_SHARED_STOREIDS,
                                      "' to shared copy in folder '"}}) {
      if (list.copies->Count() == 0) continue;
      if (list.copies == m_DerivedLogItems)
        utils.SetUserProperty(Item->UserProperties(), PLHPROP_LOGGED, mapi::olYesNo, true, false);
      link.Initialize(m_Addin, Item, list.entries, list.stores);
      for (const auto& copy : *list.copies) {
        link.LinkToItem(copy.item);
        modErrorHandling::LogMessage("Linked '" + m_ItemText + "' from folder '" + Item->Parent()->Name() +
                                         list.kind + copy.item->Parent()->Name() + "'",
                                     false);
      }
      link.Kill();
    }
  } catch (...) {
    auto e = Recorded("pSetupItemCopy");
    link.Kill();
    e.Raise();
    throw;
  }
}

void JobProcess::pLinkAssocContactsToItem(const ContactList& AssocContacts,
                                          const std::shared_ptr<ol::Item>& Item) {
  Propagates(kModule, "pLinkAssocContactsToItem", [&] {
    auto& utils = *com::Required(AddinHost().Utils());
    for (const auto& entry : AssocContacts) {
      try {
        utils.AddToLinksCollection(Item->Links(), entry.item);
      } catch (...) {
        const com::Error e = com::CurrentError();
        std::string name, folder;
        IgnoreErrors([&] { name = entry.item->FullName(); });
        IgnoreErrors([&] { folder = Item->Parent()->Name(); });
        modErrorHandling::LogWarning("Failed to link '" + name + "' to copy of '" + m_ItemText +
                                     "' in folder '" + folder + "'" + "\r\n\r\n" + "Error " +
                                     std::to_string(e.Number()) + ": " + e.Description());
      }
    }
  });
}

// ---------------------------------------------------------------------------
// Copying

std::shared_ptr<ol::Item> JobProcess::CopyTo(const std::shared_ptr<ol::MAPIFolder>& Folder) {
  return Propagates(kModule, "CopyTo", [&]() -> std::shared_ptr<ol::Item> {
    if (!m_WorkingCopy && !m_Item) return nullptr;
    // The library's copy is unknown to the first client version, and notes
    // have no item of the library.
    if (com::Required(AddinHost().Utils())->Outlook9() || std::dynamic_pointer_cast<ol::NoteItem>(Item()))
      return pCopyTo1(Folder);
    return m_UseRedemptionCopy ? pCopyTo2(Folder) : pCopyTo1(Folder);
  });
}

// Deletes the item these identifiers find, when one is there. False when
// it stays behind. Never raises.
bool JobProcess::DeleteLeftBehind(const std::string& EntryID, const std::string& StoreID) {
  std::shared_ptr<ol::Item> left;
  if (EntryID.empty() ||
      !IgnoreErrors([&] { left = com::Required(AddinHost().Namespace())->GetItemFromID(EntryID, StoreID); }))
    return true;
  bool deleted = false;
  IgnoreErrors([&] { deleted = com::Required(AddinHost().Utils())->PermDeleteItem(left); });
  return deleted;
}

std::shared_ptr<ol::Item> JobProcess::pCopyTo1(const std::shared_ptr<ol::MAPIFolder>& Folder) {
  std::string tempEntryID, tempStoreID;
  std::shared_ptr<ol::Item> temp, moved;
  try {
    auto& utils = *com::Required(AddinHost().Utils());
    auto item = Item();
    temp = item->Copy();
    if (utils.GetUserProperty(temp->UserProperties(), PLHPROP_TAG).AsString().empty())
      utils.SetUserProperty(temp->UserProperties(), PLHPROP_TAG, mapi::olText, PLHTAG_PROCESSING, true);
    if (utils.FoldersSame(Folder, item->Parent(), false)) return temp;

    utils.SaveItem(temp, false);
    tempEntryID = temp->EntryID();
    tempStoreID = com::Required(temp->Parent())->StoreID();
    moved = temp->Move(Folder);
    // The client's move can lose the contact links.
    auto links = item->Links();
    if (links->Count() > 0 && moved->Links()->Count() == 0)
      for (std::int32_t i = 1; i <= links->Count(); ++i) moved->Links()->Add(links->Item(i)->Item());
    // A folder that converts what is moved into it keeps the item itself as
    // an attachment of the converted copy.
    if (moved->TypeName() != item->TypeName()) {
      auto attachments = moved->Attachments();
      if (attachments->Count() > 0) attachments->Remove(1);
      attachments->Add(com::ObjectPtr(item), 1);
    }
    // A move that copied leaves the temporary copy behind. One that cannot
    // be deleted fails the copy, whose clean-up tries once more.
    if (!DeleteLeftBehind(tempEntryID, tempStoreID))
      com::Raise(mapi::errFail, kModule, "The temporary copy could not be deleted");
    return moved;
  } catch (...) {
    auto e = Recorded("pCopyTo1");
    // The client saves a copy as it makes it: one that fails before the move
    // is already in the item's folder.
    if (temp && !moved) IgnoreErrors([&] { com::Required(AddinHost().Utils())->PermDeleteItem(temp); });
    DeleteLeftBehind(tempEntryID, tempStoreID);
    if (moved) IgnoreErrors([&] { com::Required(AddinHost().Utils())->PermDeleteItem(moved); });
    e.Raise();
    throw;
  }
}

std::shared_ptr<ol::Item> JobProcess::pCopyTo2(const std::shared_ptr<ol::MAPIFolder>& Folder) {
  std::string newEntryID, newStoreID;
  std::shared_ptr<ol::Item> copy;
  try {
    auto& addin = AddinHost();
    auto& utils = *com::Required(addin.Utils());
    auto session = com::Required(addin.RDOSession());
    auto item = Item();
    auto source = session->GetItemFor(item);
    auto libraryFolder = session->GetFolderFromID(Folder->EntryID(), Folder->StoreID());
    auto created = libraryFolder->Items()->Add(utils.OLItemType(item));
    source->CopyTo(created);
    if (utils.GetRDOUserProperty(created->UserProperties(), PLHPROP_TAG).AsString() != PLHTAG_PROCESSING) {
      modErrorHandling::LogWarning(
          std::string("Redemption RDO failed to copy the PLHTAG user property.  If item is being ") +
          "copied to a monitored folder, infinite loop could result.");
      utils.SetRDOUserProperty(created->UserProperties(), PLHPROP_TAG, mapi::olText, PLHTAG_PROCESSING,
                               false);
    }
    pCopyFieldsRedemptionDidnt(item, *created);
    utils.SaveRDOItem(created, false);
    newEntryID = created->EntryID();
    newStoreID = com::Required(created->Parent())->StoreID();
    created.reset();
    auto ns = com::Required(addin.Namespace());
    copy = ns->GetItemFromID(newEntryID, newStoreID);
    if (!utils.FoldersSame(copy->Parent(), Folder, false)) {
      modErrorHandling::LogWarning("Adding an item to '" + Folder->Name() + "' created an item in '" +
                                   copy->Parent()->Name() + "' instead");
      copy = copy->Move(Folder);
      if (!DeleteLeftBehind(newEntryID, newStoreID))
        com::Raise(mapi::errFail, kModule, "The misplaced copy could not be deleted");
    }
    return copy;
  } catch (...) {
    auto e = Recorded("pCopyTo2");
    // A copy saved before the failure would stay behind tagged "Processing",
    // a stray that nothing links: it goes, as the client way's does.
    DeleteLeftBehind(newEntryID, newStoreID);
    if (copy) IgnoreErrors([&] { com::Required(AddinHost().Utils())->PermDeleteItem(copy); });
    e.Raise();
    throw;
  }
}

void JobProcess::pCopyFieldsRedemptionDidnt(const std::shared_ptr<ol::Item>& Item, mapi::TVLRDOItem& New) {
  try {
    if (Item->MessageClass() != New.MessageClass()) New.SetMessageClass(Item->MessageClass());
    auto utils = com::Required(AddinHost().MAPIUtils());
    const auto source = Item->MAPIOBJECT();
    const auto target = New.MAPIOBJECT();
    for (std::int32_t tag : {mapi::PR_CLIENT_SUBMIT_TIME, mapi::PR_MESSAGE_DELIVERY_TIME})
      utils->SetProp(target, tag, utils->GetProp(source, tag), false);
    if (std::dynamic_pointer_cast<ol::MailItem>(Item) &&
        (utils->GetProp(source, mapi::PR_MESSAGE_FLAGS).AsLong() & mapi::MSGFLAG_UNSENT) == 0)
      New.SetSent(true);
  } catch (...) {
    auto e = Recorded("pCopyFieldsRedemptionDidnt");
    modErrorHandling::LogWarning(
        "Failed to set fields that Redemption didn't copy.  See next error log entry for details.");
    modErrorHandling::LogError(e);
  }
}

void JobProcess::pDeleteLinks(const std::shared_ptr<ol::Item>& Item) {
  Propagates(kModule, "pDeleteLinks", [&] {
    auto links = Item->Links();
    while (links->Count() > 0) links->Remove(1);
  });
}

void JobProcess::StripAttachments(const std::shared_ptr<ol::Item>& Item) {
  Propagates(kModule, "StripAttachments", [&] {
    std::shared_ptr<ol::Attachments> attachments;
    IgnoreErrors([&] { attachments = Item->Attachments(); });
    if (!attachments) return;
    while (attachments->Count() > 0) attachments->Remove(1);
  });
}
