// The name of a named property inside its property set: a text or a number.
#pragma once

#include <cstdint>
#include <string>

namespace mapi {

struct PropName {
  PropName(std::string name) : IsNumber(false), Name(std::move(name)) {}
  PropName(const char* name) : IsNumber(false), Name(name) {}
  PropName(std::int32_t id) : IsNumber(true), Id(id) {}

  bool IsNumber;
  std::string Name;
  std::int32_t Id = 0;

  // Key of the name inside its set ("s:" text or "n:" decimal number).
  std::string Key() const { return IsNumber ? "n:" + std::to_string(Id) : "s:" + Name; }
};

}  // namespace mapi
