/*
 * Conversions go through AsDouble. AsBool and AsLong build on it and AsInteger on AsLong, so text,
 * booleans and dates all reach integers by one numeric path. Text converts only when, once its
 * spaces are trimmed, it is wholly a number or reads True or False in any case. Any other text,
 * and any object, raises error 13. True counts as -1, so AsBool is true for any non-zero value.
 */
#include "host/com/Variant.h"

#include <cmath>
#include <limits>
#include <sstream>

#include "host/com/Error.h"
#include "host/com/Overload.h"
#include "host/com/Text.h"

namespace com {

namespace {

double StringToNumber(const std::string& s) {
  std::string t = Trim(s);
  // Blank text is a mismatch rather than zero, unlike Val.
  if (t.empty()) Raise(errTypeMismatch);
  std::size_t used = 0;
  double d = 0;
  try {
    d = std::stod(t, &used);
  } catch (...) {
    Raise(errTypeMismatch);
  }
  // std::stod accepts a numeric prefix, so the count of characters used rejects trailing text.
  // "12abc" uses 2 of its 5 characters and raises 13.
  if (used != t.size()) Raise(errTypeMismatch);
  return d;
}
}  // namespace

double Variant::AsDouble() const {
  return std::visit(
      Overload{[](Empty) { return 0.0; }, [](bool b) { return b ? -1.0 : 0.0; },
               [](std::int16_t v) { return static_cast<double>(v); },
               [](std::int32_t v) { return static_cast<double>(v); }, [](double v) { return v; },
               [](const std::string& s) {
                 if (IEquals(s, "True")) return -1.0;
                 if (IEquals(s, "False")) return 0.0;
                 return StringToNumber(s);
               },
               [](Date d) { return d.value; }, [](const ObjectPtr&) -> double { Raise(errTypeMismatch); }},
      m_Value);
}

bool Variant::AsBool() const {
  return AsDouble() != 0.0;
}

std::int32_t Variant::AsLong() const {
  // The range check is on the rounded value, so 2147483647.4 still fits while 2147483647.6 rounds
  // past the maximum and raises 6.
  double d = std::nearbyint(AsDouble());  // banker's rounding, as the run time does
  if (d < std::numeric_limits<std::int32_t>::min() || d > std::numeric_limits<std::int32_t>::max())
    Raise(errOverflow);
  return static_cast<std::int32_t>(d);
}

std::int16_t Variant::AsInteger() const {
  std::int32_t v = AsLong();
  if (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max())
    Raise(errOverflow);
  return static_cast<std::int16_t>(v);
}

std::string Variant::AsString() const {
  return std::visit(
      Overload{[](Empty) { return std::string(); }, [](bool b) { return std::string(b ? "True" : "False"); },
               [](std::int16_t v) { return std::to_string(v); },
               [](std::int32_t v) { return std::to_string(v); },
               [](double v) {
                 std::ostringstream os;
                 // Fifteen significant digits make 0.1+0.2 print as 0.3. Very large or very small
                 // values switch to exponent form, as the stream's default format does.
                 os.precision(15);
                 os << v;
                 return os.str();
               },
               [](const std::string& s) { return s; }, [](Date d) { return d.ToIso(); },
               [](const ObjectPtr&) -> std::string { Raise(errTypeMismatch); }},
      m_Value);
}

ObjectPtr Variant::AsObject() const {
  // Empty gives no object rather than an error, so an omitted optional argument reads as no
  // object.
  if (IsEmpty()) return nullptr;
  if (auto p = std::get_if<ObjectPtr>(&m_Value)) return *p;
  Raise(errTypeMismatch);
}

}  // namespace com
