// Texts from the deliverable's string tables by id, with "|1".."|k"
// arguments put in, "|n" as a line break and "|s" as a blank; icons by id.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/com/Variant.h"

namespace modResourceAccess {

// An id the tables do not hold raises the resource-not-found error (326).
std::string GetResStringV(std::int32_t ID, const std::vector<com::Variant>& Args);

template <class... A>
std::string GetResString(std::int32_t ID, const A&... args) {
  return GetResStringV(ID, std::vector<com::Variant>{com::Variant(args)...});
}

}  // namespace modResourceAccess
