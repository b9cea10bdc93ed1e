/*
 * Tests JobDelayedTrigger on the fixture's virtual clock and message loop. The cases are: firing
 * once at the first poll after the delay, also across midnight; Restart postponing the firing;
 * Abort raising Aborted once and leaving the queue; an abort that arrives while a poll yields; and
 * triggers with no listener or a failing listener.
 */
#include <gtest/gtest.h>

#include "addin/jobs/JobDelayedTrigger.h"
#include "addin/jobs/tests/JobsFixture.h"

namespace {

class JobDelayedTriggerTest : public JobsFixture {
 protected:
  struct Counted {
    std::shared_ptr<JobDelayedTrigger> trigger;
    int fired = 0;
    int aborted = 0;
    com::Subscription s1, s2;
  };
  // Both counters are subscribed before Initialize, so a firing inside Initialize is counted too.
  // Counted lives on the heap, so the raw pointer the lambdas capture stays valid after the
  // unique_ptr is returned.
  std::unique_ptr<Counted> Start(const std::shared_ptr<FakeQueueHost>& host, float delayMs) {
    auto c = std::make_unique<Counted>();
    c->trigger = std::make_shared<JobDelayedTrigger>();
    c->s1 = c->trigger->Trigger.Subscribe([p = c.get()] { ++p->fired; });
    c->s2 = c->trigger->Aborted.Subscribe([p = c.get()] { ++p->aborted; });
    c->trigger->Initialize(host, delayMs);
    return c;
  }
};

TEST_F(JobDelayedTriggerTest, FiresAtTheFirstPollAfterTheDelay) {
  struct Row {
    const char* what;
    double startAt;  // time of day
    float delayMs;
    double notYetMs;  // still waiting this long after the start
    double firedMs;   // fired by then
  };
  // In "across midnight" the start at 86399 s is one second before the time of day wraps, so the
  // 2000 ms delay ends after the wrap.
  const Row rows[] = {
      {"two seconds", 36000.0, 2000, 1990, 2000},
      {"across midnight", 86399.0, 2000, 1500, 2000},
      {"a delay of 0 fires at the first poll", 36000.0, 0, 0, 10},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    clock->SetTimeOfDay(row.startAt);
    auto host = StartHost(true);
    auto c = Start(host, row.delayMs);
    Loop().AdvanceBy(row.notYetMs);
    EXPECT_EQ(c->fired, 0);
    Loop().AdvanceBy(row.firedMs - row.notYetMs);
    EXPECT_EQ(c->fired, 1);
    Loop().AdvanceBy(5000);
    EXPECT_EQ(c->fired, 1);  // once only
    // Once it has fired, the trigger is gone from the queue and the timer window is no longer
    // armed.
    EXPECT_EQ(host->queue->QueuedJobsCount(), 0);
    EXPECT_FALSE(host->queue->TimerWindowForTesting()->IsActive());
    // Each row ends its host, so the next row starts with a fresh queue.
    host->KillStep();
  }
}

TEST_F(JobDelayedTriggerTest, RestartPostponesTheFiring) {
  clock->SetTimeOfDay(36000.0);
  auto host = StartHost(true);
  auto c = Start(host, 2000);
  Loop().AdvanceBy(1500);
  // The delay counts again from 1500 ms: there is nothing at 3490 ms, and the trigger fires at
  // 3500 ms, not at the first 2000 ms.
  c->trigger->Restart(2000);
  Loop().AdvanceBy(1990);
  EXPECT_EQ(c->fired, 0);
  Loop().AdvanceBy(10);
  EXPECT_EQ(c->fired, 1);
}

TEST_F(JobDelayedTriggerTest, AbortBeforeTheTimeRaisesAbortedOnceAndTheJobLeaves) {
  auto host = StartHost(true);
  auto c = Start(host, 2000);
  Loop().AdvanceBy(500);
  c->trigger->Abort();
  EXPECT_EQ(c->aborted, 1);
  // Running far past the 2000 ms mark shows that the abort cancelled the firing for good.
  Loop().AdvanceBy(3000);
  EXPECT_EQ(c->fired, 0);
  EXPECT_EQ(c->aborted, 1);
  EXPECT_EQ(host->queue->QueuedJobsCount(), 0);
}

TEST_F(JobDelayedTriggerTest, ATriggerAbortedWhileItsPollYieldsDoesNotQueueItselfAgain) {
  // Before version 12 the poll lets the platform work; an event that arrives
  // there aborts the trigger (its owner lets it go). Synchronous mode: the
  // first poll runs inside Initialize.
  auto host = StartHost(false, [](FakeQueueHost& h) { h.outlook12 = false; });
  auto trigger = std::make_shared<JobDelayedTrigger>();
  int aborted = 0;
  auto sink1 = trigger->Aborted.Subscribe([&] { ++aborted; });
  // The posted abort runs only when the first poll lets the loop work, so it lands mid-poll. The
  // weak pointer keeps it from acting on a trigger that is already gone.
  Loop().Post([weak = std::weak_ptr<JobDelayedTrigger>(trigger)] {
    if (auto t = weak.lock()) t->Abort();
  });
  trigger->Initialize(host, 2000);
  EXPECT_EQ(aborted, 1);
  // After the aborted poll, the trigger is neither queued again nor left as the active job.
  EXPECT_EQ(host->queue->QueuedJobsCount(), 0);
  EXPECT_EQ(host->queue->ActiveJob(), nullptr);
  EXPECT_TRUE(log.messages.empty());
  EXPECT_TRUE(log.errors.empty());
}

TEST_F(JobDelayedTriggerTest, TriggerWithoutListenersAndAFailingListenerAreHarmless) {
  clock->SetTimeOfDay(36000.0);
  auto host = StartHost(true);
  auto quiet = std::make_shared<JobDelayedTrigger>();
  quiet->Initialize(host, 0);
  auto loud = std::make_shared<JobDelayedTrigger>();
  // This listener raises error 5. The checks below still expect both triggers out of the queue and
  // no error in the log.
  auto failing = loud->Trigger.Subscribe([] { com::Raise(5); });
  loud->Initialize(host, 0);
  Loop().RunUntilIdle(100);
  EXPECT_EQ(host->queue->QueuedJobsCount(), 0);
  EXPECT_TRUE(log.errors.empty());
  EXPECT_EQ(quiet->JobDescription(), "JobDelayedTrigger");
}

}  // namespace
