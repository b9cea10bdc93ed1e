/*
 * Reaches the mail client's folders through the add-in object's Namespace and Utils members. Open
 * resolves identifiers to a folder, and Path asks Utils for the folder's display path. Pick
 * reopens the client's picker until a folder passes both the kind check and the optional Refusal.
 * PickInto writes to the caller's fields only after a folder is accepted.
 */
#include "options/FolderPicker.h"

#include <algorithm>

#include "host/com/Error.h"
#include "host/forms/TextBox.h"
#include "host/outlook/MAPIFolder.h"
#include "host/outlook/NameSpace.h"
#include "host/win/MessageBox.h"
#include "support/modResourceAccess.h"

namespace options {

namespace {
// Resource id of the title used on the box that refuses a folder.
constexpr std::int32_t kInvalidFolderTitle = 2110;
}

std::shared_ptr<ol::NameSpace> FolderPicker::Namespace() const {
  // The namespace is fetched from the add-in object on each call, not kept.
  return com::Required(com::As<ol::NameSpace>(com::CallByName(m_Parleyhold, "Namespace").AsObject()));
}

std::shared_ptr<ol::MAPIFolder> FolderPicker::Open(const std::string& EntryID,
                                                   const std::string& StoreID) const {
  // An empty entry identifier is refused before the namespace is asked.
  if (EntryID.empty()) com::Raise(com::errInvalidCall, "FolderPicker", "No folder is set");
  return com::Required(Namespace()->GetFolderFromID(EntryID, StoreID));
}

std::string FolderPicker::Path(const std::shared_ptr<ol::MAPIFolder>& Folder) const {
  const com::ObjectPtr utils = com::CallByName(m_Parleyhold, "Utils").AsObject();
  // The folder is passed as an object argument to the add-in's FullMAPIPathName, and its string
  // result is the path.
  return com::CallByName(utils, "FullMAPIPathName", {com::Variant(com::ObjectPtr(Folder))}).AsString();
}

std::optional<FolderPicker::Picked> FolderPicker::Pick(const std::vector<std::int32_t>& Accepted,
                                                       std::int32_t WrongKindMessage,
                                                       const Refusal& Refuse) const {
  const auto ns = Namespace();
  // Loops until a folder is accepted or the picker returns none, which is a cancel.
  for (;;) {
    const auto folder = ns->PickFolder();
    if (!folder) return std::nullopt;
    Picked picked{folder->EntryID(), folder->StoreID(), {}};
    std::int32_t refusal = 0;
    // The kind check comes first; Refuse is asked only about folders of an accepted kind, and an
    // empty Refuse accepts them all.
    if (std::find(Accepted.begin(), Accepted.end(), folder->DefaultItemType()) == Accepted.end())
      refusal = WrongKindMessage;
    else if (Refuse)
      refusal = Refuse(picked.EntryID, picked.StoreID);
    if (refusal == 0) {
      // The path is read only for an accepted folder.
      picked.Path = Path(folder);
      return picked;
    }
    // The refusal value is also the message's resource id; once the box is closed, the loop opens
    // the picker again.
    win::MsgBox(modResourceAccess::GetResString(refusal), win::vbOKOnly | win::vbCritical,
                modResourceAccess::GetResString(kInvalidFolderTitle));
  }
}

bool FolderPicker::PickInto(const std::vector<std::int32_t>& Accepted, std::int32_t WrongKindMessage,
                            std::string& EntryID, std::string& StoreID, forms::TextBox& Box,
                            const Refusal& Refuse) const {
  const auto picked = Pick(Accepted, WrongKindMessage, Refuse);
  if (!picked) return false;
  // Nothing is assigned until Pick succeeds, so a cancel, or a raise inside Pick, leaves EntryID,
  // StoreID and Box unchanged.
  EntryID = picked->EntryID;
  StoreID = picked->StoreID;
  Box.SetText(picked->Path);
  return true;
}

}  // namespace options
