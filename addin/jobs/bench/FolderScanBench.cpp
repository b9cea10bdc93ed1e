// What a full scan of a watched folder of 10,000 items costs the client's
// thread. The queue runs the scan from its window timer, one item per step,
// and ends a tick once a step ends past the time chunk: so no tick may hold
// the thread longer than the chunk and the one step that crossed it. Each
// run reports its longest tick against the chunk, the longest step, and
// items per second. Run by hand:
//
//   build/addin/jobs/addin_jobs_scan_bench
//
// The clock is the real one, read to the microsecond, except that waiting
// for the next tick takes no time: the figures are the scan's own work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "addin/core/PLHUtils.h"
#include "addin/core/RegSettings.h"
#include "addin/jobs/Monitoring.h"
#include "addin/jobs/tests/FakeMonitoringHost.h"
#include "host/mapi/Folder.h"
#include "host/mapi/MailboxBuilder.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"
#include "host/outlook/Application.h"
#include "host/outlook/Constants.h"
#include "host/outlook/NameSpace.h"
#include "host/win/MessageLoop.h"
#include "testsupport/HostState.h"
#include "testsupport/RecordingLogger.h"

namespace {

constexpr int kItems = 10000;
constexpr std::int32_t kChunkMs = 10;

// Real time from the start, skipping every wait; it notes the longest gap
// between two readings of the time of day, which the timer's loop takes
// after each step.
class SkippingClock : public win::Clock {
 public:
  float Timer() const override {
    const std::int64_t now = SteadyMicros();
    if (m_LastReading >= 0) m_LongestGap = std::max(m_LongestGap, now - m_LastReading);
    m_LastReading = now;
    return 1.0f + static_cast<float>(now) / 1e6f;  // just after midnight: fine single-precision steps
  }
  com::Date Now() const override { return m_Start.AddSeconds(static_cast<double>(SteadyMicros() / 1000000)); }
  std::int64_t SteadyMicros() const override { return Real() - m_Base + m_Skipped; }
  void WaitUntil(std::int64_t Micros) override {
    m_Skipped += std::max<std::int64_t>(0, Micros - SteadyMicros());
  }

  // Starts a new tick's count of gaps.
  void NewTick() const {
    m_LastReading = -1;
    m_LongestGap = 0;
  }
  std::int64_t LongestGap() const { return m_LongestGap; }

 private:
  static std::int64_t Real() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  com::Date m_Start = com::Date::FromParts(2024, 3, 5, 0, 0, 1);
  std::int64_t m_Base = Real();
  std::int64_t m_Skipped = 0;
  mutable std::int64_t m_LastReading = -1;
  mutable std::int64_t m_LongestGap = 0;
};

// One mailbox for the whole run, its Inbox full of mail.
struct World {
  World() {
    const auto first = com::Date::FromParts(2024, 1, 1);
    for (int i = 0; i < kItems; ++i)
      b.AddItem(inbox, "IPM.Note", "Mail " + std::to_string(i), first.AddSeconds(60.0 * i));
  }
  testsupport::ScopedRegistry registry;
  testsupport::ScopedMessageLoop loop;
  testsupport::ScopedMessageBoxes boxes;
  testsupport::RecordingLogger log{LogErrorsAndWarnings};
  mapi::MailboxBuilder b;
  std::shared_ptr<mapi::Session> session = b.GetSession();
  std::shared_ptr<mapi::Store> box = b.AddMailbox("Mailbox - Ann");
  std::shared_ptr<mapi::Folder> inbox = box->DefaultFolder(mapi::olFolderInbox);
  std::shared_ptr<ol::Application> app = ol::Application::Create(session);
};

// The clock everything reads while it lives.
class UseClock {
 public:
  explicit UseClock(std::shared_ptr<win::Clock> clock) : m_Before(win::GetClock()) {
    win::SetClock(std::move(clock));
  }
  ~UseClock() { win::SetClock(m_Before); }
  UseClock(const UseClock&) = delete;
  UseClock& operator=(const UseClock&) = delete;

 private:
  std::shared_ptr<win::Clock> m_Before;
};

World& TheWorld() {
  static World world;
  return world;
}

void BM_FullScan(benchmark::State& state) {
  auto& world = TheWorld();
  auto clock = std::make_shared<SkippingClock>();
  UseClock useClock(clock);
  auto& loop = win::MessageLoop::Instance();
  std::int64_t longestTick = 0, longestStep = 0, ticks = 0;

  for (auto _ : state) {
    state.PauseTiming();
    auto utilsHost = std::make_shared<FakeUtilsHost>();
    utilsHost->app = world.app;
    utilsHost->settings = std::make_shared<RegSettings>();
    utilsHost->settings->Read(false, false, false);
    utilsHost->settings->SetMonitorMethod(MonitorDefault);
    auto utils = std::make_shared<PLHUtils>();
    utils->Initialize(utilsHost);
    auto host = std::make_shared<FakeMonitoringHost>(utilsHost, utils);
    host->chunk = kChunkMs;
    host->Start();
    auto monitoring = host->StartMonitoring();
    state.ResumeTiming();

    monitoring->ScanFolder(world.app->Session()->GetDefaultFolder(ol::olFolderInbox));
    while (auto due = loop.NextDue()) {
      clock->WaitUntil(*due);
      clock->NewTick();
      const std::int64_t start = clock->SteadyMicros();
      loop.DoEvents();
      const std::int64_t tick = clock->SteadyMicros() - start;
      ++ticks;
      longestTick = std::max(longestTick, tick);
      longestStep = std::max(longestStep, clock->LongestGap());
      // Past the chunk only by the step that crossed it (and a little for
      // the timer's own work around the steps).
      if (tick > kChunkMs * 1000 + clock->LongestGap() + 200)
        state.SkipWithError("a tick held the thread past its chunk by more than one step");
    }

    state.PauseTiming();
    if (monitoring->Scanning() || host->Processed().size() != static_cast<std::size_t>(kItems))
      state.SkipWithError("the scan did not hand on every item");
    if (!world.log.errors.empty()) state.SkipWithError("the scan logged an error");
    host->KillStep();
    utils->Kill();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kItems);
  state.counters["chunk_ms"] = kChunkMs;
  state.counters["longest_tick_ms"] = static_cast<double>(longestTick) / 1000.0;
  state.counters["longest_step_ms"] = static_cast<double>(longestStep) / 1000.0;
  state.counters["ticks"] = static_cast<double>(ticks) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FullScan)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
