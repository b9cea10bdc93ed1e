// The logging job's screening (JobProcess.h): which items it takes on, which
// it skips and which it marks not logged for good, and the sender's
// addresses that screening and the address search read.
#include <utility>

#include "addin/core/ItemMarkers.h"
#include "addin/core/PLHUtils.h"
#include "addin/core/RegSettings.h"
#include "addin/logging/JobProcess.h"
#include "addin/tracking/ITrackingHost.h"
#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/mapi/TVLAddressEntry.h"
#include "host/mapi/TVLCurrentUser.h"
#include "host/mapi/TVLSafeItem.h"
#include "host/mapi/TVLSafeRecipient.h"
#include "host/mapi/TVLSafeRecipients.h"
#include "host/mapi/TVLTaskItem.h"
#include "host/mapi/Tags.h"
#include "host/outlook/AppointmentItem.h"
#include "host/outlook/Constants.h"
#include "host/outlook/Item.h"
#include "host/outlook/Links.h"
#include "host/outlook/MAPIFolder.h"
#include "host/outlook/NameSpace.h"
#include "host/outlook/TaskItem.h"
#include "host/outlook/UserProperties.h"
#include "support/CachedError.h"
#include "support/PLHGlobal.h"
#include "support/modErrorHandling.h"

namespace {

// Screens an item that is about to be logged. pPreScreen runs the general screening first. It then
// skips items that already carry the logged property, voice-mail message classes, and tasks in the
// default Tasks folder that the user does not own. It marks as not logged any item that is
// personal, private or confidential, has no recipients or links, or comes from inside the
// organisation. Skip only logs; MarkNotLogged also writes and saves the mark. SafeItemOnce keeps
// one safe item for the current Item, which the recipient check and the sender lookups share.
const char kModule[] = "JobProcess";

// The message classes of a voice-mail system whose messages are never logged.
constexpr std::string_view kVoiceMailPrefix = "IPM.NOTE.APPLIEDVOICETECHNOLOGY.";

// The organisation component of an X.500 address: the text
// after "/O=" up to the next "/" or the end; empty when there is none.
std::string Organisation(const std::string& Address) {
  // The search is case-sensitive, so callers pass upper-cased addresses. Example:
  // "/O=ACME/OU=SALES" gives o = 0 and s = 7, so the result is substr(3, 4), "ACME".
  const auto o = Address.find("/O=");
  if (o == std::string::npos) return {};
  const auto s = Address.find('/', o + 3);
  return Address.substr(o + 3, s == std::string::npos ? std::string::npos : s - (o + 3));
}

}  // namespace

bool JobProcess::Skip(const std::string& Reason) {
  // Returns false so that screening can end with `return Skip(...)`, which turns the item down.
  modErrorHandling::LogMessage("Item '" + m_ItemText + "' skipped because " + Reason, false);
  return false;
}

