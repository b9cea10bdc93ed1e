// The recipients of an item, as the library's safe items show them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/com/Object.h"

namespace mapi {

class Message;
class TVLSafeRecipient;

class TVLSafeRecipients : public com::Object {
 public:
  explicit TVLSafeRecipients(std::shared_ptr<Message> message) : m_Message(std::move(message)) {}
  std::string TypeName() const override { return "TVLSafeRecipients"; }

  std::int32_t Count() const;
  // 1-based; error 9 outside 1..Count.
  std::shared_ptr<TVLSafeRecipient> Item(std::int32_t index) const;
  // Adds a To recipient with the address as its name (an SMTP address when it
  // has an "@", else an Exchange address).
  std::shared_ptr<TVLSafeRecipient> Add(const std::string& address);

 private:
  std::shared_ptr<Message> m_Message;
};

}  // namespace mapi
