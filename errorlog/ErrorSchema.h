// The error database's two record tables as data: each field's name, type
// and, for a text, its size in characters. The server makes the tables from
// it, and the wire takes from it how much a legal record can carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/dao/DaoEnums.h"

namespace ErrorSchema {

struct FieldDef {
  const char* name;
  dao::DataTypeEnum type;
  std::int32_t size;
};

inline constexpr FieldDef kErrorsFields[] = {
    {"ID", dao::dbLong, 0},
    {"Date", dao::dbDate, 0},
    {"ProductName", dao::dbText, 150},
    {"Message", dao::dbText, 255},
    {"MessageFull", dao::dbMemo, 0},
    {"LastDLLError", dao::dbLong, 0},
    {"Number", dao::dbLong, 0},
    {"Source", dao::dbText, 100},
    {"Module", dao::dbText, 100},
    {"Procedure", dao::dbText, 100},
    {"Line", dao::dbLong, 0},
    {"MainFileVersion", dao::dbText, 50},
    {"File2Version", dao::dbText, 50},
    {"File3Version", dao::dbText, 50},
    {"File4Version", dao::dbText, 50},
    {"File5Version", dao::dbText, 50},
    {"CurrentUser", dao::dbText, 100},
    {"ComputerName", dao::dbText, 100},
    {"PropogationTrail", dao::dbMemo, 0},
    {"ExtraDiagnostics", dao::dbMemo, 0},
};

inline constexpr FieldDef kMessagesFields[] = {
    {"ID", dao::dbLong, 0},
    {"Date", dao::dbDate, 0},
    {"ProductName", dao::dbText, 150},
    {"Message", dao::dbText, 255},
    {"MessageFull", dao::dbMemo, 0},
    {"IsWarning", dao::dbBoolean, 0},
    {"MainFileVersion", dao::dbText, 20},
    {"File2Version", dao::dbText, 50},
    {"File3Version", dao::dbText, 50},
    {"File4Version", dao::dbText, 50},
    {"File5Version", dao::dbText, 50},
    {"CurrentUser", dao::dbText, 100},
    {"ComputerName", dao::dbText, 100},
    {"ExtraDiagnostics", dao::dbMemo, 0},
};

// The most characters a memo takes as one text.
inline constexpr std::int32_t kMemoCharacters = 65535;
// A 32-bit number in decimal digits, sign included ("-2147483648"): what a
// Long field takes as text.
inline constexpr std::int32_t kLongCharacters = 11;

// The most characters that a value stored in the named field keeps: a
// text's size, a memo's whole text, a Long's digits. 0 for anything else,
// and for a name the table does not hold.
template <std::size_t N>
constexpr std::int32_t MostCharacters(const FieldDef (&fields)[N], std::string_view name) {
  for (const auto& f : fields) {
    if (name != f.name) continue;
    switch (f.type) {
      case dao::dbText:
        return f.size;
      case dao::dbMemo:
        return kMemoCharacters;
      case dao::dbLong:
        return kLongCharacters;
      default:
        return 0;
    }
  }
  return 0;
}

}  // namespace ErrorSchema
