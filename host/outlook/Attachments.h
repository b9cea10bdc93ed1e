// The attachments of an item, as the client shows them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/com/Object.h"
#include "host/com/Variant.h"

namespace mapi {
class Message;
}

namespace ol {

class Attachment;

class Attachments : public com::Object {
 public:
  explicit Attachments(std::shared_ptr<mapi::Message> message) : m_Message(std::move(message)) {}
  std::string TypeName() const override { return "Attachments"; }

  std::int32_t Count() const;
  // 1-based; error 9 outside 1..Count.
  std::shared_ptr<Attachment> Item(std::int32_t index) const;
  // Attaches a file (its path as text; error 53 when it cannot be read) or an
  // item (an object; it is embedded as a copy, attachment type 5).
  std::shared_ptr<Attachment> Add(const com::Variant& source, std::int32_t type = 1,
                                  std::int32_t position = 0, const std::string& displayName = {});
  void Remove(std::int32_t index);

 private:
  std::shared_ptr<mapi::Message> m_Message;
};

}  // namespace ol
