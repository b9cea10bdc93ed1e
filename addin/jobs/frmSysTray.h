// The hidden window that owns the notification-area icon standing in for the
// minimised task list, with its popup menu. The icon's callback message
// arrives as a mouse move whose X is the mouse message; the window turns it
// into its events.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/com/Event.h"
#include "host/forms/Form.h"
#include "host/forms/MenuItem.h"
#include "host/win/TrayIcon.h"

class frmSysTray : public forms::Form {
 public:
  frmSysTray();

  std::string ToolTip() const;
  void SetToolTip(const std::string& Text);
  std::int32_t IconHandle() const { return m_nid.hIcon; }
  void SetIconHandle(std::int32_t Handle);

  // The first call takes the menu's first item (index 0), each later call
  // adds one above the highest. Returns the item's index.
  std::int16_t AddMenuItem(const std::string& Caption, const std::string& Key = "", bool bDefault = false);
  void ShowMenu();
  void EnableMenuItem(std::int16_t Index, bool Enabled);
  void RemoveMenuItem(std::int16_t Index);
  std::int16_t DefaultMenuIndex() const { return m_DefaultIndex; }
  void SetDefaultMenuIndex(std::int16_t Index) { m_DefaultIndex = Index; }
  // The hidden top menu that ShowMenu pops up.
  forms::MenuItem mnuPopup{*this, 0};
  // Its items (the control array mnuSysTray); none for an index not loaded.
  forms::MenuItem* mnuSysTray(std::int16_t Index);

  com::Event<std::int32_t> SysTrayMouseDown;
  com::Event<std::int32_t> SysTrayMouseUp;
  com::Event<> SysTrayMouseMove;
  com::Event<std::int32_t> SysTrayDoubleClick;
  com::Event<std::int32_t, std::string> MenuClick;

  // The callback message and uID the icon was added with.
  static constexpr std::int32_t kCallbackMessage = 512;
  std::int32_t IconId() const { return m_nid.uID; }

 protected:
  void Form_Load() override;
  void Form_Unload(std::int16_t* Cancel) override;
  void Form_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y) override;

 private:
  void mnuSysTray_Click(std::int16_t Index);

  win::NOTIFYICONDATA m_nid;
  bool m_FirstItemUsed = false;
  std::int16_t m_DefaultIndex = 0;
  struct Item {
    std::unique_ptr<forms::MenuItem> menu;
    com::Subscription sink;
  };
  std::vector<Item> m_Items;
};
