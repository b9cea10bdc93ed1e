// The attachments of an item, as the library's safe items show them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/com/Object.h"

namespace mapi {

class Message;

class TVLSafeAttachments : public com::Object {
 public:
  explicit TVLSafeAttachments(std::shared_ptr<Message> message) : m_Message(std::move(message)) {}
  std::string TypeName() const override { return "TVLSafeAttachments"; }

  std::int32_t Count() const;
  // Attaches a file (by value unless `type` says otherwise); error 53 when it
  // cannot be read.
  void Add(const std::string& path, std::int32_t type = 1, std::int32_t position = 0,
           const std::string& displayName = {});

 private:
  std::shared_ptr<Message> m_Message;
};

}  // namespace mapi
