// A user property of an item: a name, the client's user-property type and a value.
#pragma once

#include <cstdint>
#include <string>

#include "host/com/Variant.h"

namespace mapi {

struct UserProp {
  std::string Name;
  std::int32_t Type = 1;  // olText 1, olNumber 3, olDateTime 5, olYesNo 6, ...
  com::Variant Value;

  // The value converted to what a property of the given type holds.
  static com::Variant Coerce(std::int32_t type, const com::Variant& value);
  // The value a new property of the type starts with.
  static com::Variant Initial(std::int32_t type);
};

}  // namespace mapi
