/*
 * Tests the job queue's scheduling against a fixture that supplies a virtual clock, a message loop
 * and fake hosts. Each test starts a host in asynchronous or synchronous mode and queues TestJobs
 * that push their name, or "abort <name>", onto a shared trace. It then drives the loop by
 * advancing virtual time, running it until idle or flushing, and checks the trace, the queued
 * count, the timer and the log. Shutdown and kill tests hold weak_ptrs to show that the queue, its
 * timer window and its jobs are all released.
 */
#include <gtest/gtest.h>

#include "addin/jobs/JobQueue.h"
#include "addin/jobs/frmTaskList.h"
#include "addin/jobs/frmTimer.h"
#include "addin/jobs/tests/JobsFixture.h"

namespace {

using Trace = std::vector<std::string>;

// Adds a helper that queues one TestJob per name and hands them back, so a test can set onActivate
// or stepsLeft on them afterwards.
class JobQueueTest : public JobsFixture {
 protected:
  // Queues one job per name; each finishes in one step and writes its name.
  std::vector<std::shared_ptr<TestJob>> QueueJobs(const std::shared_ptr<JobQueue>& q, Trace& trace,
                                                  std::vector<std::string> names) {
    std::vector<std::shared_ptr<TestJob>> jobs;
    for (auto& n : names) {
      auto j = TestJob::Make(q, n);
      j->trace = &trace;
      // Callers change the returned jobs only before they drive the loop or flush, and in
      // synchronous mode they pause the queue first, so the change is in place before the job
      // runs.
      jobs.push_back(j);
      q->Queue(j);
    }
    return jobs;
  }
};

// One tick of the timer, as clock resolution, time slice and step length meet.
TEST_F(JobQueueTest, OneTickRunsStepsUntilTheSliceIsOverOrTheClockStandsStill) {
  // tickAt is in seconds of the day; resolutionMicros and stepMicros are microseconds; chunkMs is
  // the host's time slice in milliseconds.
  struct Row {
    const char* what;
    std::int64_t resolutionMicros;
    std::int32_t chunkMs;
    std::int64_t stepMicros;
    double tickAt;  // time of day when the tick begins
    int expectedSteps;
  };
  // Worked rows: with a 1 ms clock, a 10 ms chunk and 3 ms steps, the elapsed time after each step
  // is 3, 6, 9 and 12 ms, so the fourth step crosses 10 and is the last. With a 15625 µs clock, 20
  // ms steps read as 15.625, 31.25, 46.875 and 78.125 ms, and the fourth reading passes 50. The
  // last row starts one clock step before midnight, so the first 20 ms step wraps the time of day.
  const Row rows[] = {
      {"steps shorter than the clock's step: the unmoved clock ends the tick", 15625, 10, 1000, 36000.0, 1},
      {"an unmoved clock: one step", 1000, 10, 0, 100.0, 1},
      {"steps longer than the clock's step, chunk longer still", 15625, 50, 20000, 36000.0, 4},
      {"a fine clock: the step that crosses the chunk is the last", 1000, 10, 3000, 100.0, 4},
      {"a step longer than the chunk: one step", 15625, 10, 30000, 36000.0, 1},
      {"a chunk of 0: one step", 1000, 0, 3000, 100.0, 1},
      {"the step that crosses midnight ends the tick", 15625, 50, 20000, 86400.0 - 0.015625, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    clock->SetResolutionMicros(row.resolutionMicros);
    auto host = StartHost(true, [&](FakeQueueHost& h) { h.chunk = row.chunkMs; });
    int steps = 0;
    // Ten jobs keep the list from emptying within one tick, so the number still queued is 10 minus
    // the steps taken.
    for (int i = 0; i < 10; ++i) {
      auto j = TestJob::Make(host->queue, "job");
      // Only the activations advance the virtual clock during the tick, by the row's step length,
      // and a step of 0 leaves it unmoved.
      j->onActivate = [&](TestJob&) {
        ++steps;
        clock->Advance(row.stepMicros);
      };
      host->queue->Queue(j);
    }
    // The tick falls due one interval after the first job was queued.
    clock->SetTimeOfDay(row.tickAt - 0.010);
    // AdvanceBy counts milliseconds: the 10 ms here cancels the 0.010 s taken off tickAt, so the
    // tick begins exactly at tickAt.
    Loop().AdvanceBy(10);
    EXPECT_EQ(steps, row.expectedSteps);
    EXPECT_EQ(host->queue->QueuedJobsCount(), 10 - row.expectedSteps);
    // Jobs remain in every row, so the timer must stay armed.
    EXPECT_TRUE(host->queue->TimerWindowForTesting()->IsActive());
    // Kills each row's host so the next row starts a fresh queue; TearDown kills every host in the
    // fixture's list again at the end.
    host->KillStep();
  }
}

// The jobs never move the clock, so each tick ends after one step and takes one job.
TEST_F(JobQueueTest, TheTickAfterTheLastJobDisarmsTheTimerAndRunsNothing) {
  auto host = StartHost(true);
  Trace trace;
  QueueJobs(host->queue, trace, {"A", "B", "C"});
  auto timer = host->queue->TimerWindowForTesting();
  for (int tick = 1; tick <= 3; ++tick) {
    Loop().AdvanceBy(10);
    EXPECT_EQ(trace.size(), static_cast<std::size_t>(tick));
    EXPECT_TRUE(timer->IsActive());
  }
  // The fourth tick finds the list empty. It disarms the timer and leaves nothing due on the loop.
  Loop().AdvanceBy(10);
  EXPECT_EQ(trace, (Trace{"A", "B", "C"}));
  EXPECT_FALSE(timer->IsActive());
  EXPECT_FALSE(timer->Timer1.Enabled());
  EXPECT_FALSE(Loop().NextDue().has_value());
}

TEST_F(JobQueueTest, ANonZeroPriorityGoesFirst) {
  struct Queued {
    const char* name;
    std::int16_t priority;
  };
  struct Row {
    const char* what;
    std::vector<Queued> queued;
    Trace expected;
  };
  // Only a nonzero priority (negative ones included) puts a job at the front of the list. So of X
  // and Y, both priority 3, Y was put in front last and runs first, giving Y, X, A.
  const Row rows[] = {
      {"empty list: appended whatever the priority", {{"X", 3}}, {"X"}},
      {"priority 0 goes last", {{"A", 0}, {"B", 0}, {"X", 0}}, {"A", "B", "X"}},
      {"priority 3 goes first", {{"A", 0}, {"B", 0}, {"X", 3}}, {"X", "A", "B"}},
      {"a negative priority goes first too", {{"A", 0}, {"B", 0}, {"X", -1}}, {"X", "A", "B"}},
      {"of two, the later goes first", {{"A", 0}, {"X", 3}, {"Y", 3}}, {"Y", "X", "A"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    auto host = StartHost(true);
    Trace trace;
    std::vector<std::shared_ptr<TestJob>> jobs;
    for (auto& q : row.queued) {
      auto j = TestJob::Make(host->queue, q.name);
      j->trace = &trace;
      jobs.push_back(j);
      host->queue->Queue(j, q.priority);
    }
    // Flush runs the whole list at once, without waiting for timer ticks, so the trace shows the
    // list's order.
    host->queue->Flush(false);
    EXPECT_EQ(trace, row.expected);
    host->KillStep();
  }
}

// Pause, resume, flush and abandon, in asynchronous and synchronous mode.
struct Mode {
  const char* what;
  bool async;
};
const Mode kModes[] = {{"asynchronous", true}, {"synchronous", false}};

TEST_F(JobQueueTest, PausedQueueStartsNothingAndResumingRunsTheWaitingJobs) {
  for (const auto& mode : kModes) {
    SCOPED_TRACE(mode.what);
    auto host = StartHost(mode.async);
    auto q = host->queue;
    q->SetPaused(true);
    Trace trace;
    QueueJobs(q, trace, {"A", "B", "C"});
    // Paused, the loop goes idle without starting any of the three jobs.
    EXPECT_TRUE(Loop().RunUntilIdle(100));
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(q->QueuedJobsCount(), 3);

    q->SetPaused(false);
    // In asynchronous mode resuming only arms the timer; the jobs run when the loop is driven.
    if (mode.async) {
      EXPECT_TRUE(trace.empty());
      EXPECT_TRUE(Loop().RunUntilIdle(100));
    }
    // Synchronous: all three ran before SetPaused returned.
    EXPECT_EQ(trace, (Trace{"A", "B", "C"}));
    EXPECT_EQ(q->QueuedJobsCount(), 0);
    host->KillStep();
  }
}

TEST_F(JobQueueTest, FlushRunsEveryJobAndWhatTheyQueueEvenWhilePaused) {
  for (const auto& mode : kModes) {
    SCOPED_TRACE(mode.what);
    auto host = StartHost(mode.async);
    auto q = host->queue;
    q->SetPaused(true);
    Trace trace;
    auto jobs = QueueJobs(q, trace, {"A", "B"});
    // With two steps, A queues itself again behind B, so it appears twice in the trace, ahead of
    // the child B queues.
    jobs[0]->stepsLeft = 2;  // A queues itself once more
    auto child = TestJob::Make(q, "child");
    child->trace = &trace;
    jobs[1]->onActivate = [&](TestJob&) { q->Queue(child); };

    // Flush ignores the pause and also runs what the jobs queue while it runs.
    q->Flush(false);
    EXPECT_EQ(trace, (Trace{"A", "B", "A", "child"}));
    EXPECT_EQ(q->QueuedJobsCount(), 0);
    // The flush is over: pausing is allowed again.
    EXPECT_NO_THROW(q->SetPaused(true));
    host->KillStep();
  }
}

TEST_F(JobQueueTest, FlushWithAbortingAbortsEveryJobInOrder) {
  for (const auto& mode : kModes) {
    SCOPED_TRACE(mode.what);
    auto host = StartHost(mode.async);
    auto q = host->queue;
    q->SetPaused(true);
    Trace trace;
    auto jobs = QueueJobs(q, trace, {"A", "B", "C"});
    // Flush(true) calls Abort on each job in list order instead of activating it.
    q->Flush(true);
    EXPECT_EQ(trace, (Trace{"abort A", "abort B", "abort C"}));
    EXPECT_TRUE(q->QueueEnabled());
    // Aborting is over: a new job is queued, not aborted.
    q->SetPaused(false);
    // After the aborting flush the queue is enabled and runs D normally.
    QueueJobs(q, trace, {"D"});
    Loop().RunUntilIdle(100);
    EXPECT_EQ(trace.back(), "D");
    host->KillStep();
  }
}

TEST_F(JobQueueTest, AbandonAbortsEachJobInOrderAndThenIgnoresNewOnes) {
  for (const auto& mode : kModes) {
    SCOPED_TRACE(mode.what);
    auto host = StartHost(mode.async);
    auto q = host->queue;
    q->SetPaused(true);
    Trace trace;
    QueueJobs(q, trace, {"A", "B", "C"});
    // Abandon aborts every job in order and then disables the queue, so D is dropped later without
    // being run, kept or warned about.
    q->Abandon();
    EXPECT_EQ(trace, (Trace{"abort A", "abort B", "abort C"}));
    EXPECT_FALSE(q->QueueEnabled());
    q->SetPaused(false);
    QueueJobs(q, trace, {"D"});
    Loop().RunUntilIdle(100);
    EXPECT_EQ(q->QueuedJobsCount(), 0);
    EXPECT_EQ(trace.size(), 3u);
    EXPECT_TRUE(log.Warnings().empty());
    host->KillStep();
  }
}

TEST_F(JobQueueTest, PausingDuringAFlushIsRefusedAndResumingIsAllowed) {
  auto host = StartHost(true);
  auto q = host->queue;
  Trace trace;
  auto jobs = QueueJobs(q, trace, {"A"});
  bool refused = false;
  // Inside a flushed step, pausing raises error 5 and the queue stays unpaused.
  jobs[0]->onActivate = [&](TestJob&) {
    try {
      q->SetPaused(true);
    } catch (const com::Error& e) {
      refused = true;
      EXPECT_EQ(e.Number(), 5);
      EXPECT_EQ(e.Description(), "Cannot pause Queue while flushing");
    }
    EXPECT_FALSE(q->Paused());
  };
  q->Flush(false);
  EXPECT_TRUE(refused);

  // Resuming during a flush is allowed.
  q->SetPaused(true);
  QueueJobs(q, trace, {"B"});
  jobs = QueueJobs(q, trace, {"C"});
  jobs[0]->onActivate = [&](TestJob&) { EXPECT_NO_THROW(q->SetPaused(false)); };
  q->Flush(false);
  EXPECT_FALSE(q->Paused());
  EXPECT_EQ(trace, (Trace{"A", "B", "C"}));
}

// Flushing from inside a tick's step makes that tick empty the list, even though the unmoved clock
// would otherwise end it after A.
TEST_F(JobQueueTest, FlushFromInsideAStepLetsTheTickRunUntilTheListIsEmpty) {
  auto host = StartHost(true);
  auto q = host->queue;
  Trace trace;
  auto jobs = QueueJobs(q, trace, {"A", "B", "C"});
  jobs[0]->onActivate = [&](TestJob&) { q->Flush(false); };
  Loop().AdvanceBy(10);  // one tick, and an unmoved clock
  EXPECT_EQ(trace, (Trace{"A", "B", "C"}));
}

TEST_F(JobQueueTest, AJobsErrorIsLoggedWithItsClassAndTheLoopGoesOn) {
  struct Row {
    const char* what;
    bool aborting;
    const char* call;
  };
  const Row rows[] = {{"Activate", false, "Activate()"}, {"Abort", true, "Abort()"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    log.messages.clear();
    log.errors.clear();
    auto host = StartHost(false);
    auto q = host->queue;
    q->SetPaused(true);
    Trace trace;
    // The fourth argument is the class name that the warning starts with, "JobProcess job's".
    auto failing = TestJob::Make(q, "item", 1, "JobProcess");
    failing->trace = &trace;
    auto raise = [](TestJob&) {
      com::Raise(91, "MailClient", "Object variable or With block variable not set");
    };
    failing->onActivate = raise;
    failing->onAbort = raise;
    q->Queue(failing);
    QueueJobs(q, trace, {"next"});
    // The row picks whether the raise comes from Activate (a plain flush) or from Abort (an
    // aborting flush).
    q->Flush(row.aborting);

    const std::string expected = std::string("JobProcess job's ") + row.call +
                                 " raised error 91 while executing.  The information is logged next.";
    EXPECT_EQ(log.Warnings(), (std::vector<std::string>{expected}));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0].Number, 91);
    // The logged error is attributed to JobQueue's pDoJob, not to the job, and the following job
    // still runs or is aborted.
    EXPECT_EQ(log.errors[0].Module, "JobQueue");
    EXPECT_EQ(log.errors[0].Procedure, "pDoJob");
    EXPECT_EQ(trace.back(), row.aborting ? "abort next" : "next");
    host->KillStep();
  }
}

TEST_F(JobQueueTest, AJobThatQueuedItselfBeforeItsErrorRunsAgain) {
  auto host = StartHost(true);
  auto q = host->queue;
  // A job of two steps has queued itself again before the raise in its first activation, so it
  // runs a second time; exactly one error is logged.
  auto job = TestJob::Make(q, "twice", 2);
  job->onActivate = [](TestJob& j) {
    if (j.activations == 1) com::Raise(13);
  };
  q->Queue(job);
  Loop().RunUntilIdle(100);
  EXPECT_EQ(job->activations, 2);
  EXPECT_EQ(log.errors.size(), 1u);
}

TEST_F(JobQueueTest, AJobQueuingItselfWhileTheQueueAbortsIsToldToAbort) {
  auto host = StartHost(true);
  auto q = host->queue;
  q->SetPaused(true);
  auto job = TestJob::Make(q, "stubborn job");
  // The first Abort requeues the job while the queue is aborting. The queue warns and calls Abort
  // a second time instead of keeping the job.
  job->onAbort = [](TestJob& j) {
    if (j.aborts == 1) j.Requeue();
  };
  q->Queue(job);
  q->Flush(true);
  EXPECT_EQ(job->aborts, 2);
  EXPECT_EQ(q->QueuedJobsCount(), 0);
  EXPECT_EQ(log.Warnings(),
            (std::vector<std::string>{
                "Job 'stubborn job' trying to re-queue while queue is aborting. Telling it to Abort."}));
}

TEST_F(JobQueueTest, InitializeTwiceIsRefused) {
  auto host = StartHost(true);
  try {
    // A second Initialize raises error 5 and leaves the running queue enabled.
    host->queue->Initialize(host);
    FAIL() << "no error";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), 5);
    EXPECT_EQ(e.Description(), "JobQueue already initialized");
  }
  EXPECT_TRUE(host->queue->QueueEnabled());
}

TEST_F(JobQueueTest, TheTimerIntervalIsKeptUsable) {
  struct Row {
    std::int32_t setting;
    std::int32_t used;
    bool warned;
  };
  // Intervals from 1 to 65535 are used as set. 0 and -5 become 10 and 70000 becomes 65535, and
  // each of these logs one warning.
  const Row rows[] = {{10, 10, false}, {1, 1, false},  {65535, 65535, false},
                      {0, 10, true},   {-5, 10, true}, {70000, 65535, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.setting);
    log.messages.clear();
    auto host = StartHost(true, [&](FakeQueueHost& h) { h.interval = row.setting; });
    EXPECT_EQ(host->queue->TimerWindowForTesting()->Timer1.Interval(), row.used);
    EXPECT_EQ(log.Warnings().size(), row.warned ? 1u : 0u);
    // The queue runs.
    auto job = TestJob::Make(host->queue, "job");
    host->queue->Queue(job);
    // Advancing by the interval actually used fires exactly one tick, which runs the job.
    Loop().AdvanceBy(row.used);
    EXPECT_EQ(job->activations, 1);
    host->KillStep();
  }
}

TEST_F(JobQueueTest, AFailedStartKillsTheQueueAndReportsWhereItFailed) {
  struct FailingHost : FakeQueueHost {
    // Raising error 7 from the time-chunk setting makes Initialize fail partway.
    std::int32_t QueuedWorkTimechunk() override { com::Raise(7); }
  };
  auto failing = std::make_shared<FailingHost>();
  failing->queue = std::make_shared<JobQueue>();
  // Listed so that TearDown kills this host too.
  hosts.push_back(failing);
  try {
    failing->queue->Initialize(failing);
    FAIL() << "no error";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), 7);
    // The error's Source names JobQueue.Initialize. Afterwards the queue is disabled and holds
    // neither window.
    EXPECT_NE(e.Source().find("JobQueue.Initialize"), std::string::npos);
  }
  EXPECT_FALSE(failing->queue->QueueEnabled());
  EXPECT_EQ(failing->queue->TimerWindowForTesting(), nullptr);
  EXPECT_EQ(failing->queue->TaskListWindowForTesting(), nullptr);
}

