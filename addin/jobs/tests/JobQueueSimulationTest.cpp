// Many seeded random runs of the queue: jobs of several steps that fail,
// queue children, wait for outside events and yield to the platform, mixed
// with pauses, flushes, Abort All clicks, wait-list releases, settings
// changes and quitting. Each run checks the queue's invariants; a failing
// run names its seed, which SIMULATION_SEED replays alone. Over all seeds,
// the rare paths (a click that lands, a nested pass, a kill inside a step)
// must have been taken, or the runs prove nothing about them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iomanip>
#include <map>
#include <random>
#include <sstream>

#include "addin/jobs/frmTaskList.h"
#include "addin/jobs/frmTimer.h"
#include "addin/jobs/tests/JobsFixture.h"

namespace {

class Simulation;

// What became of a job.
enum class Outcome { Queued, Waiting, Finished, Failed, Aborted };

struct JobRecord {
  int stepsLeft = 0;
  std::int64_t stepMicros = 0;
  int failAtStep = -1;
  int childAtStep = -1;
  int waitAtStep = -1;
  bool yields = false;
  bool flushInStep = false;
  bool inStep = false;
  bool requeuing = false;
  int activations = 0;
  Outcome outcome = Outcome::Queued;
  std::string taskKey;
};

// How often the rare paths were taken.
struct Coverage {
  int clicksLanded = 0;
  int nestedPasses = 0;
  int killsInStep = 0;
};

class SimJob : public IJob {
 public:
  SimJob(Simulation& sim, std::size_t index) : m_Sim(sim), m_Index(index) {}
  std::string TypeName() const override { return "SimJob"; }
  std::string JobDescription() override { return "sim job " + std::to_string(m_Index); }
  void Activate() override;
  void Abort() override;

 private:
  Simulation& m_Sim;
  std::size_t m_Index;
};

class Simulation {
 public:
  Simulation(unsigned seed, std::shared_ptr<win::VirtualClock> clock) : rng(seed), clock(std::move(clock)) {}

  void Check(bool ok, const std::string& what) {
    if (!ok && failures.size() < 5) failures.push_back(what);
  }
  int Pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
  bool Chance(int percent) { return Pick(100) < percent; }
  std::shared_ptr<JobQueue> Queue() { return host ? host->queue : nullptr; }

  void Run() {
    clock->SetResolutionMicros(Chance(50) ? 15625 : 1000);
    clock->SetTimeOfDay(Chance(10) ? 86400.0 - 0.5 : 3600.0 + Pick(70000));
    host = FakeQueueHost::Make();
    host->runJobsAsync = Chance(60);
    host->interval = 1 + Pick(30);
    host->chunk = Pick(4) * 10;
    host->outlook12 = Chance(30);
    host->Start();
    weakQueue = host->queue;
    asyncMode = host->runJobsAsync;
    timeChunk = static_cast<float>(host->chunk / 1000.0);
    tickSink = host->queue->TimerWindowForTesting()->Timer1.Timer.Subscribe([this] { TickEnded(); });
    host->onVersionRead = [this] { MaybeTickStarted(); };

    for (int op = 0; op < 30 && !failures.size(); ++op) Operation();

    // The end: resume, let every waiting job be released, run to idle.
    if (!host->killed) {
      // An options page that is still open closes meanwhile.
      bool idle = false;
      for (int round = 0; round < 5 && Queue() && (!idle || Queue()->Paused()); ++round) {
        Direct([&] { Queue()->SetPaused(false); });
        idle = win::MessageLoop::Instance().RunUntilIdle(20000);
      }
      Check(idle, "the loop did not come to rest");
      if (auto q = Queue()) {
        Check(q->QueuedJobsCount() == 0, "jobs are left in the queue");
        Check(q->ActiveJob() == nullptr, "a job is still active");
        for (std::size_t i = 0; i < records.size(); ++i)
          Check(records[i].outcome != Outcome::Queued && records[i].outcome != Outcome::Waiting,
                "job " + std::to_string(i) + " neither finished nor was aborted (" +
                    (records[i].outcome == Outcome::Waiting ? "waiting" : "queued") + ", " +
                    std::to_string(records[i].activations) + " steps run, " +
                    std::to_string(records[i].stepsLeft) + " left)");
      }
    }
    Direct([&] { host->Quit(); });
    Check(host->killed, "quitting did not kill the add-in");
    Check(host->shutdownCalls == 1, "Shutdown ran " + std::to_string(host->shutdownCalls) + " times");
    Check(host->killSteps == 1, "the kill step ran " + std::to_string(host->killSteps) + " times");
    win::MessageLoop::Instance().DiscardPosted();
    tickSink.Reset();
    host->onVersionRead = nullptr;
    host.reset();
    Check(weakQueue.expired(), "the queue outlived the add-in");
    for (std::size_t i = 0; i < jobs.size(); ++i)
      Check(jobs[i].expired(), "job " + std::to_string(i) + " outlived the add-in");
  }

