// A clock that moves only when told to, for tests: set the date, the time of
// day and the resolution, then advance it.
#pragma once

#include <cstdint>

#include "host/com/Date.h"
#include "host/win/Clock.h"

namespace win {

class VirtualClock : public Clock {
 public:
  // The system clock's usual step: 1/64 of a second.
  static constexpr std::int64_t kDefaultResolutionMicros = 15625;

  VirtualClock();

  float Timer() const override;
  com::Date Now() const override;
  std::int64_t SteadyMicros() const override { return m_Steady; }
  void WaitUntil(std::int64_t Micros) override;

  // Test controls. Setting the date or the time of day leaves the steady
  // count alone, as changing a computer's clock does.
  void SetNow(com::Date when);
  void SetTimeOfDay(double Seconds);
  void Advance(std::int64_t Micros);
  void AdvanceMs(double Milliseconds);
  void SetResolutionMicros(std::int64_t Micros);
  std::int64_t ResolutionMicros() const { return m_Resolution; }

 private:
  std::int64_t m_Wall;  // microseconds since 1899-12-30 00:00, local time
  std::int64_t m_Steady = 0;
  std::int64_t m_Resolution = kDefaultResolutionMicros;
};

}  // namespace win
