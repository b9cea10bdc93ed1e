/*
 * Exercises the form lifecycle and some standard controls through a LoggingForm that writes each
 * event as a string, so a test compares the whole sequence at once. Load runs once when a form is
 * first used, Resize follows the first show and each window-state change, and Unload runs
 * QueryUnload before Unload, where either may cancel. A posted mouse message waits for DoEvents, a
 * button clicks only where the user could reach it, and a form released by its own click survives
 * until the click returns. The control tests check that failing calls raise their error numbers
 * and leave the controls unchanged, and what ListedRows keeps.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/com/Error.h"
#include "host/com/ErrorNumberOf.h"
#include "host/forms/CommandButton.h"
#include "host/forms/Form.h"
#include "host/forms/ImageList.h"
#include "host/forms/ListView.h"
#include "host/forms/ListedRows.h"
#include "host/forms/ProgressBar.h"
#include "host/win/MessageLoop.h"
#include "host/win/Picture.h"
#include "host/win/WindowManager.h"

namespace {

// A form that writes down its events and can refuse to unload.
class LoggingForm : public forms::Form {
 public:
  // Events in the order they ran; tests clear it after setup so only what follows is compared.
  std::vector<std::string> events;
  // When set, QueryUnload cancels the unload through its Cancel argument.
  bool refuseQuery = false;
  // When set, Unload cancels it instead, after QueryUnload has already let it go on.
  bool refuseUnload = false;
  // Built with the form as its parent, so it lives exactly as long as the form.
  forms::CommandButton cmd{*this};

 protected:
  void Form_Load() override { events.push_back("Load"); }
  void Form_QueryUnload(std::int16_t* Cancel, std::int16_t UnloadMode) override {
    // Unload called from code arrives here as mode 1, as the expected "QueryUnload 1" in the
    // unload tests shows.
    events.push_back("QueryUnload " + std::to_string(UnloadMode));
    if (refuseQuery) *Cancel = 1;
  }
  void Form_Unload(std::int16_t* Cancel) override {
    events.push_back("Unload");
    if (refuseUnload) *Cancel = 1;
  }
  // Logs the window state so each Resize shows which state it saw: 0 for normal, 1 for minimised.
  void Form_Resize() override { events.push_back("Resize " + std::to_string(WindowState())); }
  void Form_MouseMove(std::int16_t, std::int16_t, float X, float) override {
    events.push_back("MouseMove " + std::to_string(static_cast<int>(X)));
  }
};

using Events = std::vector<std::string>;

// Hide loads without a Resize, the first Show gives "Resize 0", the second Show gives nothing, and
// minimising twice gives one "Resize 1" before normal gives "Resize 0".
TEST(FormTest, LoadsOnceAndResizesWhenFirstShownAndWhenItsStateChanges) {
  LoggingForm f;
  EXPECT_FALSE(f.Loaded());
  f.Hide();  // hiding an unloaded form loads it
  f.Show();
  f.Show();
  f.SetWindowState(forms::vbMinimized);
  EXPECT_TRUE(f.Visible());  // a minimised form stays visible
  f.SetWindowState(forms::vbMinimized);
  f.SetWindowState(forms::vbNormal);
  EXPECT_EQ(f.events, (Events{"Load", "Resize 0", "Resize 1", "Resize 0"}));
}

TEST(FormTest, UnloadAsksFirstAndEitherEventMayCancel) {
  struct Row {
    const char* what;
    bool refuseQuery, refuseUnload;
    Events events;
    bool unloaded;
  };
  const Row rows[] = {
      {"unloads", false, false, {"QueryUnload 1", "Unload"}, true},
      {"QueryUnload cancels", true, false, {"QueryUnload 1"}, false},
      {"Unload cancels", false, true, {"QueryUnload 1", "Unload"}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    LoggingForm f;
    f.Show();
    // Taken before unloading, so the window's existence can be checked afterwards.
    const auto handle = f.hWnd();
    // Drops the Load and Resize from Show, so only the unload events are compared.
    f.events.clear();
    f.refuseQuery = row.refuseQuery;
    f.refuseUnload = row.refuseUnload;
    EXPECT_EQ(f.Unload(), row.unloaded);
    EXPECT_EQ(f.events, row.events);
    EXPECT_EQ(f.Loaded(), !row.unloaded);
    EXPECT_EQ(f.Visible(), !row.unloaded);
    // The window is destroyed only when neither event cancels.
    EXPECT_EQ(win::IsWindow(handle), !row.unloaded);
  }
}

TEST(FormTest, AnUnloadedFormLoadsAgainWhenUsed) {
  LoggingForm f;
  f.Show();
  f.Unload();
  // Unload on an unloaded form returns false and runs no events.
  EXPECT_FALSE(f.Unload());  // not loaded: nothing to do
  f.events.clear();
  f.Show();
  // Reloading runs Load again and, as a first show, Resize 0.
  EXPECT_EQ(f.events, (Events{"Load", "Resize 0"}));
}

TEST(FormTest, AMouseMoveMessageReachesTheFormWithItsPosition) {
  LoggingForm f;
  // Asking for hWnd loads the form, hence the "Load"; the posted message waits in the queue until
  // DoEvents, and its lParam of 514 arrives as X.
  win::PostMessage(f.hWnd(), win::WM_MOUSEMOVE, 0, 514);
  EXPECT_EQ(f.events, (Events{"Load"}));
  win::DoEvents();
  EXPECT_EQ(f.events, (Events{"Load", "MouseMove 514"}));
}

TEST(FormTest, AButtonIsClickedOnlyWhereTheUserCanReachIt) {
  struct Row {
    const char* what;
    bool shown;
    bool minimised;
    bool enabled;
    bool clicked;
  };
  const Row rows[] = {
      {"enabled on a shown form", true, false, true, true},
      {"disabled", true, false, false, false},
      {"on a hidden form", false, false, true, false},
      {"on a minimised form", true, true, true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    LoggingForm f;
    int clicks = 0;
    // The subscription is held in s so that it lasts for this row only.
    auto s = f.cmd.Click.Subscribe([&] { ++clicks; });
    if (row.shown) f.Show();
    // Minimising comes after Show, so this row is a shown form in the minimised state.
    if (row.minimised) f.SetWindowState(forms::vbMinimized);
    f.cmd.SetEnabled(row.enabled);
    // SimulateClick reports whether the click went through, and the handler count must agree with
    // it.
    EXPECT_EQ(f.cmd.SimulateClick(), row.clicked);
    EXPECT_EQ(clicks, row.clicked ? 1 : 0);
  }
}

// The shared_ptr f is the test's only named owner; the click handler resets it.
TEST(FormTest, AFormReleasedByItsOwnButtonLivesUntilTheClickReturns) {
  auto f = std::make_shared<LoggingForm>();
  std::weak_ptr<LoggingForm> weak = f;
  f->Show();
  auto s = f->cmd.Click.Subscribe([&] {
    f.reset();
    EXPECT_FALSE(weak.expired());
  });
  // The shared_ptr returned by lock() lasts to the end of this statement, so the handler still
  // sees the form alive.
  EXPECT_TRUE(weak.lock()->cmd.SimulateClick());
  // Once that temporary is gone no owner is left and the form is destroyed.
  EXPECT_TRUE(weak.expired());
}

TEST(FormTest, TopmostFollowsSetWindowPos) {
  LoggingForm f;
  EXPECT_FALSE(f.TopMost());
  EXPECT_TRUE(win::SetWindowPos(f.hWnd(), win::HWND_TOPMOST, 0, 0, 0, 0, 35));
  // TopMost reads the window's state as set through the window manager, not a flag of the form's
  // own.
  EXPECT_TRUE(f.TopMost());
  f.Unload();
  // Unloading destroys the window, so the form stops being topmost.
  EXPECT_FALSE(f.TopMost());
}

// A 16 by 16 picture with four bytes a pixel; the tests need a picture and never look at its
// pixels.
std::shared_ptr<win::Picture> Icon() {
  return std::make_shared<win::Picture>(16, 16, std::vector<std::uint8_t>(16 * 16 * 4));
}

// The successful calls come first; then each failing call must raise its number, and the closing
// checks show that none of them changed the controls.
TEST(ControlsTest, ListsAndBarsFailAsTheControlsDo) {
  forms::Form host;
  forms::ImageList im;
  forms::ListView lv{host};
  forms::ProgressBar bar{host};
  lv.SetSmallIcons(&im);
  // Add returns the image's position counting from 1, in the order added.
  EXPECT_EQ(im.Add("@146", Icon()), 1);
  EXPECT_EQ(im.Add("@140", Icon()), 2);
  EXPECT_EQ(im.Index("@140"), 2);
  // Icon 2 refers to the second image added.
  lv.Add("@1", "scan Inbox", 2).EnsureVisible();
  EXPECT_TRUE(lv.Item("@1").EnsuredVisible());
  lv.Item("@1").SetSubItem(2, "50%");
  EXPECT_EQ(lv.Item("@1").SubItem(2), "50%");
  // A sub-item that was never set reads as an empty string.
  EXPECT_EQ(lv.Item("@1").SubItem(1), "");
  bar.SetValue(40);
  struct Row {
    const char* what;
    std::function<void()> call;
    std::int32_t error;
  };
  const Row rows[] = {
      {"image key taken", [&] { im.Add("@146", Icon()); }, 35602},
      {"image key missing", [&] { im.Index("@999"); }, 35601},
      {"no picture", [&] { im.Add("@1", nullptr); }, 380},
      {"image size of a filled list", [&] { im.SetImageSize(32, 32); }, 35611},
      {"row key taken", [&] { lv.Add("@1", "again"); }, 35602},
      {"row icon outside the image list", [&] { lv.Add("@2", "x", 3); }, 35600},
      {"row key missing", [&] { lv.Remove("@9"); }, 35601},
      {"progress above its maximum", [&] { bar.SetValue(100.5f); }, 380},
      {"progress below its minimum", [&] { bar.SetValue(-1); }, 380},
  };
  // ErrorNumberOf runs the call and returns the error number it raised.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(com::ErrorNumberOf(row.call), row.error);
  }
  // The refused calls added nothing: still 1 row and 2 images, and the bar keeps 40.
  EXPECT_EQ(lv.Count(), 1);
  EXPECT_EQ(im.Count(), 2);
  EXPECT_EQ(bar.Value(), 40);
}

TEST(ControlsTest, EveryRowAListShowedIsKeptWithItsList) {
  // ListedRows is one shared instance, reset before and after so that rows from other tests
  // neither show here nor leak out.
  auto& listed = forms::ListedRows::Instance();
  listed.Reset();
  forms::Form host;
  forms::ListView tasks{host}, plain{host};
  tasks.AddColumnHeader("Tasks");
  tasks.Add("@1", "Scanning Inbox");
  // A removed row stays recorded, while the refused duplicate below is not; each row is labelled
  // by its list's first column header, or "" when there is none.
  tasks.Remove("@1");
  plain.Add("@1", "unlabelled");
  EXPECT_EQ(com::ErrorNumberOf([&] { plain.Add("@1", "refused"); }), 35602);
  ASSERT_EQ(listed.Rows().size(), 2u);
  EXPECT_EQ(listed.Rows()[0].List, "Tasks");
  EXPECT_EQ(listed.Rows()[0].Text, "Scanning Inbox");
  EXPECT_EQ(listed.Rows()[1].List, "");
  EXPECT_EQ(listed.Rows()[1].Text, "unlabelled");
  listed.Reset();
}

}  // namespace
