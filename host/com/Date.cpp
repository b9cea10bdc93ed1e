/*
 * Converts between the run time's day-count dates and calendar parts, and formats them. FromParts
 * and ToParts convert through a day count from 1970-01-01, shifted by kEpochOffset. The other
 * methods and the formatting all go through ToParts or through the value scaled to whole seconds.
 */
#include "host/com/Date.h"

#include <cmath>
#include <cstdio>

#include "host/com/Error.h"

namespace com {

namespace {
// Days from 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Counts the year from March, so a leap day falls at the year's end. January and February then
  // belong to the year before; for 1970-01-01, y becomes 1969.
  y -= m <= 2;
  // Groups years into 400-year eras of 146097 days each. The subtraction makes the division round
  // down for negative years.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the year counted from March 1. For January, (153*10+2)/5 is 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the number of days from 0000-03-01 to 1970-01-01. For 1970-01-01, era 4 gives 584388
  // and doe gives 135080, which sum to 719468, so the result is 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Year of the era, corrected for the leap days that the 4-, 100- and 400-year terms remove.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

const std::int64_t kEpochOffset = 25569;  // 1970-01-01 as days since 1899-12-30
}  // namespace

Date Date::FromParts(int year, int month, int day, int hour, int minute, int second) {
  std::int64_t days =
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kEpochOffset;
  // The time of day becomes the fraction. For 1970-01-01 12:00 this is 0 + 25569 + 0.5, giving
  // 25569.5.
  return Date{static_cast<double>(days) + (hour * 3600 + minute * 60 + second) / 86400.0};
}

void Date::ToParts(int& year, int& month, int& day, int& hour, int& minute, int& second) const {
  // Round to the nearest second first so that 23:59:59.9999 does not slip.
  std::int64_t total = std::llround(value * 86400.0);
  std::int64_t days = total / 86400;
  std::int64_t secs = total % 86400;
  // The divisions truncate toward zero, so a negative total is moved down to the day before. A
  // value of -0.25 gives -21600 seconds; this becomes day -1 with 64800 seconds, which is 18:00.
  if (secs < 0) {
    secs += 86400;
    days -= 1;
  }
  CivilFromDays(days - kEpochOffset, year, month, day);
  hour = static_cast<int>(secs / 3600);
  minute = static_cast<int>((secs / 60) % 60);
  second = static_cast<int>(secs % 60);
}

std::int32_t Date::SecondsOfDay() const {
  int y, mo, d, h, mi, s;
  ToParts(y, mo, d, h, mi, s);
  return h * 3600 + mi * 60 + s;
}

std::int64_t Date::SecondsBetween(Date a, Date b) {
  return std::llround((b.value - a.value) * 86400.0);
}

std::int64_t Date::HoursBetween(Date a, Date b) {
  // The hour each date falls in, counted from the epoch, rounded down also
  // before it.
  auto hour = [](Date d) {
    const std::int64_t seconds = std::llround(d.value * 86400.0);
    // Divides rounding down for negative times too. The hour index then steps at each hour
    // boundary, so 10:59 and 11:01 differ by 1.
    return seconds >= 0 ? seconds / 3600 : -((-seconds + 3599) / 3600);
  };
  return hour(b) - hour(a);
}

std::string Date::ToIso() const {
  int y, mo, d, h, mi, s;
  ToParts(y, mo, d, h, mi, s);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
  return buf;
}

std::string Date::ShortDate(std::int32_t lcid) const {
  int y, mo, d, h, mi, s;
  ToParts(y, mo, d, h, mi, s);
  char buf[32];
  // Only these two locale ids get the French day-first form; every other id gets yyyy-mm-dd.
  if (lcid == 1036 || lcid == 3084)
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d, mo, y);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, mo, d);
  return buf;
}

std::string MonthAbbreviation(int month, std::int32_t lcid) {
  static const char* const kEnglish[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  static const char* const kFrench[12] = {"janv.", "févr.", "mars",  "avr.", "mai",  "juin",
                                          "juil.", "août",  "sept.", "oct.", "nov.", "déc."};
  // Checked before indexing, since both tables hold exactly 12 names.
  if (month < 1 || month > 12) Raise(errInvalidCall);
  return (lcid == 1036 || lcid == 3084) ? kFrench[month - 1] : kEnglish[month - 1];
}

}  // namespace com
