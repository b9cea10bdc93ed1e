/*
 * Keeps one process-wide clock, a RealClock until SetClock swaps it, and reads Timer and Now from
 * whichever clock is current.
 */
#include "host/win/Clock.h"

#include "host/win/RealClock.h"

namespace win {

namespace {
std::shared_ptr<Clock>& Current() {
  static std::shared_ptr<Clock> clock = std::make_shared<RealClock>();
  return clock;
}
}  // namespace

Clock& CurrentClock() {
  return *Current();
}
std::shared_ptr<Clock> GetClock() {
  return Current();
}
void SetClock(std::shared_ptr<Clock> clock) {
  // A null pointer installs a fresh RealClock, so Current never holds null and CurrentClock can
  // dereference it.
  Current() = clock ? std::move(clock) : std::make_shared<RealClock>();
}

float Timer() {
  return CurrentClock().Timer();
}
com::Date Now() {
  return CurrentClock().Now();
}

}  // namespace win
