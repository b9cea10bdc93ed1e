/*
 * Tests of the JobQueue's task list window and its tray icon, driven through the fixture's fake
 * host, clock, event loop and log. SyncHost fixes the clock at a whole second and starts a queue
 * that runs jobs as they are queued, and Bar reads the window's progress bar as a percentage. The
 * tests cover when the list shows during a long run, and Abort All during a run and with none.
 * They also cover minimising to one tray icon and restoring from it, how each row's work feeds the
 * progress bar, support-only rows, the wait list's strong references, and the warnings from the
 * shutdown linger check.
 */
#include <gtest/gtest.h>

#include "addin/jobs/JobQueue.h"
#include "addin/jobs/frmSysTray.h"
#include "addin/jobs/frmTaskList.h"
#include "addin/jobs/tests/JobsFixture.h"
#include "host/win/PictureHandle.h"

namespace {

class TaskListTest : public JobsFixture {
 protected:
  // A synchronous queue at a whole second of the clock.
  std::shared_ptr<FakeQueueHost> SyncHost(bool outlook12 = true) {
    // Starting on a whole second makes step ends land on exact second marks, which the first
    // test's timing depends on.
    clock->SetTimeOfDay(36000.0);
    return StartHost(false, [&](FakeQueueHost& h) { h.outlook12 = outlook12; });
  }
  float Bar(const std::shared_ptr<FakeQueueHost>& host) {
    // The value is a percentage: four of twelve units gives 100 * 4 / 12.
    return host->queue->TaskListWindowForTesting()->Progress.Value();
  }
};

TEST_F(TaskListTest, ALongSynchronousRunShowsTheTaskListAfterOneSecondAndHidesItAtItsEnd) {
  auto host = SyncHost();
  auto q = host->queue;
  auto window = q->TaskListWindowForTesting();
  std::vector<bool> shownAtStart;
  // Pausing lets all five jobs queue first, so unpausing runs them in one run.
  q->SetPaused(true);
  for (int i = 0; i < 5; ++i) {
    auto j = TestJob::Make(q, "job");
    j->onActivate = [&](TestJob&) {
      // Visibility is recorded as each step starts, before it spends its 500 ms. Steps end at 0.5,
      // 1.0, 1.5 and 2.0 s, so only the fifth start sees the list.
      shownAtStart.push_back(q->TaskListVisible());
      clock->AdvanceMs(500);
    };
    q->Queue(j);
  }
  q->SetPaused(false);  // runs all five: 2.5 seconds
  // Shown after the step that ended two whole seconds after the start.
  EXPECT_EQ(shownAtStart, (std::vector<bool>{false, false, false, false, true}));
  // Once the run ends the list is hidden again, though its captions remain.
  EXPECT_FALSE(q->TaskListVisible());
  EXPECT_FALSE(window->Visible());
  EXPECT_EQ(window->Caption(), "PLH is finishing tasks");
  EXPECT_EQ(window->cmdAbort.Caption(), "Abort All");
}

TEST_F(TaskListTest, TheShownListIsTopmostNormalAndItsAbortButtonEnabled) {
  auto host = SyncHost();
  auto window = host->queue->TaskListWindowForTesting();
  // Disabling the button first proves that showing the list enables it again.
  window->cmdAbort.SetEnabled(false);
  host->queue->SetTaskListVisible(true);
  EXPECT_TRUE(window->Visible());
  EXPECT_TRUE(window->TopMost());
  EXPECT_EQ(window->WindowState(), forms::vbNormal);
  EXPECT_TRUE(window->cmdAbort.Enabled());
}

TEST_F(TaskListTest, AbortAllDuringARunAbortsTheRestOfThatRun) {
  auto host = SyncHost(/*outlook12=*/false);
  auto q = host->queue;
  auto window = q->TaskListWindowForTesting();
  q->SetPaused(true);
  std::vector<std::shared_ptr<TestJob>> jobs;
  for (int i = 0; i < 6; ++i) {
    auto j = TestJob::Make(q, "job " + std::to_string(i));
    j->onActivate = [&](TestJob& self) {
      // Each step takes a full second, so job 2 starts two seconds into the run.
      clock->AdvanceMs(1000);
      if (self.name == "job 2") {
        // The user clicks Abort All while this step refreshes its progress.
        Loop().Post([window] { window->cmdAbort.SimulateClick(); });
        auto key = q->TaskListAdd("busy", 146, 2);
        q->TaskListProgress(key, 1);
        q->TaskListRemove(key);
      }
    };
    jobs.push_back(j);
    q->Queue(j);
  }
  q->SetPaused(false);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    // Jobs 0 to 2 each run once, because job 2 finishes its step. Jobs 3 to 5 are aborted without
    // running.
    EXPECT_EQ(jobs[i]->activations, i <= 2 ? 1 : 0);
    EXPECT_EQ(jobs[i]->aborts, i <= 2 ? 0 : 1);
  }
  EXPECT_FALSE(window->Visible());
  // After the aborted run the button stays disabled until the list is shown again.
  EXPECT_FALSE(window->cmdAbort.Enabled());
  // The next run is not aborting, and showing the list enables the button.
  auto next = TestJob::Make(q, "next");
  q->Queue(next);
  // The unpaused queue runs a new job at once, so this one activation shows the abort did not
  // carry into the next run.
  EXPECT_EQ(next->activations, 1);
  q->SetTaskListVisible(true);
  EXPECT_TRUE(window->cmdAbort.Enabled());
}