void JobProcess::MarkNotLogged(ITrackingHost& Addin, const std::shared_ptr<ol::Item>& Item,
                               const std::string& Reason) {
  modErrorHandling::LogMessage(
      "Item '" + m_ItemText + "' being marked not-logged and aborted because " + Reason, false);
  auto& utils = *com::Required(Addin.Utils());
  // Writes false rather than removing the property, so the value is no longer empty; the next
  // screening of this item then stops at the "already marked logged" check.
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
    // Any stored value counts, even the false that MarkNotLogged writes, so an item is screened in
    // full only while the property is still empty.
    if (!logged.IsEmpty()) return Skip("already marked logged");
    modErrorHandling::LogMessage(
        "'" + m_ItemText + "' has PLH Logged property of '" + logged.AsString() + "'; continuing screening.",
        false);

    std::string messageClass;
    // If the class cannot be read, it stays empty and cannot match the prefix, so screening goes
    // on.
    IgnoreErrors([&] { messageClass = Item->MessageClass(); });
    // substr on a shorter class returns the whole class. Upper-casing against the upper-case
    // prefix makes the match case-insensitive.
    if (com::UCase(messageClass.substr(0, kVoiceMailPrefix.size())) == kVoiceMailPrefix)
      return Skip("AVT MessageClass");

    if (auto task = std::dynamic_pointer_cast<ol::TaskItem>(Item)) {
      // Ownership is checked only for tasks in the default Tasks folder; tasks in any other folder
      // pass this step.
      if (utils.FoldersSame(Item->Parent(), ns->GetDefaultFolder(ol::olFolderTasks), false)) {
        auto safeTask = PLHGlobal::CreateRedemptionObjectAs<mapi::TVLTaskItem>(PLHGlobal::TVLTaskItem);
        safeTask->SetItem(Item);
        if (utils.Outlook9()) {
          // On this branch, a task counts as someone else's if it has any recipients or names a
          // delegator.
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
    // A read that fails leaves 0, which is none of the three levels below, so the item is not
    // marked for this reason.
    IgnoreErrors([&] { sensitivity = Item->Sensitivity(); });
    if (sensitivity == ol::olPersonal || sensitivity == ol::olPrivate || sensitivity == ol::olConfidential) {
      MarkNotLogged(Addin, Item, "Item is marked personal/private/confidential");
      return false;
    }
    if (HasNoLinksOrRecipients(Addin, Item)) {
      MarkNotLogged(Addin, Item, "Item has no links or recipients");
      return false;
    }
    // Incoming items are held to the sender rule only when the setting asks for it, and the user's
    // own address counts as internal here.
    if (IsIncoming && settings->IgnoreItemsFromInternal() && ItemFromInternalUser(Addin, Item, false)) {
      MarkNotLogged(Addin, Item, "Item has no links or recipients outside organization");
      return false;
    }
    // Appointments in the default Calendar are checked whatever their direction. The user's own
    // address is excluded, so the user's own meetings are not marked by this step.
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
  // The cache is keyed on the pointer, so a different shared_ptr to the same item fetches a new
  // safe item.
  if (!m_SafeItem || m_SafeItemOf != Item) {
    m_SafeItem = com::Required(com::Required(Addin.Utils())->SafeItemOf(Item));
    m_SafeItemOf = Item;
  }
  return m_SafeItem;
}

bool JobProcess::HasNoLinksOrRecipients(ITrackingHost& Addin, const std::shared_ptr<ol::Item>& Item) {
  bool none = false;
  // An error in this outer block leaves none false, so an item whose counts cannot be read is not
  // marked.
  IgnoreErrors([&] {
    std::shared_ptr<mapi::TVLSafeItem> safe;
    IgnoreErrors([&] { safe = SafeItemOnce(Addin, Item); });
    // Without a safe item, recipients count as 0 and the Links count alone decides.
    const std::int32_t recipients = safe ? safe->Recipients()->Count() : 0;
    none = recipients == 0 && Item->Links()->Count() == 0;
  });
  return none;
}

std::string JobProcess::SenderAddress(ITrackingHost& Addin, bool SMTP, const std::shared_ptr<ol::Item>& Item,
                                      std::shared_ptr<mapi::TVLSafeItem> SafeItem) {
  // On any error, logs a warning and the error and returns an empty address.
  auto none = [&](const CachedError& e) {
    modErrorHandling::LogWarning("Could not retrieve originator address for item '" + m_ItemText + "' " +
                                 m_ItemDateText + ".  Error logged next.");
    modErrorHandling::LogError(e);
    return std::string();
  };
  return Recovers(kModule, "SenderSMTPAddress", none, [&] {
    // At least one of Item and SafeItem is needed; SafeItem takes precedence.
    if (!Item && !SafeItem) com::Raise(com::errInvalidCall);
    if (!SafeItem) SafeItem = com::Required(com::Required(Addin.Utils())->SafeItemOf(Item));
    const auto [smtp, native] = SenderAddresses(*SafeItem);
    return SMTP ? smtp : native;
  });
}

std::pair<std::string, std::string> JobProcess::SenderAddresses(mapi::TVLSafeItem& SafeItem) {
  return Propagates(kModule, "SenderAddresses", [&] {
    std::string smtp, native;
    auto sender = SafeItem.Sender();
    if (!sender) {
      // Report items often have no sender entry, so the warning is left out for them.
      if (!SafeItem.SupportsInterface(mapi::TVLSafeItem::IID_SafeReportItem))
        modErrorHandling::LogWarning("AddressEntry could not be retrieved for the sender of '" + m_ItemText +
                                     "' " + m_ItemDateText + ".  Resorting to " +
                                     "old method of retrieving originator address.");
      const std::string address = SafeItem.Fields(mapi::PR_SENDER_EMAIL_ADDRESS).AsString();
      const std::string upper = com::UCase(address);
      // Both "/OU=" and "/O=" must appear; "/OU=" does not contain "/O=", so an address with only
      // one of them is taken as SMTP.
      if (upper.find("/OU=") != std::string::npos && upper.find("/O=") != std::string::npos)
        native = address;
      else
        smtp = address;
    } else {
      // The stored address type takes precedence over the entry's own. Types other than SMTP and
      // EX leave both addresses empty.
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
  // Any error makes the item count as not internal, so it is not marked.
  auto notInternal = [](const CachedError&) { return false; };
  return LogsAndRecovers(kModule, "ItemFromInternalUser", notInternal, [&] {
    // When the safe item cannot be had, each read of the sender tries again
    // and reports as it does on its own.
    std::shared_ptr<mapi::TVLSafeItem> safe;
    IgnoreErrors([&] { safe = SafeItemOnce(Addin, Item); });
    // The native address comes first; the SMTP address is read only on the SMTP branch below.
    std::string sender = com::UCase(SenderAddress(Addin, false, Item, safe));
    const std::string user = com::UCase(
        PLHGlobal::CreateRedemptionObjectAs<mapi::TVLCurrentUser>(PLHGlobal::TVLCurrentUser)->Address());
    if (ExcludeCurrentUser && user == sender) return false;

    const auto o = user.find("/O=");
    // An SMTP-style user has an '@', no "/O=", and no '/' from index 2 onward.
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
    // The user's organisation must be non-empty and followed by a '/'; otherwise this raises and
    // the result is false.
    if (o == std::string::npos || user.find('/', o + 3) == std::string::npos || org.empty())
      com::Raise(com::errInvalidCall);
    // Example: the user "/O=ACME/OU=X" and the sender "/O=ACMEWIDGETS/OU=Y" give "ACME" and
    // "ACMEWIDGETS", so the result is false.
    return sender.find("/O=") != std::string::npos && Organisation(sender) == org;
  });
}
