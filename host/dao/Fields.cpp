/*
 * Checks and keeps the fields of a table definition. Append validates each new field's name, kind,
 * text size and uniqueness before storing it, and Item finds a field by name; errors are raised
 * through RaiseDao with the source "DAO.Fields".
 */
#include "host/dao/Fields.h"

#include "host/com/Text.h"
#include "host/dao/Connection.h"

namespace dao {

void CheckObjectName(const std::string& name, const char* source) {
  bool ok = !name.empty() && name.size() <= 64 && name.front() != ' ';
  // Each byte is read as unsigned, so the bytes of a multi-byte UTF-8 character (0x80 and up)
  // never count as control characters.
  for (unsigned char c : name)
    if (c < 0x20 || c == '.' || c == '!' || c == '`' || c == '[' || c == ']' || c == '"') ok = false;
  if (!ok) RaiseDao(daoErrInvalidName, source, "'" + name + "' is not a valid name.");
}

void Fields::Append(std::shared_ptr<Field> field) {
  const char* source = "DAO.Fields";
  if (!field) RaiseDao(daoErrInvalidArgument, source, "Invalid argument.");
  CheckObjectName(field->Name(), source);
  if (field->Type() != dbBoolean && field->Type() != dbLong && field->Type() != dbDate &&
      field->Type() != dbText && field->Type() != dbMemo)
    RaiseDao(daoErrInvalidArgument, source, "Invalid argument.");
  if (field->Type() == dbText && (field->Size() < 1 || field->Size() > 255))
    RaiseDao(daoErrInvalidArgument, source, "Invalid argument.");
  // Names compare without regard to case, so "id" appended after "ID" is refused with 3191.
  for (const auto& f : m_Items)
    if (com::IEquals(f->Name(), field->Name())) RaiseDao(3191, source, "Cannot define field more than once.");
  m_Items.push_back(std::move(field));
}

Field& Fields::Item(std::string_view Name) const {
  for (const auto& f : m_Items)
    if (com::IEquals(f->Name(), Name)) return *f;
  RaiseDao(daoErrItemNotFound, "DAO.Fields", "Item not found in this collection.");
}

}  // namespace dao
