// One property value of the store: what a tag holds, or what reading a tag
// gave (nothing, or an error value in a table row).
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "host/com/Date.h"
#include "host/com/Variant.h"

namespace mapi {

// Bytes of a binary property (entry identifiers, search keys, file contents).
struct Binary {
  std::string bytes;
  friend bool operator==(const Binary&, const Binary&) = default;
};

// The error value that a table gives for a column the row does not have.
struct PropError {
  std::int32_t code = 0;
  friend bool operator==(const PropError&, const PropError&) = default;
};

using StringList = std::vector<std::string>;

class PropValue {
 public:
  using Value = std::variant<std::monostate, bool, std::int32_t, double, std::string, com::Date, Binary,
                             StringList, PropError>;

  PropValue() = default;
  PropValue(bool v) : m_Value(v) {}
  PropValue(std::int32_t v) : m_Value(v) {}
  PropValue(double v) : m_Value(v) {}
  PropValue(const char* v) : m_Value(std::string(v)) {}
  PropValue(std::string v) : m_Value(std::move(v)) {}
  PropValue(com::Date v) : m_Value(v) {}
  PropValue(Binary v) : m_Value(std::move(v)) {}
  PropValue(StringList v) : m_Value(std::move(v)) {}
  PropValue(PropError v) : m_Value(v) {}

  bool IsEmpty() const { return std::holds_alternative<std::monostate>(m_Value); }
  bool IsError() const { return std::holds_alternative<PropError>(m_Value); }
  bool IsList() const { return std::holds_alternative<StringList>(m_Value); }
  bool IsBinary() const { return std::holds_alternative<Binary>(m_Value); }
  const Value& value() const { return m_Value; }

  // Conversions; a value of another kind raises error 13 (lists and binary
  // values have no text form, nothing reads as "" or 0).
  std::string AsString() const;
  std::int32_t AsLong() const;
  bool AsBool() const;
  com::Date AsDate() const;
  const StringList& AsList() const;
  const Binary& AsBinary() const;

  // The value as the run time holds it; lists and binary values raise 13,
  // nothing and error values give Empty.
  com::Variant ToVariant() const;
  static PropValue FromVariant(const com::Variant& v);

  // The value converted to what a property of the given type holds; error 13
  // when it cannot be (a single text for a list property, for example).
  PropValue CoercedTo(std::int32_t propType) const;

  friend bool operator==(const PropValue&, const PropValue&) = default;

 private:
  Value m_Value;
};

// Hexadecimal text of bytes, upper case, two digits a byte.
std::string ToHex(const std::string& bytes);
// Bytes of hexadecimal text; error 5 for text that is not hexadecimal.
std::string FromHex(const std::string& hex);

}  // namespace mapi
