/*
 * Checks the message loop against a virtual clock: posted callbacks, window timers, running until
 * idle, and tray icons that call back through a window. Each test gets a fresh loop and clock from
 * the fixture's guards. Time moves only when a test advances the clock or the loop, so every tick
 * count here follows from the intervals set and the milliseconds moved.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/com/Error.h"
#include "host/win/Clock.h"
#include "host/win/MessageLoop.h"
#include "host/win/TrayIcon.h"
#include "host/win/VirtualClock.h"
#include "host/win/WindowManager.h"
#include "host/win/WindowTimer.h"
#include "testsupport/HostState.h"

namespace {

class MessageLoopTest : public ::testing::Test {
 protected:
  win::MessageLoop& Loop() { return win::MessageLoop::Instance(); }
  testsupport::ScopedClock m_Clock;
  testsupport::ScopedMessageLoop m_Loop;
  // Declared after m_Clock, so it is initialised from a guard that is already built; placed above
  // it, it would read an unconstructed member.
  const std::shared_ptr<win::VirtualClock> clock = m_Clock.Clock();
};

TEST_F(MessageLoopTest, APostedEventArrivesInsideTheNextDoEvents) {
  std::vector<std::string> seen;
  Loop().Post([&] {
    seen.push_back("first");
    // Posted from inside the first callback, it is not run by the same DoEvents; it waits for the
    // next one.
    Loop().Post([&] { seen.push_back("posted meanwhile"); });
  });
  EXPECT_TRUE(seen.empty());
  win::DoEvents();
  EXPECT_EQ(seen, (std::vector<std::string>{"first"}));
  win::DoEvents();
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "posted meanwhile"}));
}

TEST_F(MessageLoopTest, ATimerTicksOnceHoweverLateTheLoopGetsToIt) {
  win::WindowTimer t;
  int ticks = 0;
  auto s = t.Timer.Subscribe([&] { ++ticks; });
  t.SetInterval(10);
  // At 35 ms the timer has been due since 10, 20 and 30 ms, yet the single DoEvents delivers one
  // tick, not three.
  clock->AdvanceMs(35);  // three intervals pass without a DoEvents
  win::DoEvents();
  EXPECT_EQ(ticks, 1);
  win::DoEvents();
  EXPECT_EQ(ticks, 1);
  // AdvanceBy both moves the clock and delivers what falls due, with no DoEvents needed.
  Loop().AdvanceBy(10);
  EXPECT_EQ(ticks, 2);
}

TEST_F(MessageLoopTest, DisablingDropsADueTickAndEnablingRestartsTheCountdown) {
  win::WindowTimer t;
  int ticks = 0;
  auto s = t.Timer.Subscribe([&] { ++ticks; });
  t.SetInterval(10);
  clock->AdvanceMs(15);
  // The tick due since 10 ms is dropped here, not kept for later.
  t.SetEnabled(false);
  win::DoEvents();
  EXPECT_EQ(ticks, 0);
  // The countdown starts from now: nothing after 9 ms, the tick at the full 10.
  t.SetEnabled(true);
  Loop().AdvanceBy(9);
  EXPECT_EQ(ticks, 0);
  Loop().AdvanceBy(1);
  EXPECT_EQ(ticks, 1);
}

TEST_F(MessageLoopTest, AdvanceByDeliversDueTicksInOrder) {
  win::WindowTimer fast, slow;
  std::vector<std::string> seen;
  auto s1 = fast.Timer.Subscribe([&] { seen.push_back("fast"); });
  auto s2 = slow.Timer.Subscribe([&] { seen.push_back("slow"); });
  // The slow timer is set first, but the order of delivery follows the due times: fast at 10 and
  // 20, slow at 25, fast at 30.
  slow.SetInterval(25);
  fast.SetInterval(10);
  Loop().AdvanceBy(30);
  EXPECT_EQ(seen, (std::vector<std::string>{"fast", "fast", "slow", "fast"}));
}

TEST_F(MessageLoopTest, TheIntervalMustFitTheTimer) {
  win::WindowTimer t;
  // -1 and 65536 are each refused with a com::Error; 0 is accepted below.
  for (std::int32_t bad : {-1, 65536}) {
    SCOPED_TRACE(bad);
    try {
      t.SetInterval(bad);
      FAIL() << "accepted";
    } catch (const com::Error& e) {
      EXPECT_EQ(e.Number(), 380);
    }
  }
  t.SetInterval(0);  // allowed, and it never ticks
  EXPECT_TRUE(t.Enabled());
  // An interval of 0 keeps the timer enabled but gives it no due time.
  EXPECT_FALSE(t.DueAt().has_value());
}

TEST_F(MessageLoopTest, RunUntilIdleStopsAtItsCap) {
  win::WindowTimer t;
  int ticks = 0;
  auto s = t.Timer.Subscribe([&] {
    if (++ticks == 3) t.SetEnabled(false);
  });
  t.SetInterval(10);
  // True: after the third tick the timer is off and the loop goes idle well before its cap of 100.
  EXPECT_TRUE(Loop().RunUntilIdle(100));
  EXPECT_EQ(ticks, 3);

  t.SetEnabled(true);  // now it keeps ticking
  ticks = 10;
  // False: the timer never stops, so the cap of 5 is what ends the run, and ticks go from 10 to
  // 15.
  EXPECT_FALSE(Loop().RunUntilIdle(5));
  EXPECT_EQ(ticks, 15);
}

// With a bound, the ticks due by then are delivered and the clock stops at
// it, the next tick still due; a loop that goes idle first says so.
TEST_F(MessageLoopTest, RunUntilIdleMovesTheClockNoFurtherThanItsBound) {
  win::WindowTimer t;
  int ticks = 0;
  auto s = t.Timer.Subscribe([&] { ++ticks; });
  t.SetInterval(10);
  const std::int64_t start = clock->SteadyMicros();
  // The bound is 35 ms on: ticks at 10, 20 and 30 ms arrive, and false because the tick at 40 ms
  // is still pending.
  EXPECT_FALSE(Loop().RunUntilIdle(100, start + 35000));
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(clock->SteadyMicros(), start + 35000);
  EXPECT_EQ(t.DueAt(), start + 40000);

  t.SetEnabled(false);
  Loop().Post([&] { ++ticks; });
  // Only the posted event is left, so the loop is idle before the bound and says true; the clock,
  // already at the bound, stays put.
  EXPECT_TRUE(Loop().RunUntilIdle(100, start + 35000));
  EXPECT_EQ(ticks, 4);
  EXPECT_EQ(clock->SteadyMicros(), start + 35000);
}

TEST_F(MessageLoopTest, ATimerDestroyedByAnotherTickDoesNotTick) {
  win::WindowTimer killer;  // created first: of two ticks due at once, it goes first
  auto victim = std::make_unique<win::WindowTimer>();
  int victimTicks = 0;
  // Both timers are due at 10 ms; the killer's tick destroys the victim, whose due tick must then
  // be skipped, not delivered.
  auto s1 = killer.Timer.Subscribe([&] { victim.reset(); });
  auto s2 = victim->Timer.Subscribe([&] { ++victimTicks; });
  killer.SetInterval(10);
  victim->SetInterval(10);
  Loop().AdvanceBy(10);
  EXPECT_EQ(victimTicks, 0);
  EXPECT_EQ(victim, nullptr);
}

TEST_F(MessageLoopTest, TrayIconsAreAddedModifiedDeletedAndCallTheirWindow) {
  std::vector<std::intptr_t> received;
  auto& wm = win::WindowManager::Instance();
  // The window keeps the lParam of each callback message 512 that reaches it.
  win::HWND h = wm.Create([&](std::uint32_t msg, std::intptr_t, std::intptr_t l) {
    if (msg == 512) received.push_back(l);
  });
  win::NOTIFYICONDATA d;
  d.cbSize = 88;
  d.hWnd = h;
  d.uID = 7;
  d.uFlags = win::NIF_MESSAGE | win::NIF_TIP;
  d.uCallbackMessage = 512;
  std::snprintf(d.szTip, sizeof d.szTip, "%s", "first");
  EXPECT_TRUE(win::Shell_NotifyIcon(win::NIM_ADD, d));
  // A second add of the same window and id is refused.
  EXPECT_FALSE(win::Shell_NotifyIcon(win::NIM_ADD, d));
  d.uFlags = win::NIF_ICON;
  d.hIcon = 42;
  std::snprintf(d.szTip, sizeof d.szTip, "%s", "ignored: no tip flag");
  // Only the icon flag is set, so the icon changes and the tip stays "first".
  EXPECT_TRUE(win::Shell_NotifyIcon(win::NIM_MODIFY, d));
  auto icons = win::TrayIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].Tip, "first");
  EXPECT_EQ(icons[0].hIcon, 42);

  // The mouse message is queued, not sent; the window sees it as lParam only inside DoEvents.
  EXPECT_TRUE(win::PostTrayMouse(h, 7, win::WM_LBUTTONUP));
  EXPECT_TRUE(received.empty());
  win::DoEvents();
  EXPECT_EQ(received, (std::vector<std::intptr_t>{win::WM_LBUTTONUP}));

  d.cbSize = 504;  // another version of the record
  EXPECT_FALSE(win::Shell_NotifyIcon(win::NIM_DELETE, d));
  d.cbSize = 88;
  EXPECT_TRUE(win::Shell_NotifyIcon(win::NIM_DELETE, d));
  EXPECT_TRUE(win::TrayIcons().empty());
  // Once the icon is deleted, a mouse message for it is refused.
  EXPECT_FALSE(win::PostTrayMouse(h, 7, win::WM_LBUTTONUP));
  wm.Destroy(h);
}

}  // namespace
