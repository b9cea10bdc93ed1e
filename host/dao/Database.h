// An open database file.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/dao/DaoEnums.h"
#include "host/dao/QueryDef.h"
#include "host/dao/Recordset.h"
#include "host/dao/TableDef.h"
#include "host/dao/TableDefs.h"

namespace dao {

class Connection;

class Database {
 public:
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const std::string& Name() const { return m_Name; }
  // The file that was opened, by device and inode, whatever its name leads
  // to by now.
  std::pair<dev_t, ino_t> FileIdentity() const;

  std::shared_ptr<TableDef> CreateTableDef(const std::string& Name) const;
  dao::TableDefs& TableDefs() { return m_TableDefs; }
  // Stores a saved query under Name at once; 3012 when the name is taken.
  std::shared_ptr<QueryDef> CreateQueryDef(const std::string& Name, const std::string& SQLText);

  // Source: a table, a saved query, or one SELECT statement.
  std::shared_ptr<Recordset> OpenRecordset(const std::string& Source, RecordsetTypeEnum Type = dbOpenDynaset,
                                           std::int32_t Options = 0, LockTypeEnum LockEdit = dbOptimistic);
  // Runs one statement.
  void Execute(const std::string& Query);
  // The size in bytes that the file would have once compacted, reckoned from
  // the pages its rows use (with this database's changes not saved yet), so
  // that a caller can find how much has to go before compacting once.
  std::int64_t CompactedSize();
  // Reads every page of the file, as a full read does: the first damage the
  // engine finds (a page it cannot read under a sound header), or empty when
  // it finds none.
  std::string Damage();
  // Closes the database and every record set opened on it; then raises the
  // first failure of a set to save what it held.
  void Close();

 private:
  friend class DBEngine;
  friend class TableDefs;
  Database(std::shared_ptr<Connection> conn, std::string name);
  void CheckOpen() const;
  // "table", "view" or empty, and the stored name, for an object name.
  std::string Lookup(const std::string& name, std::string* storedName) const;

  std::shared_ptr<Connection> m_Conn;
  std::string m_Name;
  dao::TableDefs m_TableDefs{this};
  std::vector<std::weak_ptr<Recordset>> m_Recordsets;
};

}  // namespace dao
