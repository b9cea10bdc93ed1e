// A field: in a table definition its name, type, size and settings; in a
// record set also its value in the current row or in the row being edited.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/com/Variant.h"
#include "host/dao/DaoEnums.h"

namespace dao {

class Recordset;

class Field {
 public:
  // Size counts characters and matters for text fields only (1 to 255).
  Field(std::string Name, DataTypeEnum Type, std::int32_t Size = 0);

  const std::string& Name() const { return m_Name; }
  DataTypeEnum Type() const { return m_Type; }
  // The defined size of a text field in characters; the storage size of the
  // other kinds (a memo reports 0).
  std::int32_t Size() const;

  // Set before the table is appended. By default a text may not be empty
  // and a value may be missing.
  bool AllowZeroLength() const { return m_AllowZeroLength; }
  void SetAllowZeroLength(bool value) { m_AllowZeroLength = value; }
  bool Required() const { return m_Required; }
  void SetRequired(bool value) { m_Required = value; }

  // The value in the current row, or in the row being added or edited. A
  // missing value is Empty. Reading without a current row raises 3021.
  com::Variant Value() const;
  // Only while a row is being added or edited (else 3020). The value is
  // converted to the field's type: a text given to a Long field must be a
  // whole number and nothing else (3421); a text longer than the field's
  // size is refused (3163).
  void SetValue(const com::Variant& value);
  // Appends a piece to a memo field's value.
  void AppendChunk(std::string_view piece);

 private:
  friend class Recordset;
  com::Variant Convert(const com::Variant& value) const;

  std::string m_Name;
  DataTypeEnum m_Type;
  std::int32_t m_Size;
  bool m_AllowZeroLength = false;
  bool m_Required = false;

  Recordset* m_Owner = nullptr;
  com::Variant m_Value;
  bool m_Changed = false;
};

// Characters in a UTF-8 text.
std::size_t CharacterCount(std::string_view text);

}  // namespace dao
