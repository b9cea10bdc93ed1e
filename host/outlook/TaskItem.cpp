/*
 * Reads and writes a task's ownership, delegator and owner as named fields of the item. Ownership
 * goes through GetField as a long, and the two names read as text through FieldText.
 */
#include "host/outlook/TaskItem.h"

#include "host/mapi/Message.h"
#include "host/mapi/Tags.h"

namespace ol {

std::int32_t TaskItem::Ownership() const {
  return GetField("Ownership").AsLong();
}
void TaskItem::SetOwnership(std::int32_t value) {
  SetField("Ownership", value);
}
std::string TaskItem::Delegator() const {
  return FieldText("Delegator");
}
void TaskItem::SetDelegator(const std::string& value) {
  SetField("Delegator", value);
}
std::string TaskItem::Owner() const {
  return FieldText("Owner");
}
void TaskItem::SetOwner(const std::string& value) {
  SetField("Owner", value);
}

}  // namespace ol
