// Objects of either view that stand for one stored item: the client's items,
// the library's safe items and items. The library accepts any of them where
// it takes an item.
#pragma once

#include <memory>

#include "host/com/Object.h"

namespace mapi {

class Message;

class IMessageHolder {
 public:
  virtual ~IMessageHolder() = default;
  virtual std::shared_ptr<Message> HeldMessage() const = 0;

  // The stored item behind an object: a Message itself or a holder of one.
  // Error 91 for no object, 13 for an object that stands for no item.
  static std::shared_ptr<Message> MessageOf(const com::ObjectPtr& obj);
  // The same, but none for no object or one that is neither.
  static std::shared_ptr<Message> MessageOrNone(const com::ObjectPtr& obj);
};

}  // namespace mapi
