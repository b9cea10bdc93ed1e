// The user properties of an item, as the library shows them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/com/Object.h"

namespace mapi {

class Message;
class TVLUserProperty;

class TVLUserProperties : public com::Object {
 public:
  explicit TVLUserProperties(std::shared_ptr<Message> message) : m_Message(std::move(message)) {}
  std::string TypeName() const override { return "TVLUserProperties"; }

  std::int32_t Count() const;
  // 1-based; error 9 outside 1..Count.
  std::shared_ptr<TVLUserProperty> Item(std::int32_t index) const;
  // None when the item has no property of that name (compared without regard to case).
  std::shared_ptr<TVLUserProperty> Find(const std::string& name) const;
  // Adds the property (to the folder's fields as well when asked); none when
  // the store refuses it.
  std::shared_ptr<TVLUserProperty> Add(const std::string& name, std::int32_t type,
                                       bool addToFolderFields = true);

 private:
  std::shared_ptr<Message> m_Message;
};

}  // namespace mapi
