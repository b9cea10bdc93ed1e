/*
 * Tests drive the subclassing library through WindowMessages::Send and a recording handler. They
 * check that delivery is limited to the hooked window and message, and that hooks are shared by
 * every subclassing object and held weakly. They also check that an unhook made during a delivery
 * takes effect at once, and that hooks on a window-manager window run before the window's own
 * procedure. The hook table is process-wide, so each test starts and ends with a Reset.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/subclass/TVLSubclasser.h"
#include "host/subclass/WindowMessages.h"
#include "host/win/WindowManager.h"

namespace {

using subclass::WindowMessages::WM_SHOWWINDOW;

// Records what reaches it, and what the subclassing object said was being
// processed while it was asked for its response.
class Recorder : public subclass::ISubclass {
 public:
  explicit Recorder(std::shared_ptr<subclass::TVLSubclasser> lib) : m_Lib(std::move(lib)) {}
  std::int32_t MsgResponse() override {
    activeWhenAsked.push_back(m_Lib->ActiveMessage());
    // ActiveMessage is read again here rather than reusing the recorded value; the answer is 2
    // only while WM_SHOWWINDOW is being delivered, which the first test reads back through
    // LastResponse.
    return m_Lib->ActiveMessage() == WM_SHOWWINDOW ? 2 : 0;
  }
  void SetMsgResponse(std::int32_t) override {}
  std::int32_t WindowProc(std::int32_t hWnd, std::int32_t iMsg, std::int32_t wParam, std::int32_t) override {
    calls.push_back({hWnd, iMsg, wParam});
    // onCall lets a test act from inside a delivery, for example to unhook another handler or to
    // log the order of calls.
    if (onCall) onCall();
    return 0;
  }
  struct Call {
    std::int32_t hWnd, iMsg, wParam;
  };
  std::vector<Call> calls;
  std::vector<std::int32_t> activeWhenAsked;
  std::function<void()> onCall;

 private:
  // Holding the library lets MsgResponse ask it for the active message; the test owns the
  // Recorder, while a hook holds it only weakly.
  std::shared_ptr<subclass::TVLSubclasser> m_Lib;
};

class TVLSubclasserTest : public ::testing::Test {
 protected:
  // Without this Reset, hooks from an earlier test would still reach this one, since the table
  // outlives the fixture.
  void SetUp() override { subclass::WindowMessages::Reset(); }
  void TearDown() override { subclass::WindowMessages::Reset(); }
  std::shared_ptr<subclass::TVLSubclasser> lib = std::make_shared<subclass::TVLSubclasser>();
};

TEST_F(TVLSubclasserTest, DeliversMessage24OfTheHookedWindowOnly) {
  auto r = std::make_shared<Recorder>(lib);
  lib->HookMessage(r, 100, WM_SHOWWINDOW, true);

  EXPECT_EQ(subclass::WindowMessages::Send(100, WM_SHOWWINDOW, 0), 1u);
  // Window 200 and message 16 have no hooks, so these sends reach no handler and the Recorder sees
  // exactly one call.
  EXPECT_EQ(subclass::WindowMessages::Send(200, WM_SHOWWINDOW, 0), 0u);  // another window
  EXPECT_EQ(subclass::WindowMessages::Send(100, 16, 0), 0u);             // another message
  ASSERT_EQ(r->calls.size(), 1u);
  EXPECT_EQ(r->calls[0].hWnd, 100);
  EXPECT_EQ(r->calls[0].iMsg, WM_SHOWWINDOW);
  EXPECT_EQ(r->calls[0].wParam, 0);
  // The handler is asked while the message is the active one; outside, none is.
  EXPECT_EQ(r->activeWhenAsked, std::vector<std::int32_t>{WM_SHOWWINDOW});
  EXPECT_EQ(subclass::WindowMessages::LastResponse(), 2);
  EXPECT_EQ(lib->ActiveMessage(), 0);
}

TEST_F(TVLSubclasserTest, HooksBelongToTheWindowAndEndWithUnhookOrTheHandler) {
  auto other = std::make_shared<subclass::TVLSubclasser>();
  auto a = std::make_shared<Recorder>(lib);
  auto b = std::make_shared<Recorder>(lib);
  lib->HookMessage(a, 7, WM_SHOWWINDOW, true);
  lib->HookMessage(a, 7, WM_SHOWWINDOW, true);  // the same hook once
  other->HookMessage(b, 7, WM_SHOWWINDOW, true);
  // The second hook of a on window 7 matched an existing identity and was skipped, so the count is
  // a on lib plus b on other, which makes 2.
  EXPECT_EQ(subclass::WindowMessages::HookCount(7, WM_SHOWWINDOW), 2u);

  // Another subclassing object can take out what this one hooked.
  other->UnhookMessage(a, 7, WM_SHOWWINDOW);
  EXPECT_EQ(subclass::WindowMessages::Send(7, WM_SHOWWINDOW, 0), 1u);
  EXPECT_TRUE(a->calls.empty());
  EXPECT_EQ(b->calls.size(), 1u);

  // A handler that has gone is not called and its hook disappears.
  b.reset();
  // With b's only owner released its weak hook has expired, so Deliver drops it and reaches
  // nobody; HookCount with no arguments then counts the hooks of every window, which is 0.
  EXPECT_EQ(subclass::WindowMessages::Send(7, WM_SHOWWINDOW, 0), 0u);
  EXPECT_EQ(subclass::WindowMessages::HookCount(), 0u);
}

TEST_F(TVLSubclasserTest, AHandlerUnhookedDuringADeliveryGetsNothing) {
  auto first = std::make_shared<Recorder>(lib);
  auto second = std::make_shared<Recorder>(lib);
  lib->HookMessage(first, 9, WM_SHOWWINDOW, true);
  lib->HookMessage(second, 9, WM_SHOWWINDOW, true);
  // first is called before second because it was hooked first; its unhook removes second's entry,
  // so the still-hooked check skips second and Send returns 1.
  first->onCall = [&] { lib->UnhookMessage(second, 9, WM_SHOWWINDOW); };
  EXPECT_EQ(subclass::WindowMessages::Send(9, WM_SHOWWINDOW, 1), 1u);
  EXPECT_TRUE(second->calls.empty());
}

TEST_F(TVLSubclasserTest, AHookOnAWindowOfTheWindowManagerSeesItsMessagesBeforeTheWindowDoes) {
  std::vector<std::string> order;
  const std::int32_t hWnd =
      win::WindowManager::Instance().Create([&](std::uint32_t Msg, std::intptr_t wParam, std::intptr_t) {
        order.push_back("window " + std::to_string(Msg) + " " + std::to_string(wParam));
      });
  auto r = std::make_shared<Recorder>(lib);
  r->onCall = [&] { order.push_back("hook"); };
  lib->HookMessage(r, hWnd, WM_SHOWWINDOW, true);
  // A message sent straight through the window manager also passes the hooks first, because
  // WindowMessages installed its message hook there.
  win::SendMessage(hWnd, WM_SHOWWINDOW, 1, 0);
  EXPECT_EQ(subclass::WindowMessages::Send(hWnd, WM_SHOWWINDOW, 0), 1u);
  // Message 16 has no hook, so Send returns 0, yet the window's own procedure still logs it.
  EXPECT_EQ(subclass::WindowMessages::Send(hWnd, 16, 0), 0u);  // the window alone
  EXPECT_EQ(order, (std::vector<std::string>{"hook", "window 24 1", "hook", "window 24 0", "window 16 0"}));
  win::WindowManager::Instance().Destroy(hWnd);
}

}  // namespace
