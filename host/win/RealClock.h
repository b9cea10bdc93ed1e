// The computer's own clock, for the sandbox.
#pragma once

#include <cstdint>

#include "host/win/Clock.h"

namespace win {

class RealClock : public Clock {
 public:
  // A resolution of zero or less becomes 1 µs, which keeps Timer's modulo from dividing by zero.
  explicit RealClock(std::int64_t ResolutionMicros = 15625)
      : m_Resolution(ResolutionMicros > 0 ? ResolutionMicros : 1) {}

  float Timer() const override;
  com::Date Now() const override;
  std::int64_t SteadyMicros() const override;
  void WaitUntil(std::int64_t Micros) override;

 private:
  std::int64_t m_Resolution;
};

}  // namespace win
