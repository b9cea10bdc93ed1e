/*
 * Tests InspMon, which watches one Outlook inspector and raises InspectorClosed once when the
 * watch ends by closing. Mails are watched through Close events, and notes (IPM.StickyNote, folder
 * 12) through a WM_SHOWWINDOW hook on the inspector's window handle. SetUp builds a mailbox with
 * two mails in folder 6 and one note in folder 12, then creates the application and the monitor
 * and counts each InspectorClosed event. The tests check that ending a watch in any way removes
 * its hooks and Close handlers, and that a handler may rewatch or drop the monitor while the event
 * runs.
 */
#include <gtest/gtest.h>

#include "host/mapi/Folder.h"
#include "host/mapi/MailboxBuilder.h"
#include "host/mapi/Store.h"
#include "host/mapi/Tags.h"
#include "host/outlook/Application.h"
#include "host/outlook/Inspector.h"
#include "host/outlook/Item.h"
#include "host/outlook/Items.h"
#include "host/outlook/MAPIFolder.h"
#include "host/outlook/NameSpace.h"
#include "host/subclass/WindowMessages.h"
#include "support/InspMon.h"
#include "testsupport/SwallowWatch.h"

namespace {

using subclass::WindowMessages::WM_SHOWWINDOW;

class InspMonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window-message registry is reached through static calls, so it is reset to keep one
    // test's hooks out of another's counts.
    subclass::WindowMessages::Reset();
    auto store = builder.AddMailbox("Mailbox - Ann");
    builder.AddItem(store->DefaultFolder(6), "IPM.Note", "a mail");
    builder.AddItem(store->DefaultFolder(12), "IPM.StickyNote", "a note");
    builder.AddItem(store->DefaultFolder(6), "IPM.Note", "another mail");
    app = ol::Application::Create(builder.GetSession());
    monitor = InspMon::Create();
    sub = monitor->InspectorClosed.Subscribe([this] { ++closed; });
  }
  // Opens the item at index in a default folder. Index 1 and 2 pick the two mails of folder 6;
  // folder 12 has only index 1.
  std::shared_ptr<ol::Inspector> Open(std::int32_t folder, std::int32_t index) {
    auto item = app->GetNamespace("MAPI")->GetDefaultFolder(folder)->Items()->Item(index);
    return item->GetInspector();
  }

  mapi::MailboxBuilder builder;
  std::shared_ptr<ol::Application> app;
  std::shared_ptr<InspMon> monitor;
  com::Subscription sub;
  int closed = 0;
};

TEST_F(InspMonTest, ClosingAMailInspectorFiresOnceThoughBothCloseEventsArrive) {
  auto insp = Open(6, 1);
  monitor->SetInspector(insp);
  // One Close call delivers two close events, yet the counter must show 1, and the monitor lets go
  // of the inspector.
  insp->Close(1);  // the item's Close, then the inspector's
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(monitor->Inspector(), nullptr);
}

TEST_F(InspMonTest, ANoteIsWatchedThroughItsWindow) {
  auto insp = Open(12, 1);
  insp->SetWindowHandle(4242);
  monitor->SetInspector(insp);
  // A note is watched by hooking WM_SHOWWINDOW on its window 4242, exactly once.
  ASSERT_EQ(subclass::WindowMessages::HookCount(4242, WM_SHOWWINDOW), 1u);

  subclass::WindowMessages::Send(4242, WM_SHOWWINDOW, 1);  // shown: nothing
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(subclass::WindowMessages::LastResponse(), 2);  // asked while message 24 was active

  // wParam 0 means the window was hidden: the event fires and every hook on 4242 is removed.
  subclass::WindowMessages::Send(4242, WM_SHOWWINDOW, 0);  // hidden
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(subclass::WindowMessages::HookCount(4242), 0u);
}

TEST_F(InspMonTest, MsgResponseIsZeroOutsideMessage24) {
  EXPECT_EQ(monitor->MsgResponse(), 0);
}

// A window that cannot be reached is refused as one without a handle; the
// platform's error on the way is swallowed where a test's watch sees it.
TEST_F(InspMonTest, NoteWithoutWindowHandleFailsWithError5) {
  // Both rows set handle 0, and both fail with error 5 and the same description. When the window
  // is unavailable, the platform's errFail is also swallowed at "InspMon.Hook" and seen by the
  // row's own watch.
  for (bool unavailable : {true, false}) {
    SCOPED_TRACE(unavailable);
    testsupport::SwallowWatch watch;
    auto insp = Open(12, 1);
    insp->SetWindowUnavailable(unavailable);  // the same inspector in both rows
    insp->SetWindowHandle(0);
    try {
      monitor->SetInspector(insp);
      FAIL();
    } catch (const com::Error& e) {
      EXPECT_EQ(e.Number(), 5);
      EXPECT_EQ(e.Description(), "Unable to get hWnd for Note window");
    }
    EXPECT_EQ(monitor->Inspector(), insp);  // already set, but nothing hooked
    EXPECT_EQ(subclass::WindowMessages::HookCount(), 0u);
    ASSERT_EQ(watch.errors.size(), unavailable ? 1u : 0u) << watch.Report();
    if (unavailable) {
      EXPECT_EQ(watch.errors[0].Number, mapi::errFail);
      EXPECT_EQ(watch.errors[0].Place, "InspMon.Hook");
    }
  }
}

