// Window handles and window messages. A headless window is a handle and a
// procedure that receives its messages; the manager also keeps the two
// pieces of placement the system sets (topmost, and the foreground window)
// and the mouse capture. Forms, their user controls and the mail client's
// windows all take their handles here, so that one handle names one window
// and subclassing hooks see the messages of any of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

namespace win {

using HWND = std::int32_t;
using WindowProc = std::function<void(std::uint32_t Msg, std::intptr_t wParam, std::intptr_t lParam)>;

inline constexpr HWND HWND_TOPMOST = -1;
inline constexpr HWND HWND_NOTOPMOST = -2;
inline constexpr std::uint32_t SWP_NOSIZE = 0x1;
inline constexpr std::uint32_t SWP_NOMOVE = 0x2;
inline constexpr std::uint32_t SWP_FRAMECHANGED = 0x20;

inline constexpr std::uint32_t WM_MOUSEMOVE = 0x200;

class WindowManager {
 public:
  static WindowManager& Instance();

  // A new window handle whose messages go to Proc; handles are never reused.
  HWND Create(WindowProc Proc);
  void Destroy(HWND hWnd);
  bool Exists(HWND hWnd) const;
  std::size_t Count() const { return m_Windows.size(); }

  // Delivers a message now, first to the subclassing hook, then to the
  // window's procedure; false when the window does not exist.
  bool Send(HWND hWnd, std::uint32_t Msg, std::intptr_t wParam, std::intptr_t lParam);
  // Where the subclassing stand-in receives every window's messages before
  // the windows' own procedures do.
  using MessageHook =
      std::function<void(HWND, std::uint32_t Msg, std::intptr_t wParam, std::intptr_t lParam)>;
  void SetMessageHook(MessageHook Hook) { m_Hook = std::move(Hook); }

  bool Topmost(HWND hWnd) const;
  void SetTopmost(HWND hWnd, bool Topmost);
  HWND Foreground() const { return m_Foreground; }
  void SetForeground(HWND hWnd) { m_Foreground = hWnd; }
  // The window that receives the mouse wherever the pointer is; 0 for none.
  HWND Capture() const { return m_Capture; }
  void SetCapture(HWND hWnd) { m_Capture = hWnd; }

 private:
  struct Window {
    WindowProc proc;
    bool topmost = false;
  };
  std::map<HWND, Window> m_Windows;
  HWND m_Next = 0x100;
  HWND m_Foreground = 0;
  HWND m_Capture = 0;
  MessageHook m_Hook;
};

// The platform's calls, as the system makes them.
bool IsWindow(HWND hWnd);
// Arrives inside the next DoEvents; a window gone by then does not get it.
bool PostMessage(HWND hWnd, std::uint32_t Msg, std::intptr_t wParam, std::intptr_t lParam);
bool SendMessage(HWND hWnd, std::uint32_t Msg, std::intptr_t wParam, std::intptr_t lParam);
// Only the z-order is kept: HWND_TOPMOST and HWND_NOTOPMOST change it.
bool SetWindowPos(HWND hWnd, HWND hWndInsertAfter, std::int32_t X, std::int32_t Y, std::int32_t cx,
                  std::int32_t cy, std::uint32_t Flags);
bool SetForegroundWindow(HWND hWnd);
// Mouse capture: returns the window that held it before (0 for none); a
// window that does not exist takes nothing.
HWND SetCapture(HWND hWnd);
bool ReleaseCapture();
HWND GetCapture();

}  // namespace win
