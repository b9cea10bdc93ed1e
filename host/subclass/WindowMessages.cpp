#include "host/subclass/WindowMessages.h"

#include <algorithm>
#include <vector>

#include "host/win/WindowManager.h"

namespace subclass {

namespace {
struct HookEntry {
  std::int32_t hWnd;
  std::int32_t iMsg;
  std::weak_ptr<ISubclass> handler;
  const ISubclass* identity;
};

struct State {
  std::vector<HookEntry> hooks;
  std::vector<std::int32_t> active;  // messages being delivered, innermost last
  std::int32_t lastResponse = 0;
  std::size_t lastReached = 0;
};

State& Windows() {
  static State state;
  return state;
}

void DropDead() {
  std::erase_if(Windows().hooks, [](const HookEntry& h) { return h.handler.expired(); });
}

// Delivers a message to the live handlers hooked to it on a window, in order
// of hooking; returns how many it reached.
std::size_t Deliver(std::int32_t hWnd, std::int32_t iMsg, std::int32_t wParam, std::int32_t lParam) {
  DropDead();
  std::vector<std::weak_ptr<ISubclass>> targets;
  for (const auto& h : Windows().hooks)
    if (h.hWnd == hWnd && h.iMsg == iMsg) targets.push_back(h.handler);
  std::size_t reached = 0;
  for (auto& weak : targets) {
    auto handler = weak.lock();
    if (!handler) continue;
    // A handler unhooked by an earlier one during this delivery gets nothing.
    bool stillHooked = std::any_of(Windows().hooks.begin(), Windows().hooks.end(), [&](const HookEntry& h) {
      return h.hWnd == hWnd && h.iMsg == iMsg && h.identity == handler.get();
    });
    if (!stillHooked) continue;
    Windows().active.push_back(iMsg);
    try {
      Windows().lastResponse = handler->MsgResponse();
      handler->WindowProc(hWnd, iMsg, wParam, lParam);
    } catch (...) {
      // A window procedure never lets an error out into the window.
    }
    Windows().active.pop_back();
    ++reached;
  }
  return reached;
}

// Every window of the window manager passes its messages through the hooks.
[[maybe_unused]] const bool kInstalled = [] {
  win::WindowManager::Instance().SetMessageHook(
      [](win::HWND hWnd, std::uint32_t Msg, std::intptr_t wParam, std::intptr_t lParam) {
        Windows().lastReached = Deliver(hWnd, static_cast<std::int32_t>(Msg),
                                        static_cast<std::int32_t>(wParam), static_cast<std::int32_t>(lParam));
      });
  return true;
}();
}  // namespace

namespace WindowMessages {

void Hook(const std::shared_ptr<ISubclass>& handler, std::int32_t hWnd, std::int32_t iMsg) {
  if (!handler) return;
  DropDead();
  auto& hooks = Windows().hooks;
  for (const auto& h : hooks)
    if (h.hWnd == hWnd && h.iMsg == iMsg && h.identity == handler.get()) return;
  hooks.push_back(HookEntry{hWnd, iMsg, handler, handler.get()});
}

void Unhook(const std::shared_ptr<ISubclass>& handler, std::int32_t hWnd, std::int32_t iMsg) {
  std::erase_if(Windows().hooks, [&](const HookEntry& h) {
    return h.hWnd == hWnd && h.iMsg == iMsg && h.identity == handler.get();
  });
  DropDead();
}

std::int32_t Active() {
  const auto& active = Windows().active;
  return active.empty() ? 0 : active.back();
}

std::size_t Send(std::int32_t hWnd, std::int32_t iMsg, std::int32_t wParam, std::int32_t lParam) {
  // A window of the window manager gets the message through it: the hooks
  // first (InstallHook below), then its own procedure.
  if (win::IsWindow(hWnd)) {
    win::SendMessage(hWnd, static_cast<std::uint32_t>(iMsg), wParam, lParam);
    return Windows().lastReached;
  }
  return Deliver(hWnd, iMsg, wParam, lParam);
}

std::int32_t LastResponse() {
  return Windows().lastResponse;
}

std::size_t HookCount(std::int32_t hWnd, std::int32_t iMsg) {
  DropDead();
  return static_cast<std::size_t>(std::count_if(
      Windows().hooks.begin(), Windows().hooks.end(),
      [&](const HookEntry& h) { return (hWnd == 0 || h.hWnd == hWnd) && (iMsg == 0 || h.iMsg == iMsg); }));
}

void Reset() {
  Windows().hooks.clear();
  Windows().active.clear();
  Windows().lastResponse = 0;
}

}  // namespace WindowMessages

}  // namespace subclass
