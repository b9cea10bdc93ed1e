/*
 * Converts a property value between the kinds it holds, the run time's Variant and the types a
 * property tag declares, and converts bytes to and from hexadecimal text. The As conversions
 * return a held value of the matching kind directly, hand other scalar kinds to Variant's
 * conversion, and raise type mismatch for lists, binary values and error values. CoercedTo picks
 * one of these conversions for each property type, and ToVariant and FromVariant bridge to the run
 * time in both directions.
 */
#include "host/mapi/PropValue.h"

#include <cmath>

#include "host/com/Error.h"
#include "host/com/Overload.h"
#include "host/mapi/Tags.h"

namespace mapi {

std::string PropValue::AsString() const {
  if (IsEmpty()) return {};
  if (auto s = std::get_if<std::string>(&m_Value)) return *s;
  // Checked here so that an error value raises instead of reaching ToVariant, which would turn it
  // into Empty.
  if (IsList() || IsBinary() || IsError()) com::Raise(com::errTypeMismatch);
  return ToVariant().AsString();
}

std::int32_t PropValue::AsLong() const {
  if (IsEmpty()) return 0;
  if (auto i = std::get_if<std::int32_t>(&m_Value)) return *i;
  if (IsList() || IsBinary() || IsError()) com::Raise(com::errTypeMismatch);
  return ToVariant().AsLong();
}

bool PropValue::AsBool() const {
  if (IsEmpty()) return false;
  if (auto b = std::get_if<bool>(&m_Value)) return *b;
  if (IsList() || IsBinary() || IsError()) com::Raise(com::errTypeMismatch);
  return ToVariant().AsBool();
}

com::Date PropValue::AsDate() const {
  if (auto d = std::get_if<com::Date>(&m_Value)) return *d;
  // A held double is taken as the date's number, so 0.5 coerced to PT_SYSTIME becomes
  // com::Date{0.5}.
  if (auto x = std::get_if<double>(&m_Value)) return com::Date{*x};
  com::Raise(com::errTypeMismatch);
}

const StringList& PropValue::AsList() const {
  if (auto l = std::get_if<StringList>(&m_Value)) return *l;
  com::Raise(com::errTypeMismatch);
}

const Binary& PropValue::AsBinary() const {
  if (auto b = std::get_if<Binary>(&m_Value)) return *b;
  com::Raise(com::errTypeMismatch);
}

com::Variant PropValue::ToVariant() const {
  return std::visit(
      com::Overload{[](std::monostate) { return com::Variant(); }, [](bool b) { return com::Variant(b); },
                    [](std::int32_t i) { return com::Variant(i); }, [](double d) { return com::Variant(d); },
                    [](const std::string& s) { return com::Variant(s); },
                    [](com::Date d) { return com::Variant(d); },
                    [](const Binary&) -> com::Variant { com::Raise(com::errTypeMismatch); },
                    [](const StringList&) -> com::Variant { com::Raise(com::errTypeMismatch); },
                    [](PropError) { return com::Variant(); }},
      m_Value);
}

PropValue PropValue::FromVariant(const com::Variant& v) {
  return std::visit(
      com::Overload{[](com::Empty) { return PropValue(); }, [](bool b) { return PropValue(b); },
                    [](std::int16_t i) { return PropValue(static_cast<std::int32_t>(i)); },
                    [](std::int32_t i) { return PropValue(i); }, [](double d) { return PropValue(d); },
                    [](const std::string& s) { return PropValue(s); },
                    [](com::Date d) { return PropValue(d); },
                    [](const com::ObjectPtr&) -> PropValue { com::Raise(com::errTypeMismatch); }},
      v.value());
}

PropValue PropValue::CoercedTo(std::int32_t propType) const {
  // Nothing stays nothing whatever the type, so an unset property is never converted and never
  // raises here.
  if (IsEmpty()) return {};
  switch (propType) {
    case PT_STRING8:
    case PT_UNICODE:
      return AsString();
    case PT_INTEGER:
    case PT_LONG:
      return AsLong();
    case PT_BOOLEAN:
      return AsBool();
    case PT_SINGLE:
    case PT_DOUBLE:
    case PT_CURRENCY:
    case PT_APPTIME:
      if (auto d = std::get_if<double>(&m_Value)) return *d;
      return ToVariant().AsDouble();
    case PT_SYSTIME:
      return AsDate();
    case PT_BINARY:
      // Text becomes binary with the same bytes, so "AB" coerced to PT_BINARY holds those two
      // bytes; any other kind except Binary raises.
      if (auto s = std::get_if<std::string>(&m_Value)) return Binary{*s};
      return AsBinary();
    case PT_MV_STRING8:
    case PT_MV_UNICODE:
      // A single text raises here instead of becoming a one-item list.
      return AsList();
    default:
      return *this;
  }
}

std::string ToHex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    // High nibble first: byte 0x3A gives digits[3] and then digits[10], which is "3A".
    out += digits[c >> 4];
    out += digits[c & 0x0F];
  }
  return out;
}

std::string FromHex(const std::string& hex) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  // An odd length would leave half a byte over, so it raises before the loop starts.
  if (hex.size() % 2 != 0) com::Raise(com::errInvalidCall);
  std::string out;
  out.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    // Letters of both cases are accepted, so "3a" and "3A" both give byte 0x3A; any other
    // character gives -1 and raises.
    int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) com::Raise(com::errInvalidCall);
    out += static_cast<char>((hi << 4) | lo);
  }
  return out;
}

}  // namespace mapi
