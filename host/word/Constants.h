// Numbers of the word processor's object model.
#pragma once

#include <cstdint>

#include "host/com/Error.h"

namespace word {

// The word processor's error for an object that has gone: a closed
// document, a document variable that is not there.
inline constexpr std::int32_t errObjectDeleted = 5825;
[[noreturn]] inline void RaiseObjectDeleted() {
  com::Raise(errObjectDeleted, "Word", "Object has been deleted.");
}

// How a letter greets its recipient.
enum SalutationType : std::int32_t {
  wdSalutationInformal = 0,
  wdSalutationFormal = 1,
  wdSalutationBusiness = 2,
  wdSalutationOther = 3,
};

}  // namespace word
