// The attachments of an item, as the client shows them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/com/OneBasedList.h"
#include "host/com/Variant.h"

namespace mapi {
class Message;
}

namespace ol {

class Attachment;

class Attachments : public com::OneBasedList<Attachment> {
 public:
  explicit Attachments(std::shared_ptr<mapi::Message> message) : m_Message(std::move(message)) {}
  std::string TypeName() const override { return "Attachments"; }

  // Attaches a file (its path as text; error 53 when it cannot be read) or an
  // item (an object; it is embedded as a copy, attachment type 5).
  std::shared_ptr<Attachment> Add(const com::Variant& source, std::int32_t type = 1,
                                  std::int32_t position = 0, const std::string& displayName = {});
  void Remove(std::int32_t index);

 private:
  std::size_t Size() const override;
  std::shared_ptr<Attachment> At(std::size_t position) const override;

  std::shared_ptr<mapi::Message> m_Message;
};

}  // namespace ol
