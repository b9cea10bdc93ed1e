// Where the mail client keeps each item field in the store: a tag of its own
// or a named property. Both views and the mailbox builder go through this
// table, so a field written through one is read through the other.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/mapi/PropValue.h"

namespace mapi {

class Message;

namespace ItemFields {

struct Field {
  const char* Name;      // the client's field name
  std::int32_t Tag;      // a tag of its own, or 0 for a named property
  const char* Guid;      // property set of a named property
  const char* PropName;  // name of a named property (or nullptr)
  std::int32_t Lid;      // number of a named property (when PropName is nullptr)
  std::int32_t Type;     // value type
};

// The field of a name (the client's field name, or the name the client shows
// for it: "Created" and "Créé" for CreationTime), without regard to case, with
// or without square brackets; nullptr for an unknown name.
const Field* Find(std::string_view name);

PropValue Get(const Message& m, const Field& f);
void Set(Message& m, const Field& f, const PropValue& value);
// By name; error 438 for an unknown field.
PropValue Get(const Message& m, std::string_view name);
void Set(Message& m, std::string_view name, const PropValue& value);

// The message class of new items of an item type ("IPM.Note" for mail...).
std::string DefaultMessageClass(std::int32_t itemType);
// True when the class is `base` or a class derived from it ("IPM.Note.X" of "IPM.Note").
bool IsOfClass(std::string_view messageClass, std::string_view base);

}  // namespace ItemFields
}  // namespace mapi
