/*
 * Forwards hooking, unhooking and the active-message query to the process-wide WindowMessages
 * state, so every TVLSubclasser object shares one set of hooks.
 */
#include "host/subclass/TVLSubclasser.h"

#include "host/subclass/WindowMessages.h"

namespace subclass {

// The before flag is unnamed and dropped, so handlers are called in the order they were hooked.
void TVLSubclasser::HookMessage(const std::shared_ptr<ISubclass>& handler, std::int32_t hWnd,
                                std::int32_t iMsg, bool) {
  WindowMessages::Hook(handler, hWnd, iMsg);
}

void TVLSubclasser::UnhookMessage(const std::shared_ptr<ISubclass>& handler, std::int32_t hWnd,
                                  std::int32_t iMsg) {
  WindowMessages::Unhook(handler, hWnd, iMsg);
}

std::int32_t TVLSubclasser::ActiveMessage() const {
  return WindowMessages::Active();
}

}  // namespace subclass
