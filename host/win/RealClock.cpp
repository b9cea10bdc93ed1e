/*
 * Reads the system clock for wall time and the steady clock for intervals. Timer and Now split the
 * local time into calendar parts, SteadyMicros counts monotonic microseconds, and WaitUntil sleeps
 * until a steady count.
 */
#include "host/win/RealClock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace win {

namespace {
struct LocalNow {
  std::tm parts{};
  std::int64_t micros = 0;  // within the second
};

LocalNow ReadLocal() {
  auto now = std::chrono::system_clock::now();
  auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
  std::time_t seconds = static_cast<std::time_t>(sinceEpoch / 1000000);
  LocalNow out;
  out.micros = sinceEpoch % 1000000;
  // std::tm holds whole seconds, so the fraction is kept apart in micros.
  localtime_r(&seconds, &out.parts);
  return out;
}
}  // namespace

float RealClock::Timer() const {
  LocalNow n = ReadLocal();
  std::int64_t ofDay =
      (static_cast<std::int64_t>(n.parts.tm_hour) * 3600 + n.parts.tm_min * 60 + n.parts.tm_sec) * 1000000 +
      n.micros;
  // Rounds down to the resolution. Example: 12,345,678 µs with 15625 µs steps gives 12,343,750,
  // that is 12.34375 s.
  ofDay -= ofDay % m_Resolution;
  return static_cast<float>(static_cast<double>(ofDay) / 1000000.0);
}

com::Date RealClock::Now() const {
  LocalNow n = ReadLocal();
  // std::tm counts years from 1900 and months from 0.
  return com::Date::FromParts(n.parts.tm_year + 1900, n.parts.tm_mon + 1, n.parts.tm_mday, n.parts.tm_hour,
                              n.parts.tm_min, n.parts.tm_sec);
}

std::int64_t RealClock::SteadyMicros() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void RealClock::WaitUntil(std::int64_t Micros) {
  std::int64_t wait = Micros - SteadyMicros();
  // A count already passed returns at once.
  if (wait > 0) std::this_thread::sleep_for(std::chrono::microseconds(wait));
}

}  // namespace win
