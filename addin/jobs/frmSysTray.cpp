/*
 * Runs the hidden window behind the notification-area icon. Form_Load adds the icon, with its icon
 * and tip taken from resources, and Form_Unload removes it; SetToolTip and SetIconHandle send the
 * shell only the field that changed, and only when it changed. Menu items live in m_Items, each
 * kept with its click subscription, and mnuSysTray finds them by index. Index 0 is made hidden in
 * the constructor and is only ever hidden again, never erased. Menu clicks and the icon's mouse
 * messages come back as events, each handler run inside Logs.
 */
#include "addin/jobs/frmSysTray.h"

#include <algorithm>
#include <cstring>

#include "host/win/PictureHandle.h"
#include "support/modErrorHandling.h"
#include "support/modResourceAccess.h"

namespace {
constexpr std::int32_t kTrayIcon = 1;
// Sized from the record's own field, so the cuts below follow the struct.
constexpr std::size_t kTipSize = sizeof(win::NOTIFYICONDATA::szTip);
}  // namespace

frmSysTray::frmSysTray() {
  mnuPopup.SetVisible(false);
  // The menu's first item exists, hidden, until AddMenuItem takes it.
  auto first = std::make_unique<forms::MenuItem>(*this, 0);
  first->SetVisible(false);
  auto* raw = first.get();
  // The subscription is stored beside its menu item, so the handler lasts exactly as long as the
  // item.
  m_Items.push_back(Item{std::move(first), raw->Click.Subscribe([this] { mnuSysTray_Click(0); })});
}

void frmSysTray::Form_Load() {
  IgnoreErrors([&] { SetIcon(modResourceAccess::LoadResIcon(kTrayIcon)); });
  m_nid = win::NOTIFYICONDATA{};
  m_nid.cbSize = 88;
  m_nid.hWnd = hWnd();
  // The icon's handle doubles as the id; SetIconHandle later changes hIcon but never uID, which
  // still names the icon to the shell.
  m_nid.uID = win::HandleOf(Icon());
  m_nid.uFlags = win::NIF_MESSAGE | win::NIF_ICON | win::NIF_TIP;
  m_nid.uCallbackMessage = kCallbackMessage;
  m_nid.hIcon = win::HandleOf(Icon());
  std::string tip;
  IgnoreErrors([&] { tip = modResourceAccess::GetResString(2); });
  // At most kTipSize - 1 bytes go into the zeroed record, so a long resource text is cut and keeps
  // its closing zero.
  std::strncpy(m_nid.szTip, tip.c_str(), kTipSize - 1);
  win::Shell_NotifyIcon(win::NIM_ADD, m_nid);
}

void frmSysTray::Form_Unload(std::int16_t*) {
  win::Shell_NotifyIcon(win::NIM_DELETE, m_nid);
}

std::string frmSysTray::ToolTip() const {
  // Bounded because SetToolTip may fill all kTipSize bytes without a closing zero.
  return std::string(m_nid.szTip, strnlen(m_nid.szTip, kTipSize));
}

void frmSysTray::SetToolTip(const std::string& Text) {
  // The record holds the tip and its closing zero in 64 characters; a longer
  // text loses its end (and then its zero), never half of a character.
  char tip[kTipSize] = {};
  std::size_t n = std::min(Text.size(), kTipSize);
  // On a cut, n backs off while Text[n] is a UTF-8 continuation byte, so the cut falls on a
  // character's first byte: with 64 bytes and a two-byte character at bytes 63 and 64, n drops
  // from 64 to 63.
  if (n < Text.size())
    while (n > 0 && (static_cast<unsigned char>(Text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(tip, Text.data(), n);
  if (std::memcmp(tip, m_nid.szTip, kTipSize) == 0) return;
  std::memcpy(m_nid.szTip, tip, kTipSize);
  // Only the tip flag, so the modify leaves the icon and callback as they are.
  m_nid.uFlags = win::NIF_TIP;
  win::Shell_NotifyIcon(win::NIM_MODIFY, m_nid);
}

void frmSysTray::SetIconHandle(std::int32_t Handle) {
  if (Handle == m_nid.hIcon) return;
  m_nid.hIcon = Handle;
  m_nid.uFlags = win::NIF_ICON;
  win::Shell_NotifyIcon(win::NIM_MODIFY, m_nid);
}

std::int16_t frmSysTray::AddMenuItem(const std::string& Caption, const std::string& Key, bool bDefault) {
  std::int16_t index = 0;
  if (!m_FirstItemUsed) {
    m_FirstItemUsed = true;
  } else {
    // New index is one above the highest loaded: with items 0, 1 and 3 it is 4, and removing the
    // highest lets its index be used again.
    for (auto& i : m_Items) index = std::max<std::int16_t>(index, i.menu->Index());
    ++index;
    auto menu = std::make_unique<forms::MenuItem>(*this, index);
    auto* raw = menu.get();
    m_Items.push_back(
        Item{std::move(menu), raw->Click.Subscribe([this, index] { mnuSysTray_Click(index); })});
  }
  auto* item = mnuSysTray(index);
  item->SetVisible(true);
  item->SetTag(Key);
  item->SetCaption(Caption);
  if (bDefault) m_DefaultIndex = index;
  return index;
}

void frmSysTray::ShowMenu() {
  win::SetForegroundWindow(hWnd());
  PopupMenu();
}

void frmSysTray::EnableMenuItem(std::int16_t Index, bool Enabled) {
  if (auto* item = mnuSysTray(Index)) item->SetEnabled(Enabled);
}

void frmSysTray::RemoveMenuItem(std::int16_t Index) {
  // The first item cannot be unloaded, only hidden.
  if (Index == 0) {
    if (auto* item = mnuSysTray(0)) item->SetVisible(false);
    // The next AddMenuItem takes index 0 again.
    m_FirstItemUsed = false;
    return;
  }
  std::erase_if(m_Items, [&](const Item& i) { return i.menu->Index() == Index; });
}

forms::MenuItem* frmSysTray::mnuSysTray(std::int16_t Index) {
  for (auto& i : m_Items)
    if (i.menu->Index() == Index) return i.menu.get();
  return nullptr;
}

void frmSysTray::mnuSysTray_Click(std::int16_t Index) {
  Logs("frmSysTray", "mnuSysTray_Click", [&] {
    std::string key;
    // An index no longer loaded is still raised, with an empty key.
    if (auto* item = mnuSysTray(Index)) key = item->Tag();
    MenuClick.Raise(Index, key);
  });
}

// The icon's callback message arrives as a mouse move whose X is the mouse
// message.
void frmSysTray::Form_MouseMove(std::int16_t, std::int16_t, float X, float) {
  Logs("frmSysTray", "Form_MouseMove", [&] {
    // The cases are Windows mouse message numbers; the argument raised is 1 for the left button's
    // messages and 2 for the right's.
    switch (static_cast<std::int32_t>(X)) {
      case 512:
        SysTrayMouseMove.Raise();
        break;
      case 514:
        SysTrayMouseDown.Raise(1);
        break;
      case 515:
        SysTrayDoubleClick.Raise(1);
        break;
      case 516:
        SysTrayMouseDown.Raise(2);
        break;
      case 517:
        SysTrayMouseUp.Raise(2);
        break;
      case 518:
        SysTrayDoubleClick.Raise(2);
        break;
      default:
        break;  // 513, a left button press alone, and anything else
    }
  });
}