  // --- operations --------------------------------------------------------

  void Operation() {
    RunsEnded();
    const int r = Pick(100);
    auto q = Queue();
    if (r < 35) {
      if (q) Direct([&] { QueueNewJob(Chance(10) ? static_cast<std::int16_t>(1 + Pick(5)) : 0); });
    } else if (r < 55) {
      win::MessageLoop::Instance().AdvanceBy(Pick(60));
    } else if (r < 62) {
      PostOptionsPage(true);
    } else if (r < 68) {
      PostOptionsPage(false);
    } else if (r < 73) {
      if (q) TopLevelFlush(Chance(30));
    } else if (r < 77) {
      abortClickWanted = true;
    } else if (r < 80) {
      PostBogusRelease();
    } else if (r < 82) {
      SettingsChange();
    } else if (r < 86) {
      // While the add-in is busy: the options page opens and closes at once,
      // or, from a pass nested in another step, the user quits.
      optionsPageWhileBusy = true;
      quitWhileNested = quitWhileNested || Chance(50);
    } else if (r < 88) {
      if (Chance(50))
        PostQuit();
      else
        Direct([&] { host->Quit(); });
    } else if (r < 93) {
      if (q)
        Direct([&] {
          try {
            q->SetPaused(Chance(50));
          } catch (const com::Error& e) {
            Check(false, "pausing outside a flush was refused: " + e.Description());
          }
        });
    } else {
      win::MessageLoop::Instance().RunUntilIdle(50);
    }
  }

  std::shared_ptr<SimJob> QueueNewJob(std::int16_t priority) {
    auto q = Queue();
    if (!q || records.size() >= 60) return nullptr;
    JobRecord rec;
    rec.stepsLeft = 1 + Pick(4);
    // Mostly short steps; a few long ones make runs that show the task list.
    rec.stepMicros = Chance(15) ? 1000 * (200 + Pick(500)) : Pick(4) == 0 ? 0 : 1000 * Pick(25);
    if (Chance(10)) rec.failAtStep = Pick(rec.stepsLeft);
    if (Chance(15)) rec.childAtStep = Pick(rec.stepsLeft);
    if (Chance(10)) rec.waitAtStep = Pick(rec.stepsLeft);
    rec.yields = Chance(40);
    rec.flushInStep = asyncMode && Chance(3);
    records.push_back(rec);
    auto job = std::make_shared<SimJob>(*this, records.size() - 1);
    jobs.push_back(job);
    if (rec.yields) records.back().taskKey = q->TaskListAdd(job->JobDescription(), 146, 1, Chance(30));
    q->Queue(job, priority);

    return job;
  }

  void TopLevelFlush(bool abort) {
    inTopFlush = true;
    topFlushAborts = abort;
    Direct([&] { Queue()->Flush(abort); });
    inTopFlush = false;
    topFlushAborts = false;
  }

