// The recipients of an item, as the library's safe items show them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/com/OneBasedList.h"

namespace mapi {

class Message;
class TVLSafeRecipient;

class TVLSafeRecipients : public com::OneBasedList<TVLSafeRecipient> {
 public:
  explicit TVLSafeRecipients(std::shared_ptr<Message> message) : m_Message(std::move(message)) {}
  std::string TypeName() const override { return "TVLSafeRecipients"; }

  // Adds a To recipient with the address as its name (an SMTP address when it
  // has an "@", else an Exchange address).
  std::shared_ptr<TVLSafeRecipient> Add(const std::string& address);

 private:
  std::size_t Size() const override;
  std::shared_ptr<TVLSafeRecipient> At(std::size_t position) const override;

  std::shared_ptr<Message> m_Message;
};

}  // namespace mapi
