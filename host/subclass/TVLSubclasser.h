// The window-subclassing library: hooks a handler to one message of one
// window. Hooks belong to the window, not to the subclassing object, so
// every subclassing object of the process sees the same hooks (as
// subclassing a real window does). A hook holds its handler weakly: a
// handler that has gone receives nothing.
//
// There are no real windows here: WindowMessages::Send delivers a message to
// a window's hooks, as the window would when it is shown, hidden or closed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/com/Object.h"
#include "host/subclass/ISubclass.h"

namespace subclass {

class TVLSubclasser : public com::Object {
 public:
  std::string TypeName() const override { return "TVLSubclasser"; }

  // From now on message `iMsg` of window `hWnd` goes to the handler's
  // WindowProc. The flag asks for the message before the window's own
  // procedure; the stand-in has no window procedure, so it changes nothing.
  // Hooking the same handler twice to one message of a window keeps one hook.
  void HookMessage(const std::shared_ptr<ISubclass>& handler, std::int32_t hWnd, std::int32_t iMsg,
                   bool before);
  // The deliveries stop; unhooking what is not hooked does nothing.
  void UnhookMessage(const std::shared_ptr<ISubclass>& handler, std::int32_t hWnd, std::int32_t iMsg);
  // The message being delivered now; 0 outside a delivery.
  std::int32_t ActiveMessage() const;
};

}  // namespace subclass
