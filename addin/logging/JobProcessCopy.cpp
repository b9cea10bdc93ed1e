// The two ways of copying an item into a folder (JobProcess.h): the
// client's copy and move, and the library's copy of its fields.
#include "addin/core/ItemMarkers.h"
#include "addin/core/PLHUtils.h"
#include "addin/logging/JobProcess.h"
#include "addin/tracking/ITrackingHost.h"
#include "host/com/Error.h"
#include "host/mapi/TVLMAPIUtils.h"
#include "host/mapi/TVLRDOFolder.h"
#include "host/mapi/TVLRDOItem.h"
#include "host/mapi/TVLRDOItems.h"
#include "host/mapi/TVLRDOSession.h"
#include "host/mapi/TVLSafeRecipient.h"
#include "host/mapi/Tags.h"
#include "host/outlook/Attachments.h"
#include "host/outlook/Item.h"
#include "host/outlook/Link.h"
#include "host/outlook/Links.h"
#include "host/outlook/MAPIFolder.h"
#include "host/outlook/MailItem.h"
#include "host/outlook/NameSpace.h"
#include "host/outlook/NoteItem.h"
#include "host/outlook/UserProperties.h"
#include "support/CachedError.h"
#include "support/modErrorHandling.h"

namespace {

const char kModule[] = "JobProcess";

}  // namespace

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

bool JobProcess::DeleteLeftBehind(const std::string& EntryID, const std::string& StoreID) {
  std::shared_ptr<ol::Item> left;
  if (EntryID.empty()) return true;
  // Only "not found" says it is not there.
  auto notThere = [](const CachedError&) {};
  const bool looked = IgnoreErrors([&] {
    RecoversFrom({mapi::errNotFound}, kModule, "DeleteLeftBehind", notThere,
                 [&] { left = com::Required(AddinHost().Namespace())->GetItemFromID(EntryID, StoreID); });
  });
  if (!looked) return false;
  if (!left) return true;
  bool deleted = false;
  IgnoreErrors([&] { deleted = com::Required(AddinHost().Utils())->PermDeleteItem(left); });
  return deleted;
}

std::shared_ptr<ol::Item> JobProcess::pCopyTo1(const std::shared_ptr<ol::MAPIFolder>& Folder) {
  std::string tempEntryID, tempStoreID;
  std::shared_ptr<ol::Item> temp, moved;
  // The client saves a copy as it makes it: one that fails before the move
  // is already in the item's folder.
  auto dropCopies = [&] {
    if (temp && !moved) IgnoreErrors([&] { com::Required(AddinHost().Utils())->PermDeleteItem(temp); });
    DeleteLeftBehind(tempEntryID, tempStoreID);
    bool deleted = !moved;
    if (moved) IgnoreErrors([&] { deleted = com::Required(AddinHost().Utils())->PermDeleteItem(moved); });
    if (!deleted) CopyLeftBehind();
  };
  return PropagatesAfter(kModule, "pCopyTo1", dropCopies, [&] {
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
  });
}

std::shared_ptr<ol::Item> JobProcess::pCopyTo2(const std::shared_ptr<ol::MAPIFolder>& Folder) {
  std::string newEntryID, newStoreID;
  std::shared_ptr<ol::Item> copy;
  bool misplacedMoved = false;
  // A copy saved before the failure would stay behind tagged "Processing",
  // a stray that nothing links: it goes, as the client way's does. The copy
  // held is the one saved, unless it is the one moved from there.
  auto dropCopies = [&] {
    bool gone = DeleteLeftBehind(newEntryID, newStoreID);
    bool deleted = false;
    if (copy) IgnoreErrors([&] { deleted = com::Required(AddinHost().Utils())->PermDeleteItem(copy); });
    if (misplacedMoved ? !(gone && deleted) : !(gone || deleted)) CopyLeftBehind();
  };
  return PropagatesAfter(kModule, "pCopyTo2", dropCopies, [&] {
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
      misplacedMoved = true;
      if (!DeleteLeftBehind(newEntryID, newStoreID))
        com::Raise(mapi::errFail, kModule, "The misplaced copy could not be deleted");
    }
    return copy;
  });
}

void JobProcess::CopyLeftBehind() {
  IgnoreErrors([&] {
    modErrorHandling::LogWarning("A copy of '" + m_ItemText + "' " + m_ItemDateText +
                                 " that failed could not be deleted; the item is not tried again.");
  });
  m_ErrorEncountered = true;
}

void JobProcess::pCopyFieldsRedemptionDidnt(const std::shared_ptr<ol::Item>& Item, mapi::TVLRDOItem& New) {
  auto warn = [](const CachedError& e) {
    modErrorHandling::LogWarning(
        "Failed to set fields that Redemption didn't copy.  See next error log entry for details.");
    modErrorHandling::LogError(e);
  };
  Recovers(kModule, "pCopyFieldsRedemptionDidnt", warn, [&] {
    if (Item->MessageClass() != New.MessageClass()) New.SetMessageClass(Item->MessageClass());
    auto utils = com::Required(AddinHost().MAPIUtils());
    const auto source = Item->MAPIOBJECT();
    const auto target = New.MAPIOBJECT();
    for (std::int32_t tag : {mapi::PR_CLIENT_SUBMIT_TIME, mapi::PR_MESSAGE_DELIVERY_TIME})
      utils->SetProp(target, tag, utils->GetProp(source, tag), false);
    if (std::dynamic_pointer_cast<ol::MailItem>(Item) &&
        (utils->GetProp(source, mapi::PR_MESSAGE_FLAGS).AsLong() & mapi::MSGFLAG_UNSENT) == 0)
      New.SetSent(true);
  });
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
