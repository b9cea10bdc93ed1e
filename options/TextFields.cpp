#include "options/TextFields.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "host/com/Text.h"
#include "host/forms/TextBox.h"
#include "support/modErrorHandling.h"

namespace options {

double DecimalReading(std::string_view text) {
  std::string packed;
  for (char c : text)
    if (c != ' ' && c != '\t') packed += c;
  // What the number test accepts is read whole, exponent included, so that
  // "1e4" counts as the 10000 the test let through and not as 1. An exponent
  // beyond a double's range reads as infinite, outside every range checked.
  if (IsNumeric(packed)) return std::strtod(packed.c_str(), nullptr);
  return com::Val(packed);
}

bool IsNumeric(std::string_view text) {
  const std::string t = com::Trim(text);
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t start = i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
    return i - start;
  };
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < t.size() && t[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == t.size();
}

std::int32_t WholeNumber(double value, std::int32_t lo, std::int32_t hi) {
  const double whole = std::nearbyint(value);  // the default rounding mode sends halves to the even neighbour
  if (!(whole >= lo)) return lo;
  if (whole > hi) return hi;
  return static_cast<std::int32_t>(whole);
}

void SelectAllText(forms::TextBox& box) {
  IgnoreErrors([&] {
    box.SetSelStart(0);
    box.SetSelLength(static_cast<std::int32_t>(box.Text().size()));
  });
}

}  // namespace options
