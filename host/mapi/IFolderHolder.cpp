/*
 * Resolves an object to its folder: a Folder directly, else what a holder holds. It raises 91 for
 * no object or an empty holder, and 13 for anything else.
 */
#include "host/mapi/IFolderHolder.h"

#include "host/com/Error.h"
#include "host/mapi/Folder.h"

namespace mapi {

std::shared_ptr<Folder> IFolderHolder::FolderOf(const com::ObjectPtr& obj) {
  if (!obj) com::Raise(com::errObjectNotSet);
  if (auto f = std::dynamic_pointer_cast<Folder>(obj)) return f;
  if (auto h = std::dynamic_pointer_cast<IFolderHolder>(obj)) {
    auto f = h->HeldFolder();
    if (!f) com::Raise(com::errObjectNotSet);
    return f;
  }
  com::Raise(com::errTypeMismatch);
}

}  // namespace mapi