TEST_F(TaskListTest, AbortAllWithNoRunAbortsEveryQueuedJobAtOnce) {
  auto host = StartHost(true);
  auto q = host->queue;
  q->SetTaskListVisible(true);
  std::vector<std::shared_ptr<TestJob>> jobs;
  for (int i = 0; i < 3; ++i) {
    jobs.push_back(TestJob::Make(q, "job"));
    q->Queue(jobs.back());
  }
  // With no run under way, Abort All aborts each queued job once and empties the queue, yet the
  // queue stays enabled.
  EXPECT_TRUE(q->TaskListWindowForTesting()->cmdAbort.SimulateClick());
  for (auto& j : jobs) EXPECT_EQ(j->aborts, 1);
  EXPECT_EQ(q->QueuedJobsCount(), 0);
  EXPECT_TRUE(q->QueueEnabled());
}

TEST_F(TaskListTest, MinimizeMinimisesTheClientAndLeavesOneTrayIcon) {
  auto host = SyncHost();
  // The host reports two explorer states and one inspector state, all 0. Minimise must set each of
  // them to 1.
  host->explorerStates = {0, 0};
  host->inspectorStates = {0};
  auto q = host->queue;
  auto window = q->TaskListWindowForTesting();
  q->SetTaskListVisible(true);
  EXPECT_TRUE(window->cmdMinimize.SimulateClick());

  EXPECT_EQ(host->explorerStates, (std::vector<std::int32_t>{1, 1}));
  EXPECT_EQ(host->inspectorStates, (std::vector<std::int32_t>{1}));
  EXPECT_FALSE(window->Visible());
  EXPECT_EQ(window->WindowState(), forms::vbMinimized);
  // Only the window is hidden. The queue still counts the list as visible while the tray icon
  // shows.
  EXPECT_TRUE(q->TaskListVisible());
  auto icons = win::TrayIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].Tip, "PLH is finishing tasks");
  EXPECT_NE(icons[0].hIcon, 0);
  // The tray icon shows the same picture as the window's icon.
  EXPECT_EQ(win::PictureFromHandle(icons[0].hIcon), window->Icon());
  EXPECT_EQ(q->SysTrayWindowForTesting()->mnuSysTray(0)->Caption(), "Show");
}

