/*
 * Resolves an object to its stored item. MessageOrNone takes a Message or asks a holder, and
 * raises 91 only when a holder holds none; MessageOf adds 91 for no object and 13 for anything
 * else.
 */
#include "host/mapi/IMessageHolder.h"

#include "host/com/Error.h"
#include "host/mapi/Message.h"

namespace mapi {

std::shared_ptr<Message> IMessageHolder::MessageOf(const com::ObjectPtr& obj) {
  if (!obj) com::Raise(com::errObjectNotSet);
  if (auto m = MessageOrNone(obj)) return m;
  com::Raise(com::errTypeMismatch);
}

std::shared_ptr<Message> IMessageHolder::MessageOrNone(const com::ObjectPtr& obj) {
  if (auto m = std::dynamic_pointer_cast<Message>(obj)) return m;
  if (auto h = std::dynamic_pointer_cast<IMessageHolder>(obj)) {
    auto m = h->HeldMessage();
    if (!m) com::Raise(com::errObjectNotSet);
    return m;
  }
  // A null object also ends here, since neither cast succeeds.
  return nullptr;
}

}  // namespace mapi