// Setting no inspector removes the hook, so a later hidden message on window 77 fires nothing.
TEST_F(InspMonTest, UnhooksWhatItHookedWhateverTheInspectorShowsNow) {
  auto insp = Open(12, 1);
  insp->SetWindowHandle(77);
  monitor->SetInspector(insp);
  ASSERT_EQ(subclass::WindowMessages::HookCount(77), 1u);
  monitor->SetInspector(nullptr);
  EXPECT_EQ(subclass::WindowMessages::HookCount(77), 0u);
  EXPECT_EQ(monitor->Inspector(), nullptr);
  subclass::WindowMessages::Send(77, WM_SHOWWINDOW, 0);
  EXPECT_EQ(closed, 0);
}

// The inspector may show another item, or none, before the watch ends; what
// was hooked for the item it showed is undone all the same, so no hook and no
// Close handler of the old item is left to fire later.
TEST_F(InspMonTest, TheWatchEndsWhateverTheInspectorShowsByThen) {
  enum Shown { Nothing, AMail, ANote };
  enum Ending { Rewatch, WindowHidden, InspectorClosed };
  struct Row {
    const char* what;
    bool watchesNote;
    Shown nowShows;
    Ending ending;
    int closedEvents;
  };
  const Row rows[] = {
      {"note, then nothing, watch moved", true, Nothing, Rewatch, 0},
      {"note, then a mail, watch moved", true, AMail, Rewatch, 0},
      {"note, then a mail, window hidden", true, AMail, WindowHidden, 1},
      {"mail, then nothing, watch moved", false, Nothing, Rewatch, 0},
      {"mail, then a note, watch moved", false, ANote, Rewatch, 0},
      {"mail, then nothing, inspector closed", false, Nothing, InspectorClosed, 1},
  };
  // Each row uses a new handle, so a hook left by an earlier row could not be mistaken for this
  // row's.
  std::int32_t hWnd = 600;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    closed = 0;
    ++hWnd;
    auto insp = Open(r.watchesNote ? 12 : 6, 1);
    insp->SetWindowHandle(hWnd);
    monitor->SetInspector(insp);
    ASSERT_EQ(monitor->Inspector(), insp);
    // The watched item is kept before the inspector is switched, so its Close can be tried after
    // the watch ends.
    auto watched = insp->CurrentItem();
    insp->SimulateCurrentItem(r.nowShows == Nothing ? nullptr
                              : r.nowShows == AMail ? Open(6, 2)->CurrentItem()
                                                    : Open(12, 1)->CurrentItem());

    // The watch ends by a rewatch with no inspector, by hiding the watched note's window, or by
    // closing the inspector. Only the last two count as a close.
    if (r.ending == Rewatch)
      monitor->SetInspector(nullptr);
    else if (r.ending == WindowHidden)
      subclass::WindowMessages::Send(hWnd, WM_SHOWWINDOW, 0);
    else
      insp->Close(1);
    EXPECT_EQ(closed, r.closedEvents);
    EXPECT_EQ(monitor->Inspector(), nullptr);
    EXPECT_EQ(subclass::WindowMessages::HookCount(), 0u);

    // Nothing of the ended watch answers any more.
    subclass::WindowMessages::Send(hWnd, WM_SHOWWINDOW, 0);
    watched->Close(1);
    EXPECT_EQ(closed, r.closedEvents);
  }
}

TEST_F(InspMonTest, AnInspectorWithoutItemLeavesTheMonitorIdle) {
  // Watching an inspector that has no item ends the earlier watch and leaves the monitor watching
  // nothing.
  auto mail = Open(6, 1);
  monitor->SetInspector(mail);
  auto empty = std::make_shared<ol::Inspector>(app, nullptr);
  monitor->SetInspector(empty);
  EXPECT_EQ(monitor->Inspector(), nullptr);
  mail->Close(1);  // the earlier watch has ended
  empty->Close(1);
  EXPECT_EQ(closed, 0);
}

TEST_F(InspMonTest, HandlerMayWatchAnotherInspector) {
  auto first = Open(6, 1);
  auto second = Open(6, 2);
  monitor->SetInspector(first);
  com::Subscription rewatch;
  // The handler rewatches the second inspector during the event and resets its own subscription,
  // so it runs only for the first close. Both closes are counted, making 2.
  rewatch = monitor->InspectorClosed.Subscribe([&] {
    monitor->SetInspector(second);
    rewatch.Reset();
  });
  first->Close(1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(monitor->Inspector(), second);
  second->Close(1);
  EXPECT_EQ(closed, 2);
}

TEST_F(InspMonTest, HandlerMayDropTheMonitor) {
  auto insp = Open(6, 1);
  monitor->SetInspector(insp);
  std::weak_ptr<InspMon> weak = monitor;
  // The handler releases the test's only shared pointer while the event is running; the weak
  // pointer shows the monitor was then destroyed.
  auto drop = monitor->InspectorClosed.Subscribe([&] { monitor.reset(); });
  insp->Close(1);
  EXPECT_TRUE(weak.expired());
}

}  // namespace
