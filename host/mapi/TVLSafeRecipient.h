// One recipient of an item, as the library's safe items show it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/com/Object.h"

namespace mapi {

class Message;

class TVLSafeRecipient : public com::Object {
 public:
  TVLSafeRecipient(std::shared_ptr<Message> message, std::size_t index)
      : m_Message(std::move(message)), m_Index(index) {}
  std::string TypeName() const override { return "TVLSafeRecipient"; }

  std::string Name() const;
  std::string Address() const;
  std::string AddressType() const;
  std::int32_t Type() const;
  void SetType(std::int32_t type);

 private:
  std::shared_ptr<Message> m_Message;
  std::size_t m_Index;
};

}  // namespace mapi
