// The user properties of an item, as the client shows them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/com/Object.h"

namespace mapi {
class Message;
}

namespace ol {

class UserProperty;

class UserProperties : public com::Object {
 public:
  explicit UserProperties(std::shared_ptr<mapi::Message> message) : m_Message(std::move(message)) {}
  std::string TypeName() const override { return "UserProperties"; }

  std::int32_t Count() const;
  // 1-based; error 9 outside 1..Count.
  std::shared_ptr<UserProperty> Item(std::int32_t index) const;
  // None when the item has no property of that name (compared without regard to case).
  std::shared_ptr<UserProperty> Find(const std::string& name) const;
  // Adds the property, and a field of the item's folder when
  // addToFolderFields; none when the store refuses it.
  std::shared_ptr<UserProperty> Add(const std::string& name, std::int32_t type, bool addToFolderFields = true,
                                    std::int32_t displayFormat = 0);
  void Remove(std::int32_t index);

 private:
  std::shared_ptr<mapi::Message> m_Message;
};

}  // namespace ol