TEST_F(TaskListTest, APressOnTheTrayIconRestoresTheTaskList) {
  struct Row {
    const char* what;
    std::int32_t mouseMessage;
    bool restores;
  };
  // Only a left button up or a right button down restores the list. Every other message leaves the
  // tray icon in place.
  const Row rows[] = {
      {"left button up", win::WM_LBUTTONUP, true},
      {"right button down", win::WM_RBUTTONDOWN, true},
      {"left button down alone", win::WM_LBUTTONDOWN, false},
      {"right button up", win::WM_RBUTTONUP, false},
      {"left double click", win::WM_LBUTTONDBLCLK, false},
      {"mouse moved", 512, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    auto host = SyncHost();
    auto q = host->queue;
    auto window = q->TaskListWindowForTesting();
    q->SetTaskListVisible(true);
    window->cmdMinimize.SimulateClick();
    auto tray = q->SysTrayWindowForTesting();
    ASSERT_TRUE(tray);
    // The mouse message is posted to the tray window, and DoEvents then pumps it to the handler.
    ASSERT_TRUE(win::PostTrayMouse(tray->hWnd(), tray->IconId(), row.mouseMessage));
    Loop().DoEvents();
    EXPECT_EQ(win::TrayIcons().empty(), row.restores);
    EXPECT_EQ(window->Visible(), row.restores);
    EXPECT_EQ(q->SysTrayWindowForTesting() == nullptr, row.restores);
    if (row.restores) {
      EXPECT_EQ(window->WindowState(), forms::vbNormal);
    }
    EXPECT_TRUE(q->TaskListVisible());
    // KillStep removes any icon that is left, so each row starts with an empty tray.
    host->KillStep();
    EXPECT_TRUE(win::TrayIcons().empty());
  }
}

TEST_F(TaskListTest, HidingWhileTheTrayIconStandsInRemovesTheIcon) {
  auto host = SyncHost();
  auto q = host->queue;
  q->SetTaskListVisible(true);
  q->TaskListWindowForTesting()->cmdMinimize.SimulateClick();
  // Hiding while minimised removes the icon as well as the visible state.
  q->SetTaskListVisible(false);
  EXPECT_TRUE(win::TrayIcons().empty());
  EXPECT_FALSE(q->TaskListWindowForTesting()->Visible());
  EXPECT_FALSE(q->TaskListVisible());
}

TEST_F(TaskListTest, RowsCountTheirWorkInTheProgressBar) {
  auto host = SyncHost();
  auto q = host->queue;
  auto window = q->TaskListWindowForTesting();

  auto a = q->TaskListAdd("scan Inbox", 146, 10);
  // The true flag makes a support row. Its total of 0 counts as one unit.
  auto b = q->TaskListAdd("fill cache", 146, 0, true);  // counts as 1
  EXPECT_EQ(window->lv.Count(), 2);
  EXPECT_EQ(window->lv.Item(a).Text(), "scan Inbox");
  // Rows with the same icon number share one image, so a new number adds a second one.
  EXPECT_EQ(window->im.Count(), 1);  // one icon for both rows
  // A negative total also counts as one unit, so the totals are 10 + 1 + 1 = 12.
  q->TaskListAdd("log item", 140, -5);
  EXPECT_EQ(window->im.Count(), 2);
  EXPECT_EQ(window->lv.Item(a).SmallIcon(), window->lv.Item(b).SmallIcon());

  q->TaskListProgress(a, 4);  // 4 of 12
  EXPECT_FLOAT_EQ(Bar(host), 100.0f * 4 / 12);
  // Progress is capped at the row's total, so row b adds 1 and not 7: 4 + 1 = 5 of 12.
  q->TaskListProgress(b, 7);  // above its total of 1: 5 of 12
  EXPECT_FLOAT_EQ(Bar(host), 100.0f * 5 / 12);
  // An unknown key leaves the bar as it was.
  q->TaskListProgress("@no such row", 3);
  EXPECT_FLOAT_EQ(Bar(host), 100.0f * 5 / 12);
}

TEST_F(TaskListTest, ARowRemovedWhileTheListShowsStaysCountedUntilItIsHidden) {
  struct Row {
    const char* what;
    bool shown;
    float barAfterRemove;
  };
  // Rows of 10 units with 4 and 0 done: 4 of 20.
  const Row rows[] = {
      {"hidden: the row and its work leave at once", false, 0.0f},
      {"shown: the row counts as finished", true, 50.0f},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    auto host = SyncHost();
    auto q = host->queue;
    if (row.shown) q->SetTaskListVisible(true);
    auto a = q->TaskListAdd("A", 146, 10);
    q->TaskListAdd("B", 146, 10);
    q->TaskListProgress(a, 4);
    EXPECT_FLOAT_EQ(Bar(host), 20.0f);
    q->TaskListRemove(a);
    EXPECT_FLOAT_EQ(Bar(host), row.barAfterRemove);
    EXPECT_FALSE(q->TaskListWindowForTesting()->lv.Exists(a));
    // Hiding drops finished rows; showing and hiding again changes nothing.
    q->SetTaskListVisible(false);
    EXPECT_FLOAT_EQ(Bar(host), 0.0f);
    q->SetTaskListVisible(true);
    q->SetTaskListVisible(false);
    EXPECT_FLOAT_EQ(Bar(host), 0.0f);
    host->KillStep();
  }
}

TEST_F(TaskListTest, RemovingAnUnknownRowLogsAndChangesNothing) {
  auto host = SyncHost();
  auto q = host->queue;
  q->TaskListAdd("A", 146, 10);
  // The unknown key logs one error and leaves row A, so a non-support row still exists.
  q->TaskListRemove("@12345");
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0].Procedure, "TaskListRemove");
  EXPECT_FALSE(q->OnlySupportTasks());
}

