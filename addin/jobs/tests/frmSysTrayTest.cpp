/*
 * Tests the tray form against the fixture's fake shell and message loop, with a freshly loaded
 * form for each test whose icon is registered on load. They check that the registered icon follows
 * the window's handle, icon and id and goes on unload. They also check that the tip is trimmed,
 * that posted mouse messages become the form's events, and how popup menu items get indices, a
 * default, clicks, disabling and removal.
 */
#include <gtest/gtest.h>

#include "addin/jobs/frmSysTray.h"
#include "addin/jobs/tests/JobsFixture.h"

namespace {

class frmSysTrayTest : public JobsFixture {
 protected:
  void SetUp() override {
    JobsFixture::SetUp();
    tray = std::make_shared<frmSysTray>();
    tray->Load();
  }
  void TearDown() override {
    // The first test already unloads its form, so there Unload runs a second time.
    tray->Unload();
    tray.reset();
    JobsFixture::TearDown();
  }
  std::shared_ptr<frmSysTray> tray;
};

TEST_F(frmSysTrayTest, TheIconComesAndGoesWithTheWindow) {
  auto icons = win::TrayIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].hWnd, tray->hWnd());
  EXPECT_EQ(icons[0].CallbackMessage, 512);
  EXPECT_EQ(icons[0].hIcon, tray->IconHandle());
  EXPECT_EQ(icons[0].uID, tray->IconId());
  // The new handle must reach the registered icon, not only the form.
  tray->SetIconHandle(77);
  EXPECT_EQ(win::TrayIcons()[0].hIcon, 77);
  tray->Unload();
  EXPECT_TRUE(win::TrayIcons().empty());
}

TEST_F(frmSysTrayTest, TheTipKeepsSixtyFourCharactersWithItsEnd) {
  struct Row {
    std::string text;
    std::string shown;
  };
  // At most 64 bytes are kept: 70 'b' become 64, but 63 'c' followed by a two-byte character would
  // be cut mid-character at byte 64, so the cut falls back to 63.
  const Row rows[] = {
      {"PLH is finishing tasks", "PLH is finishing tasks"},
      {std::string(63, 'a'), std::string(63, 'a')},
      {std::string(70, 'b'), std::string(64, 'b')},
      {std::string(63, 'c').append("\xC3\xA9t\xC3\xA9"), std::string(63, 'c')},  // no half character
      {"", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    tray->SetToolTip(row.text);
    EXPECT_EQ(tray->ToolTip(), row.shown);
    EXPECT_EQ(win::TrayIcons()[0].Tip, row.shown);
  }
}

TEST_F(frmSysTrayTest, MouseMessagesBecomeTheWindowsEvents) {
  std::vector<std::string> seen;
  auto s1 =
      tray->SysTrayMouseDown.Subscribe([&](std::int32_t b) { seen.push_back("down " + std::to_string(b)); });
  auto s2 =
      tray->SysTrayMouseUp.Subscribe([&](std::int32_t b) { seen.push_back("up " + std::to_string(b)); });
  auto s3 = tray->SysTrayMouseMove.Subscribe([&] { seen.push_back("move"); });
  auto s4 = tray->SysTrayDoubleClick.Subscribe(
      [&](std::int32_t b) { seen.push_back("double " + std::to_string(b)); });
  struct Row {
    std::int32_t message;
    const char* event;
  };
  // Messages 513 and 519 raise no event, and 514 is reported as a mouse down of button 1.
  const Row rows[] = {{512, "move"},   {513, nullptr}, {514, "down 1"},   {515, "double 1"},
                      {516, "down 2"}, {517, "up 2"},  {518, "double 2"}, {519, nullptr}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.message);
    seen.clear();
    win::PostTrayMouse(tray->hWnd(), tray->IconId(), row.message);
    // The message is only posted, so the handlers run once the loop is pumped here.
    Loop().DoEvents();
    EXPECT_EQ(seen, row.event ? std::vector<std::string>{row.event} : std::vector<std::string>{});
  }
}

TEST_F(frmSysTrayTest, MenuItemsTakeTheFirstSlotThenGrowAndReportTheirKey) {
  EXPECT_EQ(tray->AddMenuItem("Show", "show"), 0);
  EXPECT_EQ(tray->AddMenuItem("Exit", "exit", true), 1);
  EXPECT_EQ(tray->AddMenuItem("Help"), 2);
  // The item added with the flag set, Exit, becomes the default.
  EXPECT_EQ(tray->DefaultMenuIndex(), 1);
  std::vector<std::string> clicks;
  auto s = tray->MenuClick.Subscribe(
      [&](std::int32_t i, const std::string& key) { clicks.push_back(std::to_string(i) + " " + key); });
  tray->ShowMenu();
  EXPECT_EQ(tray->PopupCount(), 1);
  EXPECT_EQ(win::WindowManager::Instance().Foreground(), tray->hWnd());
  tray->mnuSysTray(1)->SimulateClick();
  tray->EnableMenuItem(0, false);
  // A disabled item's click returns false and never reaches MenuClick, so "1 exit" is the only
  // click recorded.
  EXPECT_FALSE(tray->mnuSysTray(0)->SimulateClick());
  tray->RemoveMenuItem(2);
  EXPECT_EQ(tray->mnuSysTray(2), nullptr);
  EXPECT_EQ(clicks, (std::vector<std::string>{"1 exit"}));
}

}  // namespace
