// The run time's Variant, for the few places the system calls late-bound:
// call by name, object creation by ProgID, optional arguments.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "host/com/Date.h"

namespace com {

class Object;

struct Empty {
  friend bool operator==(Empty, Empty) { return true; }
};

using ObjectPtr = std::shared_ptr<Object>;

class Variant {
 public:
  using Value = std::variant<Empty, bool, std::int16_t, std::int32_t, double, std::string, Date, ObjectPtr>;

  Variant() = default;
  Variant(bool v) : m_Value(v) {}
  Variant(std::int16_t v) : m_Value(v) {}
  Variant(std::int32_t v) : m_Value(v) {}
  Variant(double v) : m_Value(v) {}
  Variant(const char* v) : m_Value(std::string(v)) {}
  Variant(std::string v) : m_Value(std::move(v)) {}
  Variant(Date v) : m_Value(v) {}
  template <class T>
  Variant(std::shared_ptr<T> v) : m_Value(ObjectPtr(std::move(v))) {}

  bool IsEmpty() const { return std::holds_alternative<Empty>(m_Value); }
  bool IsObject() const { return std::holds_alternative<ObjectPtr>(m_Value); }
  const Value& value() const { return m_Value; }

  // Conversions as the run time makes them; a failed one raises error 13.
  bool AsBool() const;
  std::int32_t AsLong() const;
  std::int16_t AsInteger() const;  // error 6 when out of range
  double AsDouble() const;
  std::string AsString() const;
  ObjectPtr AsObject() const;  // Empty gives no object; other kinds raise 13

 private:
  Value m_Value;
};

using Args = std::vector<Variant>;

}  // namespace com
