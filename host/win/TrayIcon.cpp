/*
 * Keeps the notification area as a static vector of icons keyed by window and id. Shell_NotifyIcon
 * checks the record's size and window, then adds, changes or removes the matching entry, and Apply
 * copies only the fields the flags name. PostTrayMouse sends a stored icon's callback message
 * through PostMessage.
 */
#include "host/win/TrayIcon.h"

#include <algorithm>
#include <cstring>

namespace win {

namespace {
std::vector<TrayIcon>& Icons() {
  static std::vector<TrayIcon> icons;
  return icons;
}

std::vector<TrayIcon>::iterator FindIcon(HWND hWnd, std::int32_t uID) {
  auto& icons = Icons();
  return std::find_if(icons.begin(), icons.end(),
                      [&](const TrayIcon& i) { return i.hWnd == hWnd && i.uID == uID; });
}

void Apply(TrayIcon& icon, const NOTIFYICONDATA& d) {
  if (d.uFlags & NIF_MESSAGE) icon.CallbackMessage = d.uCallbackMessage;
  if (d.uFlags & NIF_ICON) icon.hIcon = d.hIcon;
  // strnlen bounds the tip to the 64-byte field, so a tip with no terminating zero is cut at 64
  // characters.
  if (d.uFlags & NIF_TIP) icon.Tip.assign(d.szTip, strnlen(d.szTip, sizeof d.szTip));
}
}  // namespace

bool Shell_NotifyIcon(std::int32_t dwMessage, const NOTIFYICONDATA& Data) {
  // Every message needs the 88-byte size and a live window, checked before any lookup.
  if (Data.cbSize != 88 || !IsWindow(Data.hWnd)) return false;
  auto it = FindIcon(Data.hWnd, Data.uID);
  switch (dwMessage) {
    case NIM_ADD: {
      // One icon per window and id: a second add is refused.
      if (it != Icons().end()) return false;
      TrayIcon icon;
      icon.hWnd = Data.hWnd;
      icon.uID = Data.uID;
      // Fields without their flag stay zero or empty.
      Apply(icon, Data);
      Icons().push_back(icon);
      return true;
    }
    case NIM_MODIFY:
      if (it == Icons().end()) return false;
      Apply(*it, Data);
      return true;
    case NIM_DELETE:
      if (it == Icons().end()) return false;
      // The remaining icons keep the order they were added in.
      Icons().erase(it);
      return true;
    default:
      return false;
  }
}

// Returns a copy, which later calls do not change.
std::vector<TrayIcon> TrayIcons() {
  return Icons();
}

bool PostTrayMouse(HWND hWnd, std::int32_t uID, std::int32_t MouseMessage) {
  auto it = FindIcon(hWnd, uID);
  // An icon added without NIF_MESSAGE has callback 0 and takes no mouse action.
  if (it == Icons().end() || it->CallbackMessage == 0) return false;
  // The icon id goes as wParam and the mouse message as lParam.
  return PostMessage(hWnd, static_cast<std::uint32_t>(it->CallbackMessage), uID, MouseMessage);
}

void ClearTrayIcons() {
  Icons().clear();
}

}  // namespace win
