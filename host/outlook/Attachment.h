// One attachment of an item, as the client shows it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/com/Object.h"

namespace mapi {
class Message;
}

namespace ol {

// Refers to an attachment by message and zero-based position rather than holding its fields, so
// each property reads the message's list as it stands at that moment.
class Attachment : public com::Object {
 public:
  Attachment(std::shared_ptr<mapi::Message> message, std::size_t index)
      : m_Message(std::move(message)), m_Index(index) {}
  std::string TypeName() const override { return "Attachment"; }

  std::string DisplayName() const;
  std::string FileName() const;
  std::int32_t Type() const;
  // The position counted from one, as the client counts: index 0 reads as 1.
  std::int32_t Index() const { return static_cast<std::int32_t>(m_Index + 1); }

 private:
  std::shared_ptr<mapi::Message> m_Message;
  std::size_t m_Index;
};

}  // namespace ol
