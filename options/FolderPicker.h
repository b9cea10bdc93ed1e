// The mail client's folders as the folderset dialogs reach them through the
// add-in's application object: opened by their identifiers, shown by their
// path, and chosen with the client's folder picker.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/com/Object.h"
#include "host/forms/Color.h"

namespace ol {
class MAPIFolder;
class NameSpace;
}  // namespace ol

namespace forms {
class TextBox;
}

namespace options {

// A folder's box in the folderset dialogs: the user cannot type into it, and
// it shows the folder's path, or string 2004 "(not found)" when the folder
// cannot be opened.
inline constexpr forms::OleColor kFolderBoxBack = forms::RGB(224, 224, 224);
inline constexpr std::int32_t kFolderNotFound = 2004;

class FolderPicker {
 public:
  explicit FolderPicker(com::ObjectPtr Parleyhold) : m_Parleyhold(std::move(Parleyhold)) {}

  // The folder with the two identifiers; raises when there is none (an
  // empty entry identifier included).
  std::shared_ptr<ol::MAPIFolder> Open(const std::string& EntryID, const std::string& StoreID) const;
  // The folder's path as the add-in shows it ("\Mailbox - Ann\Contacts").
  std::string Path(const std::shared_ptr<ol::MAPIFolder>& Folder) const;
  // Path of the folder with the identifiers; raises when it cannot be opened.
  std::string PathOf(const std::string& EntryID, const std::string& StoreID) const {
    return Path(Open(EntryID, StoreID));
  }

  // A refusal of a folder of the accepted kind, given its identifiers: the
  // id of the message that says why, or 0 to accept it.
  using Refusal = std::function<std::int32_t(const std::string& EntryID, const std::string& StoreID)>;
  // Shows the client's folder picker until the user chooses a folder whose
  // default item type is one of Accepted and that Refuse lets through, or
  // cancels (false). A folder of another kind is refused with the message
  // WrongKindMessage, one that Refuse stops with its own, each in a critical
  // box titled "Invalid Folder"; then the picker opens again. A chosen
  // folder's identifiers go into EntryID and StoreID and its path into Box,
  // all read first, so a failure leaves them as they were.
  bool PickInto(const std::vector<std::int32_t>& Accepted, std::int32_t WrongKindMessage,
                std::string& EntryID, std::string& StoreID, forms::TextBox& Box,
                const Refusal& Refuse = {}) const;

 private:
  struct Picked {
    std::string EntryID, StoreID, Path;
  };
  std::optional<Picked> Pick(const std::vector<std::int32_t>& Accepted, std::int32_t WrongKindMessage,
                             const Refusal& Refuse) const;
  std::shared_ptr<ol::NameSpace> Namespace() const;

  com::ObjectPtr m_Parleyhold;
};

}  // namespace options