  // The options page: pausing while it is open, resuming when it closes. It
  // waits while a flush that this run started is on, so that no nested tick
  // ends that flush early.
  void PostOptionsPage(bool pause) {
    win::MessageLoop::Instance().Post([this, pause] {
      auto q = Queue();
      if (!q) return;
      if (inTopFlush) {
        if (pause) ExpectPauseRefused(*q);
        return PostOptionsPage(pause);
      }
      Event([&] {
        try {
          q->SetPaused(pause);
        } catch (const com::Error& e) {
          Check(e.Number() == 5 && e.Description() == "Cannot pause Queue while flushing",
                "a pause failed with " + e.Description());
        }
      });
    });
  }

  void ExpectPauseRefused(JobQueue& q) {
    const bool before = q.Paused();
    try {
      q.SetPaused(true);
      Check(false, "pausing during a flush was allowed");
    } catch (const com::Error& e) {
      Check(e.Number() == 5 && e.Description() == "Cannot pause Queue while flushing",
            "pausing during a flush failed with " + e.Description());
    }
    Check(q.Paused() == before, "a refused pause changed Paused");
  }

  // The user clicks Abort All, which only a showing task list offers: the
  // click arrives when the step that saw the list lets the platform work.
  // One that finds the list gone is made again the next time it shows.
  void PostAbortAll() {
    abortClickWanted = false;
    win::MessageLoop::Instance().Post([this] {
      auto q = Queue();
      if (!q) return;
      bool landed = false;
      Event([&] { landed = q->TaskListWindowForTesting()->cmdAbort.SimulateClick(); });
      if (!landed) {
        abortClickWanted = true;
        return;
      }
      ++coverage.clicksLanded;
      abortAllLanded = true;
      tickExempt = true;  // the rest of that run is aborted, beyond any slice
    });
  }

  // What a step does, just before it may yield, for a user who acts while
  // the add-in is busy.
  void BeforeYield(JobQueue& q) {
    // The progress of a task yields on a client before 2007 and while quitting.
    const bool yields = !host->outlook12 || host->quitting;
    if (abortClickWanted && yields && q.TaskListWindowForTesting() && q.TaskListWindowForTesting()->Visible())
      PostAbortAll();
    if (optionsPageWhileBusy) {
      // Resuming during a step arms the timer, so that a later yield of the
      // same run ticks inside a step: a nested pass.
      optionsPageWhileBusy = false;
      PostOptionsPage(true);
      PostOptionsPage(false);
    }
    if (quitWhileNested && stepDepth > 1) {
      quitWhileNested = false;
      PostQuit();
    }
  }

  // A job's Abort is sound only where a flush with aborting, an Abort All
  // that landed or the shut-down aborts the run it belongs to.
  bool AbortExplained() const { return topFlushAborts || abortAllLanded || (host && host->quitting); }
  // Back at the top: every run has ended, and what aborted it with it.
  void RunsEnded() {
    if (stepDepth == 0 && eventDepth == 0 && directDepth == 0) abortAllLanded = false;
  }

  void PostBogusRelease() {
    win::MessageLoop::Instance().Post([this] {
      auto q = Queue();
      if (!q) return;
      try {
        q->WaitListRelease("@" + std::to_string(900000 + Pick(1000)));
        Check(false, "releasing an unknown key succeeded");
      } catch (const com::Error& e) {
        Check(e.Number() == 5, "releasing an unknown key raised " + std::to_string(e.Number()));
      }
    });
  }

  // A job waiting for a search: the search completes some events later.
  void PostRelease(std::string key, std::size_t index, int hops) {
    win::MessageLoop::Instance().Post([this, key, index, hops] {
      if (hops > 0) return PostRelease(key, index, hops - 1);
      auto q = Queue();
      if (!q) return;
      Event([&] {
        // The job itself does this from the search's completion event.
        auto job = jobs[index].lock();
        Check(job != nullptr, "a waiting job was not kept alive by the wait list");
        q->WaitListRelease(key);
        records[index].outcome = Outcome::Queued;
        if (job) q->Queue(job);
      });
    });
  }

  void SettingsChange() {
    auto q = Queue();
    if (!q) return;
    const auto interval = q->TimerWindowForTesting()->Timer1.Interval();
    host->runJobsAsync = !host->runJobsAsync;
    host->interval = 1 + Pick(100);
    host->chunk = Pick(100);
    // Read once, at the start: a running queue keeps what it read.
    Check(q->AsyncMode() == asyncMode, "a settings change reached the queue's mode");
    Check(q->TimerWindowForTesting()->Timer1.Interval() == interval, "a settings change reached the timer");
  }

