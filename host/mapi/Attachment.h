// An attachment of a message: a file by value, a reference, or an embedded item.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace mapi {

class Message;

struct Attachment {
  std::string DisplayName;
  std::string FileName;
  std::int32_t Type = 1;  // olByValue 1, olByReference 4, olEmbeddeditem 5
  std::int32_t Position = 0;
  std::string Data;                   // the file's bytes (by value)
  std::shared_ptr<Message> Embedded;  // a detached copy of the item (embedded item)

  // A file attached by value (or by reference): its bytes are read now.
  // Error 53 when the file cannot be read. The display name defaults to the
  // file's name.
  static Attachment FromFile(const std::string& path, std::int32_t type, std::int32_t position,
                             const std::string& displayName);
};

}  // namespace mapi
