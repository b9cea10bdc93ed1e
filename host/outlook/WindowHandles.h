// Window handles of the client's windows: windows of the window manager, so
// that they share one handle space with forms, and hooks and IsWindow know
// them. A handle is released when its window closes.
#pragma once

#include <cstdint>

namespace ol::WindowHandles {

std::int32_t Next();
void Release(std::int32_t hWnd);

}  // namespace ol::WindowHandles
