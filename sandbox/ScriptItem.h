// Items and item fields as a session script writes them: an item is one JSON
// object in the mailbox file's item format (MailboxSchema.h), read by the
// mailbox reader itself, so that a script and a mailbox file say the same
// thing the same way; fields are one JSON object of the item's well-known
// fields, as an item's "fields" holds them.
#pragma once

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "host/mapi/ItemFields.h"
#include "host/mapi/PropValue.h"
#include "sandbox/MailboxFileError.h"

namespace mapi {
class Session;
class Message;
}  // namespace mapi

namespace sandbox::ScriptItem {

// The item, in a store of its own that lives as long as the item is held.
struct Item {
  std::shared_ptr<mapi::Session> Holder;
  std::shared_ptr<mapi::Message> Message;
};

// MailboxFileError, naming the place ("item.fields.SentOn: ..."), when the
// text is not one item.
Item Read(std::string_view json);

// Each field with its value; MailboxFileError when the text is not an object
// of fields, or names a field that the client cannot set by name.
using Fields = std::vector<std::pair<const mapi::ItemFields::Field*, mapi::PropValue>>;
Fields ReadFields(std::string_view json);

}  // namespace sandbox::ScriptItem