TEST_F(JobQueueTest, AFailedRunDoesNotLeaveTheQueueFlushing) {
  auto host = StartHost(true);
  auto q = host->queue;
  q->SetPaused(true);
  auto job = TestJob::Make(q, "A");
  q->Queue(job);
  // A nonzero versionReadFailure makes the host's version read raise that number, here 440.
  host->versionReadFailure = 440;
  q->Flush(false);  // the run fails before the job; Flush logs it
  EXPECT_EQ(log.errors.size(), 1u);
  host->versionReadFailure = 0;
  // SetPaused(true) would raise error 5 if the failed run had left the queue flushing.
  EXPECT_NO_THROW(q->SetPaused(true));
  q->Flush(false);
  EXPECT_EQ(job->activations, 1);
}

// A tick that fails must not stop the queue: the next tick tries again.
TEST_F(JobQueueTest, AnErrorInATickIsLoggedAndTheTimerStaysArmed) {
  auto host = StartHost(true);
  auto q = host->queue;
  auto job = TestJob::Make(q, "A");
  q->Queue(job);
  host->versionReadFailure = 440;  // the mail client does not answer
  Loop().AdvanceBy(10);
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0].Number, 440);
  // The tick's error is logged against frmTimer's Timer1_Timer; the timer stays enabled, and the
  // next tick, without the failure, runs A.
  EXPECT_EQ(log.errors[0].Module, "frmTimer");
  EXPECT_EQ(log.errors[0].Procedure, "Timer1_Timer");
  EXPECT_EQ(job->activations, 0);
  EXPECT_TRUE(q->TimerWindowForTesting()->IsActive());
  EXPECT_TRUE(q->TimerWindowForTesting()->Timer1.Enabled());
  host->versionReadFailure = 0;
  Loop().AdvanceBy(10);
  EXPECT_EQ(job->activations, 1);
}

