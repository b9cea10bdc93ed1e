#include "addin/logging/JobChanged.h"

#include <cstddef>
#include <utility>

#include "addin/core/ItemMarkers.h"
#include "addin/core/PLHUtils.h"
#include "addin/core/RegSettings.h"
#include "addin/core/modResource.h"
#include "addin/jobs/JobQueue.h"
#include "addin/logging/JobAudit.h"
#include "addin/tracking/ITrackingHost.h"
#include "addin/tracking/LoggedItemsLink.h"
#include "host/com/Date.h"
#include "host/com/Error.h"
#include "host/mapi/TVLMAPIUtils.h"
#include "host/mapi/Tags.h"
#include "host/outlook/ContactItem.h"
#include "host/outlook/Item.h"
#include "host/outlook/MAPIFolder.h"
#include "host/outlook/NameSpace.h"
#include "host/outlook/UserProperties.h"
#include "host/win/Clock.h"
#include "support/CachedError.h"
#include "support/modErrorHandling.h"

namespace {

const char kModule[] = "JobChanged";

}  // namespace

std::shared_ptr<JobChanged> JobChanged::Self() {
  return std::dynamic_pointer_cast<JobChanged>(shared_from_this());
}

// ---------------------------------------------------------------------------
// The audit rule

void JobChanged::Initialize(std::shared_ptr<ITrackingHost> AddinApp, const std::shared_ptr<ol::Item>& Item) {
  auto self = Self();
  auto fail = [&](const CachedError&) {
    m_ErrorEncountered = true;
    Kill(false);
  };
  LogsAndRecovers(kModule, "Initialize", fail, [&] {
    if (!AuditDue(*com::Required(AddinApp), Item)) return;

    m_AddinKillSink = AddinApp->KillEvent().Subscribe([this] { Addin_Kill(); });
    m_SettingsChangedSink = AddinApp->RegSettingsChangedEvent().Subscribe(
        [this](const std::shared_ptr<::RegSettings>& Old) { Addin_RegSettingsChanged(Old); });
    m_Addin = std::move(AddinApp);
    m_JobAudits.Clear();
    auto& utils = *com::Required(m_Addin->Utils());
    auto queue = com::Required(m_Addin->JobQueue());

    auto contact = std::dynamic_pointer_cast<ol::ContactItem>(Item);
    m_ItemText = contact ? contact->FullName() : Item->Subject();
    modErrorHandling::LogMessage("Begin auditing for item '" + m_ItemText + "'", false);
    m_TaskKey = queue->TaskListAdd(modResource::AuditCaption(Item) + m_ItemText,
                                   modResource::ItemTypeResID(Item), 1, false);

    // Held before it is tagged: Kill clears the tag of the item it holds, so
    // a save that fails must not leave it saved as "Processing".
    m_Item = Item;
    utils.SetUserProperty(Item->UserProperties(), PLHPROP_TAG, mapi::olText, PLHTAG_PROCESSING, true);
    utils.SaveItem(Item, false);

    queue->Queue(self, 0);
  });
}

bool JobChanged::AuditDue(ITrackingHost& Addin, const std::shared_ptr<ol::Item>& Item) {
  auto& utils = *com::Required(Addin.Utils());
  if (!com::Required(Addin.RegSettings())->AuditTrail()) return false;
  // A change raised by the add-in's own save is its own work, whatever the
  // interval: with an interval of 0 the save that ends a change job would
  // otherwise start the next one, inside that save.
  if (utils.SquelchItemSend()) return false;
  const auto props = com::Required(Item)->UserProperties();
  if (!utils.GetUserProperty(props, PLHPROP_TAG).AsString().empty()) return false;
  if (!utils.GetUserProperty(props, PLHPROP_LOGGED).AsBool() &&
      !utils.GetUserProperty(props, PLHPROP_SHARED).AsBool())
    return false;
  mapi::PropValue audited;
  IgnoreErrors([&] {
    audited =
        utils.GetNamedProp(Item->MAPIOBJECT(), PLHPROP_LASTAUDITED, mapi::PT_SYSTIME, false, PLHPROP_GUID);
  });
  if (audited.IsEmpty()) return true;
  // In whole seconds, as the date type counts them: due once exactly the
  // interval has passed.
  return com::Date::SecondsBetween(audited.AsDate(), win::Now()) >=
         com::Required(Addin.RegSettings())->MinAuditInterval();
}

// ---------------------------------------------------------------------------
// The audit jobs

void JobChanged::Activate() {
  auto self = Self();
  if (ValidateItem()) Step1_CreateJobAudits();
}

void JobChanged::Step1_CreateJobAudits() {
  auto fail = [&](const CachedError&) {
    if (!ValidateItem()) return;
    m_ErrorEncountered = true;
    Kill(false);
  };
  LogsAndRecovers(kModule, "Step1_CreateJobAudits", fail, [&] {
    modErrorHandling::LogMessage("Searching for derived items for item '" + m_ItemText + "'", false);
    pCreateJobAuditsFor(PLHPROP_LOGGED_ENTRYIDS, PLHPROP_LOGGED_STOREIDS);
    pCreateJobAuditsFor(PLHPROP_SHARED_ENTRYIDS, PLHPROP_SHARED_STOREIDS);
    if (!m_Killed && m_JobAudits.Count() == 0) Step_Final();
  });
}

