/*
 * Keeps every headless window in one map from handle to procedure and topmost flag, held by the
 * single instance that each free function reaches through Instance(). Send delivers at once, hook
 * first; PostMessage queues a Send on the message loop, so the window is looked up again when that
 * runs.
 */
#include "host/win/WindowManager.h"

#include "host/win/MessageLoop.h"

namespace win {

WindowManager& WindowManager::Instance() {
  static WindowManager manager;
  return manager;
}

HWND WindowManager::Create(WindowProc Proc) {
  // Handles count up from 0x100, so the first window gets 0x100 and the next 0x101.
  HWND h = m_Next++;
  m_Windows[h] = Window{std::move(Proc), false};
  return h;
}

void WindowManager::Destroy(HWND hWnd) {
  m_Windows.erase(hWnd);
  if (m_Foreground == hWnd) m_Foreground = 0;
  if (m_Capture == hWnd) m_Capture = 0;
}

bool WindowManager::Exists(HWND hWnd) const {
  return m_Windows.count(hWnd) != 0;
}

bool WindowManager::Send(HWND hWnd, std::uint32_t Msg, std::intptr_t wParam, std::intptr_t lParam) {
  auto it = m_Windows.find(hWnd);
  if (it == m_Windows.end()) return false;
  // Copies: the hook or the procedure may destroy the window.
  WindowProc proc = it->second.proc;
  MessageHook hook = m_Hook;
  if (hook) hook(hWnd, Msg, wParam, lParam);
  // The window is looked up again because the hook may have destroyed it; the local copy of proc
  // stays valid even if the procedure destroys its own window.
  if (proc && Exists(hWnd)) proc(Msg, wParam, lParam);
  return true;
}

bool WindowManager::Topmost(HWND hWnd) const {
  auto it = m_Windows.find(hWnd);
  return it != m_Windows.end() && it->second.topmost;
}

void WindowManager::SetTopmost(HWND hWnd, bool Topmost) {
  if (auto it = m_Windows.find(hWnd); it != m_Windows.end()) it->second.topmost = Topmost;
}

bool IsWindow(HWND hWnd) {
  return WindowManager::Instance().Exists(hWnd);
}

bool PostMessage(HWND hWnd, std::uint32_t Msg, std::intptr_t wParam, std::intptr_t lParam) {
  if (!IsWindow(hWnd)) return false;
  // The lambda holds the handle by value; if the window is gone when the loop runs it, Send finds
  // nothing and returns false.
  MessageLoop::Instance().Post(
      [hWnd, Msg, wParam, lParam] { WindowManager::Instance().Send(hWnd, Msg, wParam, lParam); });
  return true;
}

bool SendMessage(HWND hWnd, std::uint32_t Msg, std::intptr_t wParam, std::intptr_t lParam) {
  return WindowManager::Instance().Send(hWnd, Msg, wParam, lParam);
}

bool SetWindowPos(HWND hWnd, HWND hWndInsertAfter, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                  std::uint32_t) {
  auto& m = WindowManager::Instance();
  if (!m.Exists(hWnd)) return false;
  if (hWndInsertAfter == HWND_TOPMOST) m.SetTopmost(hWnd, true);
  if (hWndInsertAfter == HWND_NOTOPMOST) m.SetTopmost(hWnd, false);
  return true;
}

bool SetForegroundWindow(HWND hWnd) {
  auto& m = WindowManager::Instance();
  if (!m.Exists(hWnd)) return false;
  m.SetForeground(hWnd);
  return true;
}

HWND SetCapture(HWND hWnd) {
  auto& m = WindowManager::Instance();
  // The previous holder is returned even when hWnd does not exist, and capture then stays as it
  // was.
  const HWND previous = m.Capture();
  if (m.Exists(hWnd)) m.SetCapture(hWnd);
  return previous;
}

bool ReleaseCapture() {
  WindowManager::Instance().SetCapture(0);
  return true;
}

HWND GetCapture() {
  return WindowManager::Instance().Capture();
}

}  // namespace win
