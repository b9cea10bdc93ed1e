// The sender of an item as an address entry of the library.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/com/Object.h"
#include "host/mapi/PropValue.h"

namespace mapi {

class Message;

class TVLAddressEntry : public com::Object {
 public:
  explicit TVLAddressEntry(std::shared_ptr<Message> message) : m_Message(std::move(message)) {}
  std::string TypeName() const override { return "TVLAddressEntry"; }

  std::string Name() const;
  std::string Address() const;
  std::string Type() const;
  // PR_SMTP_ADDRESS gives the entry's SMTP address, PR_DISPLAY_NAME its name;
  // other tags nothing.
  PropValue Fields(std::int32_t tag) const;

 private:
  std::shared_ptr<Message> m_Message;
};

}  // namespace mapi
