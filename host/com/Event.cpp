#include "host/com/Event.h"

#include <atomic>

namespace com {

namespace {
// A sink may fail on any thread that raises an event.
std::atomic<DroppedErrorHook> g_DroppedErrorHook{nullptr};
}  // namespace

DroppedErrorHook SetDroppedErrorHook(DroppedErrorHook Hook) noexcept {
  return g_DroppedErrorHook.exchange(Hook);
}

void NoteDroppedError(const char* Place, const char* File, std::int32_t Line) noexcept {
  if (const DroppedErrorHook hook = g_DroppedErrorHook.load()) hook(Place, File, Line);
}

}  // namespace com