TEST_F(TaskListTest, OnlySupportTasksIsFalseWhileAnyOtherRowExists) {
  auto host = SyncHost();
  auto q = host->queue;
  EXPECT_TRUE(q->OnlySupportTasks());
  // Support rows never make OnlySupportTasks false, whatever their work.
  auto s = q->TaskListAdd("fill cache", 146, 5, true);
  EXPECT_TRUE(q->OnlySupportTasks());
  auto n = q->TaskListAdd("log item", 146, 1);
  EXPECT_FALSE(q->OnlySupportTasks());
  q->TaskListRemove(n);
  EXPECT_TRUE(q->OnlySupportTasks());
  q->TaskListRemove(s);
  EXPECT_TRUE(q->OnlySupportTasks());
}

TEST_F(TaskListTest, ARowWhoseIconIsMissingIsNotRecordedAsUnfinishedWork) {
  auto host = SyncHost();
  auto q = host->queue;
  // A missing icon still returns an "@"-prefixed key, but no row is created. The linger check at
  // shutdown therefore has nothing to warn about.
  auto key = q->TaskListAdd("log item", 99999, 1);
  EXPECT_EQ(key.rfind("@", 0), 0u);
  EXPECT_FALSE(q->TaskListWindowForTesting()->lv.Exists(key));
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0].Procedure, "TaskListAdd");
  EXPECT_TRUE(q->OnlySupportTasks());
  log.messages.clear();
  host->KillStep();
  EXPECT_TRUE(log.Warnings().empty());
}

TEST_F(TaskListTest, AddingAndRemovingRowsIsLogged) {
  auto host = SyncHost();
  auto key = host->queue->TaskListAdd("scan Inbox", 146, 3);
  host->queue->TaskListRemove(key);
  // Each log entry pairs the text with a flag, which is false for both of these.
  const std::vector<std::pair<std::string, bool>> expected = {{"Adding task scan Inbox", false},
                                                              {"Removing task scan Inbox", false}};
  EXPECT_EQ(log.messages, expected);
}

TEST_F(TaskListTest, TheWaitListHoldsJobsUntilReleased) {
  auto host = SyncHost();
  auto q = host->queue;
  std::weak_ptr<TestJob> weak;
  std::string key;
  {
    auto job = TestJob::Make(q, "waiting");
    key = q->WaitListAdd(job);
    weak = job;
  }
  // The job's own pointer left scope, so the wait list holds the only strong reference.
  EXPECT_FALSE(weak.expired());
  q->WaitListRelease(key);
  EXPECT_TRUE(weak.expired());
  // Releasing a key a second time fails the same way as a key that was never added: a com::Error
  // with number 5.
  for (const std::string& k : {key, std::string("@999999")}) {
    SCOPED_TRACE(k);
    try {
      q->WaitListRelease(k);
      FAIL() << "no error";
    } catch (const com::Error& e) {
      EXPECT_EQ(e.Number(), 5);
    }
  }
}

TEST_F(TaskListTest, TheShutdownCheckReportsWaitingJobsAndUnfinishedTasks) {
  auto host = SyncHost();
  auto q = host->queue;
  q->WaitListAdd(TestJob::Make(q, "1", 1, "JobProcess"));
  q->WaitListAdd(TestJob::Make(q, "2", 1, "JobChanged"));
  q->WaitListAdd(TestJob::Make(q, "3", 1, "JobProcess"));
  q->TaskListAdd("log item", 146, 1);
  q->TaskListAdd("fill cache", 146, 1, true);
  log.messages.clear();
  host->KillStep();
  // Each job type appears once, in first-seen order. Only the non-support row adds the second
  // warning.
  EXPECT_EQ(log.Warnings(), (std::vector<std::string>{
                                "Lingering Job objects exist in JobQueue's pWaitingOnEvent collection after "
                                "AddinApp fired Kill event.  They are of the following types: JobProcess, "
                                "JobChanged",
                                "Non-support tasks failed to remove themselves in JobQueue CheckLinger"}));
  // The check runs once: the wait list is gone.
  log.messages.clear();
  // A second check logs nothing, because the first one discarded the wait list.
  q->CheckLingeringRefs();
  EXPECT_TRUE(log.messages.empty());
}

}  // namespace
