// The clocks of the platform: the time of day as the run time's Timer gives
// it (single-precision seconds since midnight, in steps of the system clock),
// the date and time in whole seconds, and a steady count that window timers
// run on. The real clock serves the sandbox; tests install a VirtualClock.
#pragma once

#include <cstdint>
#include <memory>

#include "host/com/Date.h"

namespace win {

class Clock {
 public:
  virtual ~Clock() = default;

  // Seconds since local midnight, from 0 to just under 86,400, advancing in
  // steps of the clock's resolution.
  virtual float Timer() const = 0;
  // The local date and time, to the whole second.
  virtual com::Date Now() const = 0;
  // A count of microseconds that never goes back; window timers use it.
  virtual std::int64_t SteadyMicros() const = 0;
  // Returns once the steady count has reached Micros: the real clock sleeps,
  // a virtual clock moves there at once.
  virtual void WaitUntil(std::int64_t Micros) = 0;
};

// The clock everything reads: the real clock until a test installs another.
Clock& CurrentClock();
std::shared_ptr<Clock> GetClock();
// A null pointer puts the real clock back.
void SetClock(std::shared_ptr<Clock> clock);

// The run time's Timer and Now, read from the current clock.
float Timer();
com::Date Now();

}  // namespace win
