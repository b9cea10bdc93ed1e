// The run time's date: days since 1899-12-30, the time of day as the fraction.
#pragma once

#include <cstdint>
#include <string>

namespace com {

struct Date {
  double value = 0.0;

  static Date FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
  void ToParts(int& year, int& month, int& day, int& hour, int& minute, int& second) const;

  // Seconds since midnight of the time part.
  std::int32_t SecondsOfDay() const;
  Date AddSeconds(double seconds) const { return Date{value + seconds / 86400.0}; }
  // Whole seconds between two dates (b - a).
  static std::int64_t SecondsBetween(Date a, Date b);
  // The hour boundaries passed from a to b (negative when b is earlier), as
  // the run time's hour interval counts them: 10:59 to 11:01 is 1, 10:01 to
  // 10:59 is 0.
  static std::int64_t HoursBetween(Date a, Date b);

  // "yyyy-mm-dd hh:nn:ss"
  std::string ToIso() const;
  // The short date of the user's locale, here "yyyy-mm-dd" in English and
  // "dd/mm/yyyy" in French.
  std::string ShortDate(std::int32_t lcid = 1033) const;

  friend bool operator==(Date a, Date b) { return a.value == b.value; }
  friend auto operator<=>(Date a, Date b) { return a.value <=> b.value; }
};

// A month's (1 to 12) abbreviated name as the locale writes it ("Feb" in
// English, "févr." in French); English for other languages. Error 5 for
// another month number.
std::string MonthAbbreviation(int month, std::int32_t lcid = 1033);

}  // namespace com
