// Test control of the window-subclassing stand-in: delivers a window message
// to the hooks of a window, and tells which hooks exist.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "host/subclass/ISubclass.h"

namespace subclass::WindowMessages {

// Window messages the system hooks.
constexpr std::int32_t WM_SHOWWINDOW = 24;

// Delivers the message to every live handler hooked to it on that window, in
// order of hooking: each is asked its MsgResponse, then its WindowProc is
// called, while ActiveMessage is the message; then, for a window of the
// window manager, to the window's own procedure. Returns the number of
// handlers reached. Messages sent through the window manager reach the
// hooks the same way.
std::size_t Send(std::int32_t hWnd, std::int32_t iMsg, std::int32_t wParam = 0, std::int32_t lParam = 0);
// The response the last handler reached gave to MsgResponse.
std::int32_t LastResponse();

// Hooks on a window (of one message, or of every message when iMsg is 0);
// the hooks of every window when hWnd is 0.
std::size_t HookCount(std::int32_t hWnd = 0, std::int32_t iMsg = 0);
// Drops every hook (between tests).
void Reset();

// Used by TVLSubclasser.
void Hook(const std::shared_ptr<ISubclass>& handler, std::int32_t hWnd, std::int32_t iMsg);
void Unhook(const std::shared_ptr<ISubclass>& handler, std::int32_t hWnd, std::int32_t iMsg);
std::int32_t Active();

}  // namespace subclass::WindowMessages
