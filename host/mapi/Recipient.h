// A recipient of a message.
#pragma once

#include <cstdint>
#include <string>

namespace mapi {

struct Recipient {
  std::string Name;
  std::string Address;      // in the form of AddressType
  std::string AddressType;  // "SMTP" or "EX"
  std::string SmtpAddress;  // the SMTP form of an "EX" address; empty when unknown
  std::int32_t Type = 1;    // olTo 1, olCC 2, olBCC 3
};

}  // namespace mapi
