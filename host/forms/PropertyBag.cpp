/*
 * Stores a user control's properties as an ordered list of lower-cased keys and values, and logs
 * each key a read asks for. A write replaces any earlier entry under the key, then drops the value
 * if it equals the given default.
 */
#include "host/forms/PropertyBag.h"

#include <algorithm>

#include "host/com/Error.h"
#include "host/com/Text.h"

namespace forms {

namespace {

// Widens the three numeric kinds to double; any other kind gives no number.
std::optional<double> Number(const com::Variant& v) {
  if (const auto* i = std::get_if<std::int16_t>(&v.value())) return *i;
  if (const auto* l = std::get_if<std::int32_t>(&v.value())) return *l;
  if (const auto* d = std::get_if<double>(&v.value())) return *d;
  return std::nullopt;
}

}  // namespace

bool PropertyBag::SameValue(const com::Variant& A, const com::Variant& B) {
  const auto a = Number(A), b = Number(B);
  // If either side is a number both must be, so 1 and the text "1" differ, while a 16-bit 1 and a
  // double 1.0 are equal.
  if (a || b) return a && b && *a == *b;
  return A.value() == B.value();
}

com::Variant PropertyBag::ReadProperty(std::string_view Name, std::optional<com::Variant> Default) {
  const std::string key = com::LCase(Name);
  // Logged before the lookup, so a missing key that raises 327 is still recorded.
  m_Read.push_back(key);
  for (const auto& [k, v] : m_Values)
    if (k == key) return v;
  if (!Default) com::Raise(327, "", "Data value named '" + std::string(Name) + "' not found");
  return *Default;
}

void PropertyBag::WriteProperty(std::string_view Name, com::Variant Value,
                                std::optional<com::Variant> Default) {
  const std::string key = com::LCase(Name);
  std::erase_if(m_Values, [&](const auto& kv) { return kv.first == key; });
  if (Default && SameValue(Value, *Default)) return;
  m_Values.emplace_back(key, std::move(Value));
}

bool PropertyBag::Contains(std::string_view Name) const {
  const std::string key = com::LCase(Name);
  return std::any_of(m_Values.begin(), m_Values.end(), [&](const auto& kv) { return kv.first == key; });
}

std::vector<std::string> PropertyBag::Keys() const {
  std::vector<std::string> keys;
  for (const auto& kv : m_Values) keys.push_back(kv.first);
  return keys;
}

}  // namespace forms
