/*
 * Reads the rows of a table or query through SQLite and writes back a row that was added or
 * edited. For a table, LoadTableColumns runs before LoadFirstRow, which steps m_Sql once to fill
 * each Field's value and m_RowId. AddNew and Edit save the current values and set a mode; Update
 * writes only the fields marked m_Changed, then returns to Mode::None.
 */
#include "host/dao/Recordset.h"

#include <sqlite3.h>

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/dao/Connection.h"
#include "host/dao/Statement.h"

namespace dao {

namespace {
const char kSource[] = "DAO.Recordset";

// Double quotes let names such as When, which is an SQL keyword, or names with blanks serve as
// identifiers.
std::string Quote(const std::string& name) {
  return "\"" + name + "\"";
}

// rfind(..., 0) tests for a prefix: "varchar(5)" gives dbText, with com::Val reading "5)" for the
// size. INTEGER or BIGINT give dbLong; any other type, TEXT included, gives dbMemo with size 0.
DataTypeEnum TypeOfDeclared(const std::string& declared, std::int32_t* size) {
  const std::string t = com::UCase(declared);
  *size = 0;
  if (t.rfind("VARCHAR(", 0) == 0) {
    *size = static_cast<std::int32_t>(com::Val(t.substr(8)));
    return dbText;
  }
  if (t == "DATETIME") return dbDate;
  if (t == "BOOLEAN") return dbBoolean;
  if (t.find("INT") != std::string::npos) return dbLong;
  return dbMemo;
}

bool ParseIso(const std::string& s, com::Date& out) {
  int y, mo, d, h = 0, mi = 0, se = 0;
  // sscanf counts the parts it matched: "2011-03-05" gives 3 and a time of 0:00:00, and a full
  // date and time gives 6. "2011-03-05 21:07" gives 5, so it is refused and ReadColumn keeps it as
  // text.
  const int n = std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d", &y, &mo, &d, &h, &mi, &se);
  if (n != 3 && n != 6) return false;
  out = com::Date::FromParts(y, mo, d, h, mi, se);
  return true;
}

// A stored value as the field's kind reads it.
com::Variant ReadColumn(const Statement& st, int i, DataTypeEnum type) {
  // The stored class decides first and the field's kind second, so a value stored unlike its
  // column's type still reads.
  if (st.ColumnIsNull(i)) return {};
  if (st.ColumnIsInteger(i)) {
    const std::int64_t v = st.ColumnInt(i);
    if (type == dbBoolean) return com::Variant(v != 0);
    if (type == dbDate) return com::Variant(com::Date{static_cast<double>(v)});
    if (v >= INT32_MIN && v <= INT32_MAX) return com::Variant(static_cast<std::int32_t>(v));
    return com::Variant(static_cast<double>(v));
  }
  if (st.ColumnIsReal(i)) {
    if (type == dbDate) return com::Variant(com::Date{st.ColumnDouble(i)});
    return com::Variant(st.ColumnDouble(i));
  }
  std::string text = st.ColumnText(i);
  if (type == dbDate) {
    com::Date d;
    if (ParseIso(text, d)) return com::Variant(d);
  }
  return com::Variant(std::move(text));
}

void Bind(Statement& st, int index, const com::Variant& v) {
  const auto& value = v.value();
  // Empty binds NULL before any other alternative is tried; a bool is stored as 1 or 0, a Date as
  // ISO text, and any other value as its AsString text.
  if (v.IsEmpty()) return st.BindNull(index);
  if (auto b = std::get_if<bool>(&value)) return st.BindInt(index, *b ? 1 : 0);
  if (auto i = std::get_if<std::int32_t>(&value)) return st.BindInt(index, *i);
  if (auto i = std::get_if<std::int16_t>(&value)) return st.BindInt(index, *i);
  if (auto d = std::get_if<double>(&value)) return st.BindDouble(index, *d);
  if (auto d = std::get_if<com::Date>(&value)) return st.BindText(index, d->ToIso());
  st.BindText(index, v.AsString());
}
}  // namespace

Recordset::Recordset(std::shared_ptr<Connection> conn, std::string table, std::string sql, bool updatable)
    : m_Conn(std::move(conn)), m_Table(std::move(table)), m_Sql(std::move(sql)), m_Updatable(updatable) {}

Recordset::~Recordset() {
  try {
    Close();
  } catch (...) {
    // A set released without Close has nobody to report to.
  }
}

void Recordset::LoadTableColumns() {
  auto st = m_Conn->Prepare("SELECT name, type FROM pragma_table_info(?1)", kSource);
  st.BindText(1, m_Table);
  // rowid comes first and is read at column 0, with each field one column further on. Fields ID
  // and Name give SELECT rowid, "ID", "Name" FROM "T" ORDER BY rowid LIMIT 1.
  std::string select = "SELECT rowid";
  while (st.Step()) {
    std::int32_t size = 0;
    const std::string name = st.ColumnText(0);
    const DataTypeEnum type = TypeOfDeclared(st.ColumnText(1), &size);
    auto f = std::make_unique<Field>(name, type, size);
    f->m_Owner = this;
    m_Fields.push_back(std::move(f));
    select += ", " + Quote(name);
  }
  m_Sql = select + " FROM " + Quote(m_Table) + " ORDER BY rowid LIMIT 1";
}

void Recordset::LoadFirstRow() {
  auto st = m_Conn->Prepare(m_Sql, kSource);
  const bool row = st.Step();
  const int offset = m_Table.empty() ? 0 : 1;
  // Fields are made only on the first load, so Requery keeps the same Field objects and any
  // references to them.
  if (m_Fields.empty()) {
    // A query's fields are its result columns.
    for (int i = 0; i < st.ColumnCount(); ++i) {
      std::int32_t size = 0;
      const std::string declared = st.ColumnDeclType(i);
      const DataTypeEnum type = declared.empty() ? dbMemo : TypeOfDeclared(declared, &size);
      auto f = std::make_unique<Field>(st.ColumnName(i), type, size);
      f->m_Owner = this;
      m_Fields.push_back(std::move(f));
    }
  }
  m_HasCurrent = row;
  if (row && offset == 1) m_RowId = st.ColumnInt(0);
  for (std::size_t i = 0; i < m_Fields.size(); ++i) {
    auto& f = *m_Fields[i];
    f.m_Value = row ? ReadColumn(st, static_cast<int>(i) + offset, f.m_Type) : com::Variant();
    f.m_Changed = false;
  }
}

void Recordset::CheckOpen() const {
  if (m_Closed || !m_Conn->IsOpen())
    RaiseDao(daoErrObjectClosed, kSource, "Object invalid or no longer set.");
}

void Recordset::CheckReadable() const {
  CheckOpen();
  if (m_Mode == Mode::None && !m_HasCurrent) RaiseDao(daoErrNoCurrentRecord, kSource, "No current record.");
}

void Recordset::CheckEditing() const {
  CheckOpen();
  if (m_Mode == Mode::None)
    RaiseDao(daoErrUpdateWithoutEdit, kSource, "Update or CancelUpdate without AddNew or Edit.");
}

void Recordset::MoveFirst() {
  // Runs the query again rather than stepping, so the first row reflects the database as it is
  // now.
  Requery();
  if (!m_HasCurrent) RaiseDao(daoErrNoCurrentRecord, kSource, "No current record.");
}

void Recordset::Requery() {
  CheckOpen();
  if (m_AppendOnly) RaiseDao(daoErrInvalidOperation, kSource, "Invalid operation.");
  m_Mode = Mode::None;
  LoadFirstRow();
}

bool Recordset::IsEOF() const {
  CheckOpen();
  return !m_HasCurrent;
}

void Recordset::SaveCurrent() {
  // The snapshot brings back the row shown before AddNew or Edit when another AddNew or Edit
  // replaces that work, or once AddNew is saved.
  m_Saved.clear();
  for (auto& f : m_Fields) m_Saved.push_back(f->m_Value);
  m_SavedHasCurrent = m_HasCurrent;
}

void Recordset::RestoreCurrent() {
  for (std::size_t i = 0; i < m_Fields.size() && i < m_Saved.size(); ++i) {
    m_Fields[i]->m_Value = m_Saved[i];
    m_Fields[i]->m_Changed = false;
  }
  m_HasCurrent = m_SavedHasCurrent;
}

void Recordset::AddNew() {
  CheckOpen();
  if (!m_Updatable) RaiseDao(daoErrReadOnly, kSource, "Cannot update. Database or object is read-only.");
  // A pending AddNew or Edit is undone first, so the new snapshot holds the real current row and
  // not half-entered values.
  if (m_Mode != Mode::None) RestoreCurrent();
  SaveCurrent();
  for (auto& f : m_Fields) {
    f->m_Value = com::Variant();
    f->m_Changed = false;
  }
  m_Mode = Mode::AddNew;
}

void Recordset::Edit() {
  CheckOpen();
  if (!m_Updatable || m_AppendOnly)
    RaiseDao(daoErrReadOnly, kSource, "Cannot update. Database or object is read-only.");
  if (m_Mode != Mode::None) RestoreCurrent();
  if (!m_HasCurrent) RaiseDao(daoErrNoCurrentRecord, kSource, "No current record.");
  SaveCurrent();
  m_Mode = Mode::Edit;
}

void Recordset::Update() {
  CheckEditing();
  m_Conn->CheckWriteFault(kSource);
  // Only fields marked m_Changed are written. Setting ID and Notes gives INSERT INTO "T" ("ID",
  // "Notes") VALUES (?, ?), and the other columns take their defaults.
  std::vector<Field*> changed;
  for (auto& f : m_Fields)
    if (f->m_Changed) changed.push_back(f.get());
  if (m_Mode == Mode::AddNew) {
    std::string sql = "INSERT INTO " + Quote(m_Table);
    if (changed.empty()) {
      sql += " DEFAULT VALUES";
    } else {
      std::string names, marks;
      for (std::size_t i = 0; i < changed.size(); ++i) {
        names += (i ? ", " : "") + Quote(changed[i]->Name());
        marks += (i ? ", ?" : "?");
      }
      sql += " (" + names + ") VALUES (" + marks + ")";
    }
    auto st = m_Conn->Prepare(sql, kSource);
    for (std::size_t i = 0; i < changed.size(); ++i) Bind(st, static_cast<int>(i) + 1, changed[i]->m_Value);
    // A step that raises leaves m_Mode unchanged, so the set is still adding.
    try {
      st.Step();
    } catch (const com::Error& e) {
      // Name the table in a constraint's message.
      if (e.Number() == daoErrZeroLength || e.Number() == daoErrFieldRequired)
        RaiseDao(e.Number(), kSource, e.Description() + " (table '" + m_Table + "')");
      throw;
    }
    // The set returns to the row it showed before AddNew; the new row does not become current.
    RestoreCurrent();
  } else {
    if (!changed.empty()) {
      std::string sql = "UPDATE " + Quote(m_Table) + " SET ";
      for (std::size_t i = 0; i < changed.size(); ++i)
        sql += (i ? ", " : "") + Quote(changed[i]->Name()) + " = ?";
      sql += " WHERE rowid = ?";
      auto st = m_Conn->Prepare(sql, kSource);
      for (std::size_t i = 0; i < changed.size(); ++i) Bind(st, static_cast<int>(i) + 1, changed[i]->m_Value);
      // The rowid takes the slot after the changed values: with two changed fields it is parameter
      // 3.
      st.BindInt(static_cast<int>(changed.size()) + 1, m_RowId);
      st.Step();
    }
    // The fields keep the values just written, so the current row shows them.
    for (auto& f : m_Fields) f->m_Changed = false;
  }
  m_Mode = Mode::None;
}

Field& Recordset::Fields(std::string_view Name) {
  CheckOpen();
  for (auto& f : m_Fields)
    if (com::IEquals(f->Name(), Name)) return *f;
  RaiseDao(daoErrItemNotFound, kSource, "Item not found in this collection.");
}

void Recordset::Close() {
  if (m_Closed) return;
  // This is set before the lock is ended, so if EndLocked raises, the set is still closed and a
  // later Close, as in the destructor, does nothing.
  m_Closed = true;
  m_Mode = Mode::None;
  if (m_Locked) {
    m_Locked = false;
    m_Conn->EndLocked(kSource);
  }
}

}  // namespace dao
