// The rows of a table or of a query. A table opened as a dynaset can take
// new rows (AddNew, Update) and changes to its current row (Edit, Update);
// a snapshot and a query only read. Opened with dbDenyRead or dbDenyWrite,
// the set holds the database against other users until it is closed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/dao/Field.h"

namespace dao {

class Connection;

class Recordset {
 public:
  ~Recordset();
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  // Moves to the first row; 3021 when there is none.
  void MoveFirst();
  // Runs the set's query again: the set is then on the first row, or at
  // the end (IsEOF) when there is none.
  void Requery();
  // True when the set has no current row.
  bool IsEOF() const;
  // Starts a new row with every value missing.
  void AddNew();
  // Starts changing the current row.
  void Edit();
  // Saves the new or changed row; 3020 without AddNew or Edit.
  void Update();
  // A field by name, without regard to letter case; 3265 when absent. The
  // reference is valid while the set lives.
  Field& Fields(std::string_view Name);
  // Closes the set: a row that was not saved is dropped, and a lock taken on
  // opening is let go (its failure to commit is reported here).
  void Close();

 private:
  friend class Database;
  friend class Field;
  enum class Mode { None, AddNew, Edit };

  Recordset(std::shared_ptr<Connection> conn, std::string table, std::string sql, bool updatable);
  void LoadTableColumns();
  void LoadFirstRow();
  void CheckOpen() const;
  void CheckReadable() const;
  void CheckEditing() const;
  void SaveCurrent();
  void RestoreCurrent();

  std::shared_ptr<Connection> m_Conn;
  std::string m_Table;  // empty for a query
  std::string m_Sql;    // what reads the rows
  bool m_Updatable;
  bool m_AppendOnly = false;
  bool m_Locked = false;
  bool m_Closed = false;
  std::vector<std::unique_ptr<Field>> m_Fields;
  bool m_HasCurrent = false;
  std::int64_t m_RowId = 0;
  Mode m_Mode = Mode::None;
  std::vector<com::Variant> m_Saved;
  bool m_SavedHasCurrent = false;
};

}  // namespace dao
