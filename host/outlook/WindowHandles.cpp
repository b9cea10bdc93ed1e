#include "host/outlook/WindowHandles.h"

namespace ol::WindowHandles {

std::int32_t Next() {
  static std::int32_t next = 0x10000;
  next += 4;
  return next;
}

}  // namespace ol::WindowHandles
