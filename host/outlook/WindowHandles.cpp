/*
 * Takes handles from the shared window manager: Next creates a window with a null argument and
 * returns its handle, and Release destroys that window.
 */
#include "host/outlook/WindowHandles.h"

#include "host/win/WindowManager.h"

namespace ol::WindowHandles {

std::int32_t Next() {
  return win::WindowManager::Instance().Create(nullptr);
}

void Release(std::int32_t hWnd) {
  win::WindowManager::Instance().Destroy(hWnd);
}

}  // namespace ol::WindowHandles
