// What the queue costs: queuing and running one empty job, and one timer
// tick that runs many short jobs.
#include <benchmark/benchmark.h>

#include <memory>

#include "addin/jobs/IJob.h"
#include "addin/jobs/JobQueue.h"
#include "addin/jobs/tests/FakeQueueHost.h"
#include "host/win/MessageLoop.h"
#include "host/win/VirtualClock.h"
#include "support/modErrorHandling.h"

namespace {

class EmptyJob : public IJob {
 public:
  std::string TypeName() const override { return "EmptyJob"; }
  void Activate() override {}
  void Abort() override {}
  std::string JobDescription() override { return "empty"; }
};

// A job whose step takes the given virtual time.
class ShortJob : public IJob {
 public:
  ShortJob(win::VirtualClock& clock, std::int64_t micros) : m_Clock(clock), m_Micros(micros) {}
  std::string TypeName() const override { return "ShortJob"; }
  void Activate() override { m_Clock.Advance(m_Micros); }
  void Abort() override {}
  std::string JobDescription() override { return "short"; }

 private:
  win::VirtualClock& m_Clock;
  std::int64_t m_Micros;
};

struct Fixture {
  Fixture(bool async, std::int64_t resolutionMicros, std::int32_t chunkMs) {
    clock = std::make_shared<win::VirtualClock>();
    clock->SetResolutionMicros(resolutionMicros);
    win::SetClock(clock);
    host = FakeQueueHost::Make();
    host->runJobsAsync = async;
    host->chunk = chunkMs;
    host->outlook12 = true;
    host->Start();
  }
  ~Fixture() {
    host->KillStep();
    win::SetClock(nullptr);
  }
  std::shared_ptr<win::VirtualClock> clock;
  std::shared_ptr<FakeQueueHost> host;
};

void BM_QueueAndRunEmptyJob(benchmark::State& state) {
  Fixture f(/*async=*/false, win::VirtualClock::kDefaultResolutionMicros, 10);
  auto job = std::make_shared<EmptyJob>();
  for (auto _ : state) f.host->queue->Queue(job);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QueueAndRunEmptyJob);

void BM_TickWithManyShortJobs(benchmark::State& state) {
  const auto jobs = state.range(0);
  // A fine clock and a long slice: the whole batch runs in one tick.
  Fixture f(/*async=*/true, 1, 1000);
  auto job = std::make_shared<ShortJob>(*f.clock, 10);
  auto& loop = win::MessageLoop::Instance();
  for (auto _ : state) {
    state.PauseTiming();
    // Just after midnight the single-precision clock still sees 10 us steps.
    f.clock->SetTimeOfDay(1.0);
    for (std::int64_t i = 0; i < jobs; ++i) f.host->queue->Queue(job);
    state.ResumeTiming();
    loop.AdvanceBy(f.host->interval);
    if (f.host->queue->QueuedJobsCount() != 0) state.SkipWithError("the tick did not run every job");
  }
  state.SetItemsProcessed(state.iterations() * jobs);
}
BENCHMARK(BM_TickWithManyShortJobs)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
