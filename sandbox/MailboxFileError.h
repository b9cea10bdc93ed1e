// A mailbox file that cannot be read or is not a mailbox, or a store that
// cannot be written as one. The text says which file, where in it and what.
#pragma once

#include <stdexcept>
#include <string>

namespace sandbox {

class MailboxFileError : public std::runtime_error {
 public:
  explicit MailboxFileError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace sandbox
