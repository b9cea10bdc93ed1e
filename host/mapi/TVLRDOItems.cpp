#include "host/mapi/TVLRDOItems.h"

#include "host/com/Error.h"
#include "host/mapi/Folder.h"
#include "host/mapi/ItemFields.h"
#include "host/mapi/TVLRDOItem.h"

namespace mapi {

std::int32_t TVLRDOItems::Count() const {
  m_Folder->CheckReachable();
  return static_cast<std::int32_t>(m_Folder->Messages().size());
}

std::shared_ptr<TVLRDOItem> TVLRDOItems::Item(std::int32_t index) const {
  if (index < 1 || index > Count()) com::Raise(com::errSubscript);
  return std::make_shared<TVLRDOItem>(m_Folder->Messages()[static_cast<std::size_t>(index - 1)]);
}

std::shared_ptr<TVLRDOItem> TVLRDOItems::Add(std::int32_t itemType) {
  auto m = m_Folder->CreateMessage(ItemFields::DefaultMessageClass(itemType));
  if (!m) com::Raise(com::errObjectNotSet, "TVLRedemption", "The item could not be created.");
  return std::make_shared<TVLRDOItem>(m);
}

}  // namespace mapi
