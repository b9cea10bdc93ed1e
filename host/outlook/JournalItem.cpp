/*
 * Reads and writes a journal entry's Type as text through the item's named-field accessors.
 */
#include "host/outlook/JournalItem.h"

#include "host/mapi/Message.h"
#include "host/mapi/Tags.h"

namespace ol {

std::string JournalItem::Type() const {
  return FieldText("Type");
}
void JournalItem::SetType(const std::string& value) {
  SetField("Type", value);
}

}  // namespace ol
