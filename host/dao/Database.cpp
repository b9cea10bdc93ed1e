#include "host/dao/Database.h"

#include <exception>

#include "host/com/Text.h"
#include "host/dao/Connection.h"
#include "host/dao/Statement.h"

namespace dao {

namespace {
const char kSource[] = "DAO.Database";

std::string Quote(const std::string& name) {
  return "\"" + name + "\"";
}

// After trimming, the text needs SELECT in any case, then a blank at index 6, and more than 7
// characters: "select\t1" passes, while "SELECTED x" fails because index 6 holds 'E'.
bool IsSelect(const std::string& source) {
  const std::string t = com::Trim(source);
  return t.size() > 7 && com::IEquals(t.substr(0, 6), "SELECT") &&
         (t[6] == ' ' || t[6] == '\t' || t[6] == '\r' || t[6] == '\n');
}
}  // namespace

Database::Database(std::shared_ptr<Connection> conn, std::string name)
    : m_Conn(std::move(conn)), m_Name(std::move(name)) {}

Database::~Database() {
  try {
    Close();
  } catch (...) {
    // A database released without Close has nobody to report to.
  }
}

std::pair<dev_t, ino_t> Database::FileIdentity() const {
  return m_Conn->FileIdentity();
}

void Database::CheckOpen() const {
  if (!m_Conn->IsOpen()) RaiseDao(daoErrObjectClosed, kSource, "Object invalid or no longer set.");
}

// The lookup ignores case and returns the name as it is stored, so "orders" finds the table
// "Orders", and record sets then query the stored spelling.
std::string Database::Lookup(const std::string& name, std::string* storedName) const {
  auto st = m_Conn->Prepare(
      "SELECT type, name FROM sqlite_master WHERE name = ?1 COLLATE NOCASE AND type IN ('table', 'view')",
      kSource);
  st.BindText(1, name);
  if (!st.Step()) return {};
  if (storedName) *storedName = st.ColumnText(1);
  return st.ColumnText(0);
}

std::shared_ptr<TableDef> Database::CreateTableDef(const std::string& Name) const {
  CheckObjectName(Name, kSource);
  return std::make_shared<TableDef>(Name);
}

std::shared_ptr<QueryDef> Database::CreateQueryDef(const std::string& Name, const std::string& SQLText) {
  CheckOpen();
  CheckObjectName(Name, kSource);
  if (!Lookup(Name, nullptr).empty())
    RaiseDao(daoErrObjectExists, kSource, "Object '" + Name + "' already exists.");
  // Trailing semicolons and blanks are cut before the SELECT check and before the text becomes the
  // view body, while the returned QueryDef keeps SQLText as it was given.
  std::string sql = com::Trim(SQLText);
  while (!sql.empty() && (sql.back() == ';' || sql.back() == ' ' || sql.back() == '\r' || sql.back() == '\n'))
    sql.pop_back();
  if (!IsSelect(sql)) RaiseDao(daoErrInvalidArgument, kSource, "Invalid argument.");
  // The planned write failure is taken before Exec, so a failed creation leaves no view behind.
  m_Conn->CheckWriteFault(kSource);
  m_Conn->Exec("CREATE VIEW " + Quote(Name) + " AS " + sql, kSource);
  return std::make_shared<QueryDef>(Name, SQLText);
}

std::shared_ptr<Recordset> Database::OpenRecordset(const std::string& Source, RecordsetTypeEnum Type,
                                                   std::int32_t Options, LockTypeEnum LockEdit) {
  CheckOpen();
  // LockEdit 0 is accepted as well as dbOptimistic. Any option bit beyond the three known ones
  // raises 3001.
  if ((Type != dbOpenDynaset && Type != dbOpenSnapshot) || (LockEdit != dbOptimistic && LockEdit != 0) ||
      (Options & ~(dbDenyWrite | dbDenyRead | dbAppendOnly)) != 0)
    RaiseDao(daoErrInvalidArgument, kSource, "Invalid argument.");
  // A set that holds the file takes its lock first, so that it is refused
  // at once, not after waiting to read the file's tables.
  const bool locked = (Options & (dbDenyRead | dbDenyWrite)) != 0;
  if (locked) m_Conn->BeginLocked((Options & dbDenyRead) != 0, kSource, Source);
  std::shared_ptr<Recordset> rs;
  try {
    std::string stored;
    const std::string kind = Lookup(Source, &stored);
    // Only a table opened as a dynaset is updatable. Views and bare SELECT statements always give
    // read-only sets.
    if (kind == "table") {
      rs.reset(new Recordset(m_Conn, stored, {}, Type == dbOpenDynaset));
    } else if (kind == "view") {
      rs.reset(new Recordset(m_Conn, {}, "SELECT * FROM " + Quote(stored), false));
    } else if (IsSelect(Source)) {
      rs.reset(new Recordset(m_Conn, {}, Source, false));
    } else {
      RaiseDao(daoErrInputNotFound, kSource, "Cannot find the input table or query '" + Source + "'.");
    }
  } catch (...) {
    // The lock taken above is let go before rethrowing, so a source that cannot be found does not
    // leave the file held.
    if (locked) m_Conn->EndLocked(kSource);
    throw;
  }
  // From here the set owns the lock and lets it go when it is released.
  rs->m_Locked = locked;
  rs->m_AppendOnly = (Options & dbAppendOnly) != 0;
  // Append-only needs an updatable set, which means a table opened as a dynaset.
  if (rs->m_AppendOnly && !rs->m_Updatable) RaiseDao(daoErrInvalidArgument, kSource, "Invalid argument.");
  if (!rs->m_Table.empty()) rs->LoadTableColumns();
  // An append-only set reads no rows, so it loads no first row.
  if (!rs->m_AppendOnly) rs->LoadFirstRow();
  // The list holds weak references, so a set the caller has released is not kept alive; Close
  // skips any set that has expired.
  m_Recordsets.push_back(rs);
  return rs;
}

void Database::Execute(const std::string& Query) {
  CheckOpen();
  m_Conn->CheckWriteFault(kSource);
  m_Conn->Exec(Query, kSource);
}

std::int64_t Database::CompactedSize() {
  CheckOpen();
  auto pragma = [&](const char* name) {
    auto st = m_Conn->Prepare(std::string("PRAGMA ") + name, kSource);
    st.Step();
    return st.ColumnInt(0);
  };
  // The pages in use times the page size: 100 pages with 30 free, at 4096 bytes each, give 70 ×
  // 4096 = 286720.
  return (pragma("page_count") - pragma("freelist_count")) * pragma("page_size");
}

std::string Database::Damage() {
  CheckOpen();
  // quick_check(1) reports at most one problem. "ok", or no row at all, becomes an empty string.
  auto check = m_Conn->Prepare("PRAGMA quick_check(1)", kSource);
  const std::string said = check.Step() ? check.ColumnText(0) : std::string();
  return said == "ok" ? std::string() : said;
}

void Database::Close() {
  // The file is closed whatever a set reports; the first set that could not
  // save what it held is reported then.
  std::exception_ptr failed;
  // Every set is closed even after one fails, and only the first exception is kept. The connection
  // closes before that exception is rethrown.
  for (auto& w : m_Recordsets) {
    if (auto rs = w.lock()) {
      try {
        rs->Close();
      } catch (...) {
        if (!failed) failed = std::current_exception();
      }
    }
  }
  m_Recordsets.clear();
  m_Conn->Close();
  if (failed) std::rethrow_exception(failed);
}

void TableDefs::Append(const std::shared_ptr<TableDef>& table) {
  const char* source = "DAO.TableDefs";
  m_Owner->CheckOpen();
  if (!table) RaiseDao(daoErrInvalidArgument, source, "Invalid argument.");
  CheckObjectName(table->Name(), source);
  // A table without fields is refused with 3264 before the name is looked up.
  if (table->Fields().Count() == 0)
    RaiseDao(3264, source, "No field defined--cannot append TableDef or Index.");
  if (!m_Owner->Lookup(table->Name(), nullptr).empty())
    RaiseDao(daoErrTableExists, source, "Table '" + table->Name() + "' already exists.");
  std::string sql = "CREATE TABLE " + Quote(table->Name()) + " (";
  bool first = true;
  for (const auto& f : table->Fields().All()) {
    const std::string name = Quote(f->Name());
    sql += (first ? "" : ", ") + name + " ";
    first = false;
    // Memo and any other type become LONGTEXT. Both text kinds compare without case (NOCASE).
    switch (f->Type()) {
      case dbLong:
        sql += "INTEGER";
        break;
      case dbDate:
        sql += "DATETIME";
        break;
      case dbBoolean:
        sql += "BOOLEAN";
        break;
      case dbText:
        sql += "VARCHAR(" + std::to_string(f->Size()) + ") COLLATE NOCASE";
        break;
      default:
        sql += "LONGTEXT COLLATE NOCASE";
        break;
    }
    // A required text field "Code" of size 10 that refuses empty text yields "Code" VARCHAR(10)
    // COLLATE NOCASE CHECK ("Code" <> '') NOT NULL.
    if ((f->Type() == dbText || f->Type() == dbMemo) && !f->AllowZeroLength())
      sql += " CHECK (" + name + " <> '')";
    if (f->Required()) sql += " NOT NULL";
  }
  sql += ")";
  m_Owner->m_Conn->CheckWriteFault(source);
  m_Owner->m_Conn->Exec(sql, source);
}

}  // namespace dao
