/*
 * Reads a task's ownership, delegator and owner as item fields of the stored message, converted to
 * a number or to text.
 */
#include "host/mapi/TVLTaskItem.h"

#include "host/mapi/ItemFields.h"
#include "host/mapi/Message.h"

namespace mapi {

std::int32_t TVLTaskItem::Ownership() const {
  return ItemFields::Get(*StoredMessage(), "Ownership").AsLong();
}
std::string TVLTaskItem::Delegator() const {
  return ItemFields::Get(*StoredMessage(), "Delegator").AsString();
}
std::string TVLTaskItem::Owner() const {
  return ItemFields::Get(*StoredMessage(), "Owner").AsString();
}

}  // namespace mapi
