/*
 * Keeps two microsecond counts: m_Wall for local date and time, and m_Steady for intervals. Only
 * Advance, and WaitUntil and AdvanceMs through it, move both together. SetNow and SetTimeOfDay
 * change the wall count alone.
 */
#include "host/win/VirtualClock.h"

#include <cmath>

namespace win {

namespace {
constexpr std::int64_t kMicrosPerSecond = 1000000;
constexpr std::int64_t kMicrosPerDay = 86400 * kMicrosPerSecond;

// Rounds toward negative infinity, so wall times before the epoch still split into a day and a
// nonnegative time of day: FloorDiv(-1, 86400000000) is -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
}  // namespace

VirtualClock::VirtualClock() {
  SetNow(com::Date::FromParts(2024, 3, 4, 9, 0, 0));
}

float VirtualClock::Timer() const {
  // Example: m_Wall of -1 gives ofDay 86,399,999,999, the last microsecond of the previous day.
  std::int64_t ofDay = m_Wall - FloorDiv(m_Wall, kMicrosPerDay) * kMicrosPerDay;
  ofDay -= ofDay % m_Resolution;
  return static_cast<float>(static_cast<double>(ofDay) / kMicrosPerSecond);
}

com::Date VirtualClock::Now() const {
  std::int64_t seconds = FloorDiv(m_Wall, kMicrosPerSecond);
  // Drops the fraction of a second before converting to days.
  return com::Date{static_cast<double>(seconds) / 86400.0};
}

void VirtualClock::WaitUntil(std::int64_t Micros) {
  // A count already passed leaves the clock unchanged.
  if (Micros > m_Steady) Advance(Micros - m_Steady);
}

void VirtualClock::SetNow(com::Date when) {
  // The date is rounded to whole seconds.
  m_Wall = std::llround(when.value * 86400.0) * kMicrosPerSecond;
}

void VirtualClock::SetTimeOfDay(double Seconds) {
  // Keeps the day and replaces the time within it.
  m_Wall = FloorDiv(m_Wall, kMicrosPerDay) * kMicrosPerDay + std::llround(Seconds * kMicrosPerSecond);
}

void VirtualClock::Advance(std::int64_t Micros) {
  // The clock never moves backward.
  if (Micros <= 0) return;
  m_Wall += Micros;
  m_Steady += Micros;
}

void VirtualClock::AdvanceMs(double Milliseconds) {
  Advance(std::llround(Milliseconds * 1000.0));
}

void VirtualClock::SetResolutionMicros(std::int64_t Micros) {
  m_Resolution = Micros > 0 ? Micros : 1;
}

}  // namespace win
