// The tables of a database. Appending a definition creates the table.
#pragma once

#include <memory>

#include "host/dao/TableDef.h"

namespace dao {

class Database;

class TableDefs {
 public:
  explicit TableDefs(Database* owner) : m_Owner(owner) {}
  // Creates the table with its fields in the order appended. A table that
  // exists already is refused (3010), so is one without fields (3264).
  void Append(const std::shared_ptr<TableDef>& table);

 private:
  Database* m_Owner;
};

}  // namespace dao