TEST_F(JobQueueTest, ShutdownAfterTheRunningStepRunsBeforeAnyFurtherJob) {
  auto host = StartHost(true);
  std::weak_ptr<JobQueue> queue = host->queue;
  std::weak_ptr<frmTimer> timer = host->queue->TimerWindowForTesting();
  Trace trace;
  std::weak_ptr<TestJob> first, rest;
  {
    auto a = TestJob::Make(host->queue, "A");
    auto b = TestJob::Make(host->queue, "B");
    a->trace = b->trace = &trace;
    a->onActivate = [&](TestJob&) {
      // Quit while a step runs defers the shutdown until that step returns.
      host->Quit();  // a job is running: shut down after its step
      EXPECT_EQ(host->shutdownCalls, 0);
      trace.push_back("A done");
    };
    // B runs inside the shutdown, after it has begun, because the shutdown flushes the list
    // without aborting.
    b->onActivate = [&](TestJob&) { EXPECT_EQ(host->shutdownCalls, 1); };
    host->queue->Queue(a);
    host->queue->Queue(b);
    first = a;
    rest = b;
  }
  Loop().RunUntilIdle(100);
  // Shutdown flushed B without aborting, then killed everything once.
  EXPECT_EQ(trace, (Trace{"A", "A done", "B"}));
  EXPECT_EQ(host->shutdownCalls, 1);
  EXPECT_EQ(host->killSteps, 1);
  EXPECT_TRUE(queue.expired());
  EXPECT_TRUE(timer.expired());
  EXPECT_TRUE(first.expired());
  EXPECT_TRUE(rest.expired());
}

