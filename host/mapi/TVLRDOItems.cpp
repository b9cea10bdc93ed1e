/*
 * Presents a folder's messages as a one-based list. Positions index the folder's message list, and
 * each access opens the message anew.
 */
#include "host/mapi/TVLRDOItems.h"

#include "host/com/Error.h"
#include "host/mapi/Folder.h"
#include "host/mapi/ItemFields.h"
#include "host/mapi/Message.h"
#include "host/mapi/TVLRDOItem.h"

namespace mapi {

std::size_t TVLRDOItems::Size() const {
  m_Folder->CheckReachable();
  return m_Folder->Messages().size();
}

std::shared_ptr<TVLRDOItem> TVLRDOItems::At(std::size_t position) const {
  return std::make_shared<TVLRDOItem>(m_Folder->Messages()[position]->Open());
}

std::shared_ptr<TVLRDOItem> TVLRDOItems::Add(std::int32_t itemType) {
  auto m = m_Folder->CreateMessage(ItemFields::DefaultMessageClass(itemType));
  // A store that creates no message raises error 91 with an explanation instead of returning a
  // null item.
  if (!m) com::Raise(com::errObjectNotSet, "TVLRedemption", "The item could not be created.");
  return std::make_shared<TVLRDOItem>(m);
}

}  // namespace mapi
