/*
 * Checks the virtual clock's time of day, date and steady count, and that the process-wide clock
 * falls back to the real one when none is installed.
 */
#include <gtest/gtest.h>

#include <memory>

#include "host/win/Clock.h"
#include "host/win/RealClock.h"
#include "host/win/VirtualClock.h"

namespace {

TEST(VirtualClockTest, TimeOfDayAdvancesInStepsOfItsResolution) {
  struct Row {
    const char* what;
    std::int64_t resolution;
    double setAt;
    std::int64_t advance;
    float expected;
  };
  // With resolution 15625 microseconds, an advance of 15624 stays in the first step and reads
  // 36000, while 15625 reaches 36000.015625; a clock set one step before 86400 and advanced 20000
  // wraps to 0.
  const Row rows[] = {
      {"on a step", 15625, 36000.0, 0, 36000.0f},
      {"inside a step reads its start", 15625, 36000.0, 15624, 36000.0f},
      {"the next step", 15625, 36000.0, 15625, 36000.015625f},
      {"a fine resolution", 1000, 100.0, 3500, 100.003f},
      {"midnight starts again at 0", 15625, 86400.0 - 0.015625, 20000, 0.0f},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    win::VirtualClock c;
    c.SetResolutionMicros(row.resolution);
    c.SetTimeOfDay(row.setAt);
    c.Advance(row.advance);
    EXPECT_EQ(c.Timer(), row.expected);
  }
}

TEST(VirtualClockTest, TheDateAndTimeCountWholeSecondsAndCrossMidnight) {
  win::VirtualClock c;
  c.SetNow(com::Date::FromParts(2024, 3, 4, 23, 59, 59));
  const auto start = c.Now();
  // 999 ms leaves the whole-second date unchanged; the next millisecond crosses midnight into the
  // next day and brings Timer back to 0.
  c.AdvanceMs(999);
  EXPECT_EQ(com::Date::SecondsBetween(start, c.Now()), 0);
  c.AdvanceMs(1);
  EXPECT_EQ(c.Now().ToIso(), "2024-03-05 00:00:00");
  EXPECT_EQ(c.Timer(), 0.0f);
}

TEST(VirtualClockTest, SettingTheTimeLeavesTheSteadyCountAlone) {
  win::VirtualClock c;
  c.AdvanceMs(5);
  const auto steady = c.SteadyMicros();
  c.SetTimeOfDay(10.0);
  EXPECT_EQ(c.SteadyMicros(), steady);
  c.WaitUntil(steady + 250);
  EXPECT_EQ(c.SteadyMicros(), steady + 250);
  c.WaitUntil(steady);  // never back
  EXPECT_EQ(c.SteadyMicros(), steady + 250);
}

TEST(ClockTest, TheRealClockServesUntilATestInstallsAnother) {
  win::SetClock(nullptr);
  EXPECT_NE(dynamic_cast<win::RealClock*>(&win::CurrentClock()), nullptr);
  const float t = win::Timer();
  EXPECT_GE(t, 0.0f);
  EXPECT_LT(t, 86400.0f);
  auto v = std::make_shared<win::VirtualClock>();
  v->SetTimeOfDay(1234.5);
  win::SetClock(v);
  EXPECT_EQ(win::Timer(), 1234.5f);
  // Putting nullptr back restores the real clock, so the virtual one does not reach later tests.
  win::SetClock(nullptr);
}

}  // namespace