// The kill step releases the queue, its timer window and the outer running
// job while a nested tick inside that job's step is still on the stack.
TEST_F(JobQueueTest, ShutdownFromANestedTickKeepsEverythingAliveUntilTheCallsReturn) {
  // With outlook12 false, task-list calls let the loop run, so the step yields inside
  // TaskListProgress.
  auto host = StartHost(true, [](FakeQueueHost& h) { h.outlook12 = false; });
  std::weak_ptr<JobQueue> queue = host->queue;
  std::weak_ptr<frmTimer> timer = host->queue->TimerWindowForTesting();
  std::weak_ptr<TestJob> outer, inner;
  bool outerFinished = false;
  {
    auto a = TestJob::Make(host->queue, "A");
    auto b = TestJob::Make(host->queue, "B");
    // The step holds only a weak_ptr to the queue, so it does not keep the queue alive across the
    // kill.
    a->onActivate = [&, q = std::weak_ptr<JobQueue>(host->queue)](TestJob& self) {
      // The options page opens and closes while this step yields: the timer
      // is armed again and ticks inside the yield.
      Loop().Post([q] {
        if (auto p = q.lock()) {
          p->SetPaused(true);
          p->SetPaused(false);
        }
      });
      std::string key = q.lock()->TaskListAdd("A's work", 146, 2);
      // 20 ms passes, more than the 10 ms interval, so the nested tick is due when the step
      // yields.
      clock->AdvanceMs(20);
      q.lock()->TaskListProgress(key, 1);  // yields: B runs and quits the add-in
      // After the kill, the outer step goes on yielding and finishes while everything else has
      // been let go; the kill step has run exactly once.
      win::DoEvents();
      EXPECT_EQ(host->killSteps, 1);
      EXPECT_EQ(self.activations, 1);
      outerFinished = true;
    };
    b->onActivate = [&](TestJob&) { host->Quit(); };
    host->queue->Queue(a);
    host->queue->Queue(b);
    outer = a;
    inner = b;
  }
  Loop().AdvanceBy(10);
  EXPECT_TRUE(outerFinished);
  EXPECT_EQ(host->shutdownCalls, 1);
  EXPECT_EQ(host->killSteps, 1);
  EXPECT_TRUE(queue.expired());
  EXPECT_TRUE(timer.expired());
  EXPECT_TRUE(outer.expired());
  EXPECT_TRUE(inner.expired());
}

