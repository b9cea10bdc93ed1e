// The add-in stopped at every step of an item's road, with caches and
// without: the store stops at its Nth change, for every N until the road is
// complete, as if the client died there, and the add-in is ended in that
// step of the client's message loop; the client then starts again on what
// the store holds, and the add-in's start scans the Inbox as it does, takes
// up what its stop left unfinished, and runs until it is idle. The clean
// run's copies link the item's contact. Whatever N, no folder holds two
// finished copies of the item, every finished copy is linked from its
// source, no link list names a missing item, and the item is not lost; an
// item whose job the stop cut off is filed by the next start as the clean
// run files it, and the list of such items is empty again.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "addin/logging/tests/LoggingFixture.h"
#include "host/mapi/FaultInjector.h"
#include "host/win/MessageLoop.h"

namespace {

using Names = std::vector<std::string>;

class StopTest : public LoggingFixture, public testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(Caches, StopTest, testing::Bool(), CachedOrNot);

TEST_P(StopTest, TheRoadSurvivesAStopAtEveryChange) {
  const bool cached = GetParam();
  auto& faults = session->Faults();
  auto& loop = win::MessageLoop::Instance();
  for (const auto& v : kRoadVariants) {
    SCOPED_TRACE(v.name);
    auto clean = Prepare(v, cached);
    faults.ResetCounts();
    Log(clean.source);
    const std::int32_t changes = faults.Changes();
    const auto complete = Finish(clean);
    ASSERT_EQ(complete.problems, Names{});
    ExpectCopiesLinkTheirContacts(complete);
    const com::Variant cleanMark = Mark(clean);

    int leftProcessing = 0;
    int cutOffs = 0;
    for (std::int32_t n = 1; n <= changes; ++n) {
      SCOPED_TRACE("stopped at change " + std::to_string(n));
      auto run = Prepare(v, cached);
      faults.ResetCounts();
      faults.StopAt(n);
      std::make_shared<JobProcess>()->Initialize(addin, Wrap(run.source), true, false);
      while (faults.Changes() < n && !loop.RunUntilIdle(1)) {
      }
      const bool cutOff = InTaskList(run);
      addin->quitting = true;
      addin->KillStep();
      faults.Resume();
      NextStart();

      // A routed item's copy is finished before its source goes: stopped
      // in between, the source stays (tagged) and the finished copy, which
      // is the item now, is one it does not list.
      const bool routedAway = v.meeting && (v.flags & TrackedContactFolder::Flag_LeavePersonalCopyBit) == 0;
      const auto a = Finish(run, true, routedAway);
      EXPECT_EQ(a.problems, Names{});
      if (cutOff) {
        ++cutOffs;
        EXPECT_TRUE(FiledAsClean(run, a, complete, cleanMark))
            << a.copies << " of " << complete.copies << " copies, " << a.unlisted << " unlisted";
      }
      EXPECT_TRUE(host->settings->UnfinishedItems().empty());
      if (a.unfinished > 0) ++leftProcessing;
    }
    // How often the stop cuts the item's job off, and how often an item or
    // a copy is left tagged "Processing" for good; the report of the road
    // quotes them.
    std::printf(
        "[ stopped  ] %s, %s: %d changes, %d of them cut the job off, %d leave an item tagged "
        "\"Processing\"\n",
        cached ? "cached" : "uncached", v.name, changes, cutOffs, leftProcessing);
  }
}

}  // namespace
