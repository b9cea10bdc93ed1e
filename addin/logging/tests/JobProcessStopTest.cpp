// The add-in stopped at every step of an item's road, with caches and
// without: the store stops at its Nth change, for every N until the road is
// complete, as if the client died there; the client then starts again on
// what the store holds, and the add-in's start scans the Inbox as it does,
// takes up what its stop left unfinished, and runs until it is idle.
// Whatever N, no folder holds two copies of the item, every copy is linked
// from its source, still tagged "Processing" or, routed, the item itself,
// no link list names a missing item, and the item is not lost.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "addin/logging/tests/LoggingFixture.h"
#include "host/mapi/FaultInjector.h"

namespace {

using Names = std::vector<std::string>;

class StopTest : public LoggingFixture, public testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(Caches, StopTest, testing::Bool(), CachedOrNot);

TEST_P(StopTest, TheRoadSurvivesAStopAtEveryChange) {
  const bool cached = GetParam();
  auto& faults = session->Faults();
  for (const auto& v : kRoadVariants) {
    SCOPED_TRACE(v.name);
    auto clean = Prepare(v, cached);
    faults.ResetCounts();
    Log(clean.source);
    const std::int32_t changes = faults.Changes();
    ASSERT_EQ(Finish(clean).problems, Names{});

    int leftProcessing = 0;
    for (std::int32_t n = 1; n <= changes; ++n) {
      SCOPED_TRACE("stopped at change " + std::to_string(n));
      auto run = Prepare(v, cached);
      faults.ResetCounts();
      faults.StopAt(n);
      Log(run.source);
      addin->KillStep();
      faults.Resume();
      NextStart();

      // A routed item's copy is finished before its source goes: stopped
      // in between, the source stays (tagged) and the finished copy, which
      // is the item now, is one it does not list.
      const bool routedAway = v.meeting && (v.flags & TrackedContactFolder::Flag_LeavePersonalCopyBit) == 0;
      const auto a = Finish(run, true, routedAway);
      EXPECT_EQ(a.problems, Names{});
      if (a.unfinished > 0) ++leftProcessing;
    }
    // How often an item is left tagged "Processing" for good; the report of
    // the road quotes it.
    std::printf("[ stopped  ] %s, %s: %d changes, %d of them leave an item tagged \"Processing\"\n",
                cached ? "cached" : "uncached", v.name, changes, leftProcessing);
  }
}

}  // namespace