void JobChanged::pCreateJobAuditsFor(const char* EntryIDsName, const char* StoreIDsName) {
  LoggedItemsLink link;
  auto releaseLink = [&] { link.Kill(); };
  PropagatesAfter(kModule, "pCreateJobAuditsFor", releaseLink, [&] {
    link.Initialize(m_Addin, m_Item, EntryIDsName, StoreIDsName);
    if (!link.Validate()) {
      link.Kill();
      return;
    }
    const mapi::PropValue entryList = link.LinkedEntryIDs();
    const mapi::PropValue storeList = link.LinkedStoreIDs();
    link.Kill();
    const auto& entries = entryList.AsList();
    const auto& stores = storeList.AsList();
    auto ns = com::Required(m_Addin->Namespace());
    auto& utils = *com::Required(m_Addin->Utils());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (m_Killed) return;
      // Linking pads the store list to the entry list's length, so an entry
      // without its store is damage done to the lists since: the change
      // fails with its message rather than leave the copies past it unaudited
      // without a word.
      if (i >= stores.size())
        com::Raise(com::errSubscript, kModule,
                   std::string("The list '") + EntryIDsName + "' names more copies than '" + StoreIDsName +
                       "' names stores.");
      if (entries[i].empty() || stores[i].empty()) continue;
      std::shared_ptr<ol::Item> copy;
      // A copy that was deleted or moved gives no item.
      IgnoreErrors([&] { copy = ns->GetItemFromID(entries[i], stores[i]); });
      if (!copy) continue;
      if (!MadeByTheAddin(copy)) {
        modErrorHandling::LogWarning("Item '" + m_ItemText + "' names an item in folder '" +
                                     copy->Parent()->Name() +
                                     "' that the add-in did not make; it is not audited.");
        continue;
      }
      const std::string key = utils.GenerateKey();
      auto job = std::make_shared<JobAudit>();
      m_JobAudits.Add(job, key);
      job->Initialize(Self(), m_Item, copy, key);
    }
  });
}

// The link lists are read from the item, and an item that comes already
// marked logged is never screened, so the lists it came with stay: only a
// copy the add-in made is one whose body an audit may edit. A copy is
// marked with the folder it was filed into and lies there, wherever that
// folder has moved since; the user's own item never is, not even one a stop
// left untagged and unmarked as a copy is. A copy carries the add-in's tag
// from the moment it is made, and never its marks, made before its item
// was marked. Copies made before they were marked so are known by their
// folder alone: one a folderset files into now.
bool JobChanged::MadeByTheAddin(const std::shared_ptr<ol::Item>& Copy) {
  auto& utils = *com::Required(m_Addin->Utils());
  if (utils.GetUserProperty(Copy->UserProperties(), PLHPROP_TAG).IsEmpty() || utils.CarriesMarks(Copy))
    return false;
  auto& ids = *com::Required(m_Addin->MAPIUtils());
  const std::string folder = com::Required(Copy->Parent())->EntryID();
  const mapi::PropValue filedIn =
      utils.GetNamedProp(Copy->MAPIOBJECT(), PLHPROP_FILEDIN, mapi::PT_STRING8, false);
  if (!filedIn.IsEmpty()) return ids.CompareIDs(filedIn.AsString(), folder);
  auto& settings = *com::Required(m_Addin->RegSettings());
  for (const auto* list : {settings.JournalFolderEntryIDs().get(), settings.EmailFolderEntryIDs().get(),
                           settings.SharedCalendarEntryIDs().get(), settings.SharedJournalEntryIDs().get(),
                           settings.SharedTaskListEntryIDs().get()}) {
    if (!list) continue;
    for (std::int32_t i = 1; i <= list->Count(); ++i)
      if (!list->Item(i).empty() && ids.CompareIDs(list->Item(i), folder)) return true;
  }
  return false;
}

void JobChanged::JobAuditFinished(const std::string& colKey) {
  Propagates(kModule, "JobAuditFinished", [&] {
    m_JobAudits.Remove(colKey);
    if (!m_Killed && m_JobAudits.Count() == 0) Step_Final();
  });
}

void JobChanged::Step_Final() {
  Logs(kModule, "Step_Final", [&] { Kill(false); });
}

// ---------------------------------------------------------------------------
// The end of the job

void JobChanged::Kill(bool ForceNoDialog) {
  auto self = Self();
  if (!BeginKill()) return;
  ReportFailure(ForceNoDialog, m_Addin, HideMsg_ProblemAuditingItem, 2800,
                "Failed auditing item: '" + m_ItemText + "'");
  if (!m_TaskKey.empty()) {
    IgnoreErrors([&] { com::Required(m_Addin->JobQueue())->TaskListRemove(m_TaskKey); });
    m_TaskKey.clear();
  }
  if (auto item = std::move(m_Item))
    IgnoreErrors([&] { com::Required(m_Addin->Utils())->StampAndUntag(item); });
  m_AddinKillSink.Reset();
  m_SettingsChangedSink.Reset();
  m_Addin.reset();
}

bool JobChanged::ValidateItem() {
  if (m_Killed) return false;
  auto gone = [&](const CachedError&) {
    modErrorHandling::LogWarning("The item '" + m_ItemText + "' is no longer available.");
    m_ErrorEncountered = true;
    Kill(false);
    return false;
  };
  return LogsAndRecovers(kModule, "ValidateItem", gone, [&] {
    com::Required(m_Item)->Subject();
    return true;
  });
}

void JobChanged::Addin_Kill() {
  Kill(true);
}

void JobChanged::Addin_RegSettingsChanged(const std::shared_ptr<::RegSettings>&) {
  IgnoreErrors([&] {
    if (!com::Required(m_Addin->RegSettings())->AuditTrail()) Kill(false);
  });
}

void JobChanged::Abort() {
  modErrorHandling::LogMessage("Aborted auditing item: '" + m_ItemText + "'", false);
  Kill(true);
}