  void PostQuit() {
    win::MessageLoop::Instance().Post([this] {
      if (!host || host->killed) return;
      tickExempt = true;  // the shutdown's flush runs past any slice
      try {
        Event([&] { host->Quit(); });
      } catch (const com::Error& e) {
        // Refused inside a flush: the client asks again later.
        Check(e.Number() == 5, "quitting failed with " + e.Description());
        PostQuit();
      }
    });
  }

  // --- contexts ------------------------------------------------------------

  template <class F>
  void Direct(F&& f) {
    ++directDepth;
    f();
    --directDepth;
    RunsEnded();
  }
  template <class F>
  void Event(F&& f) {
    ++eventDepth;
    try {
      f();
    } catch (...) {
      --eventDepth;
      RunsEnded();
      throw;
    }
    --eventDepth;
    RunsEnded();
  }

  // A tick begins with its first call into the client: its slice starts then.
  void MaybeTickStarted() {
    if (tickOpen || stepDepth > 0 || eventDepth > 0 || directDepth > 0) return;
    tickOpen = true;
    tickStart = win::Timer();
    tickSteps = 0;
    tickExempt = false;
  }
  void TickEnded() {
    if (stepDepth > 0 || eventDepth > 0 || directDepth > 0) return;
    tickOpen = false;
    RunsEnded();
  }

  // A step of a tick after its first must begin inside the slice.
  void StepStarting() {
    if (!asyncMode || !tickOpen || tickExempt || stepDepth != 0 || eventDepth > 0 || directDepth > 0) return;
    const float now = win::Timer();
    if (tickSteps > 0) {
      std::ostringstream what;
      what << std::setprecision(10) << "step " << tickSteps + 1 << " of a tick began at " << now
           << ", the slice from " << tickStart << " of " << timeChunk << " s was over";
      Check(static_cast<float>(tickStart + timeChunk) > now && now > tickStart, what.str());
    }
    ++tickSteps;
  }

