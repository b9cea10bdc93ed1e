// For tests: the number of the error that a call raises, 0 when it raises none.
#pragma once

#include <cstdint>
#include <functional>

#include "host/com/Error.h"

namespace com {

inline std::int32_t ErrorNumberOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.Number();
  }
  return 0;
}

}  // namespace com
