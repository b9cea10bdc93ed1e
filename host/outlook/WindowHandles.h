// Window handles of the client's windows: unique, never 0.
#pragma once

#include <cstdint>

namespace ol::WindowHandles {

std::int32_t Next();

}  // namespace ol::WindowHandles