  std::mt19937 rng;
  std::shared_ptr<win::VirtualClock> clock;
  std::shared_ptr<FakeQueueHost> host;
  std::weak_ptr<JobQueue> weakQueue;
  bool asyncMode = false;
  float timeChunk = 0;
  com::Subscription tickSink;
  std::vector<JobRecord> records;
  std::vector<std::weak_ptr<SimJob>> jobs;
  std::vector<std::string> failures;
  Coverage coverage;
  int stepsBegun = 0;
  bool abortClickWanted = false;
  bool optionsPageWhileBusy = false;
  bool quitWhileNested = false;
  bool topFlushAborts = false;
  bool abortAllLanded = false;
  int stepDepth = 0;
  int eventDepth = 0;
  int directDepth = 0;
  bool inTopFlush = false;
  bool tickOpen = false;
  bool tickExempt = false;
  float tickStart = 0;
  int tickSteps = 0;
};

void SimJob::Activate() {
  auto& sim = m_Sim;
  auto self = std::dynamic_pointer_cast<SimJob>(shared_from_this());
  auto q = sim.Queue();
  sim.Check(!sim.records[m_Index].inStep, JobDescription() + " was activated inside its own step");
  sim.Check(q && q->ActiveJob() == self, JobDescription() + " runs but is not the active job");
  sim.StepStarting();
  auto& rec0 = sim.records[m_Index];
  rec0.inStep = true;
  ++rec0.activations;
  ++sim.stepDepth;
  ++sim.stepsBegun;
  const int killsBefore = sim.host->killSteps;
  struct Leave {
    Simulation& sim;
    std::size_t index;
    int killsBefore;
    ~Leave() {
      --sim.stepDepth;
      sim.records[index].inStep = false;
      // Killed inside this step: the runner that ran it must stop at once.
      if (sim.host->killSteps != killsBefore) ++sim.coverage.killsInStep;
    }
  } leave{sim, m_Index, killsBefore};

  const int step = sim.records[m_Index].activations - 1;
  sim.clock->Advance(sim.records[m_Index].stepMicros);
  if (sim.inTopFlush && sim.Chance(20)) sim.ExpectPauseRefused(*q);
  if (sim.records[m_Index].childAtStep == step) sim.QueueNewJob(0);
  if (sim.records[m_Index].flushInStep) {
    sim.tickExempt = true;
    q->Flush(false);
  }
  if (!sim.records[m_Index].taskKey.empty()) {
    sim.BeforeYield(*q);
    const int stepsBefore = sim.stepsBegun;
    q->TaskListProgress(sim.records[m_Index].taskKey, 1);  // may yield
    if (sim.stepsBegun != stepsBefore && !sim.host->killed) {
      // Other steps ran inside this one; the runner must have given this job
      // its place back.
      ++sim.coverage.nestedPasses;
      sim.Check(q->ActiveJob() == self, JobDescription() + " is not the active job after a nested pass");
    }
  }

  auto& rec = sim.records[m_Index];
  --rec.stepsLeft;
  if (rec.waitAtStep == step && rec.stepsLeft > 0) {
    rec.outcome = Outcome::Waiting;
    sim.PostRelease(q->WaitListAdd(self), m_Index, sim.Pick(3));
    return;
  }
  if (rec.stepsLeft > 0) {
    rec.requeuing = true;
    q->Queue(self);  // while the queue aborts, it aborts the job here
    sim.records[m_Index].requeuing = false;
  } else {
    rec.outcome = Outcome::Finished;
    if (!rec.taskKey.empty()) q->TaskListRemove(rec.taskKey);
  }
  if (rec.failAtStep == step) {
    if (rec.stepsLeft > 0 && rec.outcome == Outcome::Queued) {
      // Queued itself before the error: it runs again.
    } else {
      rec.outcome = Outcome::Failed;
    }
    com::Raise(440, "SimJob", "simulated failure");
  }
}

void SimJob::Abort() {
  auto& rec = m_Sim.records[m_Index];
  m_Sim.Check(!rec.inStep || rec.requeuing,
              JobDescription() + " was aborted inside its own step, other than by queuing itself");
  m_Sim.Check(m_Sim.AbortExplained(),
              JobDescription() + " was aborted, though no flush, Abort All or shut-down aborted its run");
  rec.outcome = Outcome::Aborted;
  if (!rec.taskKey.empty())
    if (auto q = m_Sim.Queue()) q->TaskListRemove(rec.taskKey);
}

class JobQueueSimulationTest : public JobsFixture {};

TEST_F(JobQueueSimulationTest, RandomRunsKeepTheQueuesInvariants) {
  unsigned first = 1, last = 1000;
  if (const char* only = std::getenv("SIMULATION_SEED"))
    first = last = static_cast<unsigned>(std::atoi(only));
  int failed = 0;
  Coverage total;
  for (unsigned seed = first; seed <= last && failed < 3; ++seed) {
    clock = std::make_shared<win::VirtualClock>();
    win::SetClock(clock);
    win::ClearTrayIcons();
    Simulation sim(seed, clock);
    sim.Run();
    total.clicksLanded += sim.coverage.clicksLanded;
    total.nestedPasses += sim.coverage.nestedPasses;
    total.killsInStep += sim.coverage.killsInStep;
    if (!sim.failures.empty()) {
      ++failed;
      std::string all;
      for (auto& f : sim.failures) all += "\n  " + f;
      ADD_FAILURE() << "seed " << seed << " (replay with SIMULATION_SEED=" << seed << "):" << all;
    }
  }
  // A replayed seed, or runs cut short by failures, need not take every path.
  if (first == last || failed > 0) return;
  EXPECT_GT(total.clicksLanded, 0) << "no Abort All click reached a showing task list";
  EXPECT_GT(total.nestedPasses, 0) << "no pass of the queue ran inside a step";
  EXPECT_GT(total.killsInStep, 0) << "the add-in was never killed inside a step";
}

}  // namespace
