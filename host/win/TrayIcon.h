// Icons in the notification area. A window adds, modifies and deletes its
// icon with Shell_NotifyIcon and the record of the first version; the area
// sends the window its callback message with the mouse message as lParam.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/win/WindowManager.h"

namespace win {

inline constexpr std::int32_t NIM_ADD = 0;
inline constexpr std::int32_t NIM_MODIFY = 1;
inline constexpr std::int32_t NIM_DELETE = 2;
inline constexpr std::uint32_t NIF_MESSAGE = 1;
inline constexpr std::uint32_t NIF_ICON = 2;
inline constexpr std::uint32_t NIF_TIP = 4;

// Mouse messages as the callback carries them.
inline constexpr std::int32_t WM_LBUTTONDOWN = 0x201;
inline constexpr std::int32_t WM_LBUTTONUP = 0x202;
inline constexpr std::int32_t WM_LBUTTONDBLCLK = 0x203;
inline constexpr std::int32_t WM_RBUTTONDOWN = 0x204;
inline constexpr std::int32_t WM_RBUTTONUP = 0x205;
inline constexpr std::int32_t WM_RBUTTONDBLCLK = 0x206;

// The record in its first, ANSI form: 88 bytes.
struct NOTIFYICONDATA {
  std::int32_t cbSize = 0;
  HWND hWnd = 0;
  std::int32_t uID = 0;
  std::int32_t uFlags = 0;
  std::int32_t uCallbackMessage = 0;
  std::int32_t hIcon = 0;
  char szTip[64] = {};
};

// Adds, modifies or deletes the icon of (hWnd, uID); false when the call is
// refused: a record of another size, an unknown window, adding an icon that
// is there, or modifying or deleting one that is not.
bool Shell_NotifyIcon(std::int32_t dwMessage, const NOTIFYICONDATA& Data);

// One icon as the notification area shows it.
struct TrayIcon {
  HWND hWnd = 0;
  std::int32_t uID = 0;
  std::int32_t CallbackMessage = 0;
  std::int32_t hIcon = 0;
  std::string Tip;
};

// Test controls: the icons shown, in the order added; a mouse action on one
// (the callback message is posted, so it arrives inside the next DoEvents);
// and a clean area.
std::vector<TrayIcon> TrayIcons();
bool PostTrayMouse(HWND hWnd, std::int32_t uID, std::int32_t MouseMessage);
void ClearTrayIcons();

}  // namespace win