// The add-in may be killed inside a step after it asked to shut down once
// that step returns (the client unloads it while the step yields): the run
// ends with the step, touching nothing the kill let go, and no error is
// reported for the shut-down that no longer has anything to do.
TEST_F(JobQueueTest, AKillInsideAStepEndsTheRunWithoutTheShutdownItAskedFor) {
  for (bool async : {true, false}) {
    SCOPED_TRACE(async ? "asynchronous" : "synchronous");
    log.errors.clear();
    auto host = StartHost(async);
    std::weak_ptr<JobQueue> queue = host->queue;
    std::weak_ptr<TestJob> running;
    Trace trace;
    {
      auto q = host->queue;
      auto a = TestJob::Make(q, "A");
      auto b = TestJob::Make(q, "B");
      a->trace = b->trace = &trace;
      a->onActivate = [&](TestJob&) {
        host->Quit();  // a job is running: shut down after its step
        // The kill comes after Quit and inside the same step, so no shutdown is called, B never
        // runs and no error is logged.
        host->KillStep();
      };
      // Neither Queue call may throw, in either mode.
      EXPECT_NO_THROW(q->Queue(a));
      EXPECT_NO_THROW(q->Queue(b));
      running = a;
    }
    Loop().RunUntilIdle(100);
    EXPECT_EQ(trace, Trace{"A"});
    EXPECT_EQ(host->shutdownCalls, 0);
    EXPECT_EQ(host->killSteps, 1);
    EXPECT_TRUE(log.errors.empty());
    EXPECT_TRUE(queue.expired());
    EXPECT_TRUE(running.expired());
  }
}

TEST_F(JobQueueTest, AfterKillQueuingIsIgnoredAndTheRunnerStops) {
  auto host = StartHost(true);
  auto q = host->queue;
  Trace trace;
  QueueJobs(q, trace, {"A"});
  // After the kill, B's Queue is ignored and A, queued before it, never runs.
  host->KillStep();
  QueueJobs(q, trace, {"B"});
  Loop().RunUntilIdle(100);
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(q->QueuedJobsCount(), 0);
  EXPECT_EQ(q->ActiveJob(), nullptr);
}

}  // namespace
