/*
 * Wraps one SQLite prepared statement for the dao classes. The Statement owns the handle and
 * finalizes it when destroyed, and each failing bind or step is handed to the Connection's Fail
 * with the source label given at construction.
 */
#include "host/dao/Statement.h"

#include <sqlite3.h>

#include "host/dao/Connection.h"

namespace dao {

Statement::Statement(Statement&& other) noexcept
    : m_Conn(other.m_Conn), m_Stmt(other.m_Stmt), m_Source(other.m_Source) {
  // The moved-from object keeps a null handle, which sqlite3_finalize ignores, so the statement is
  // finalized only once.
  other.m_Stmt = nullptr;
}

Statement::~Statement() {
  sqlite3_finalize(m_Stmt);
}

void Statement::BindText(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the view may point into a temporary.
  const int rc =
      sqlite3_bind_text(m_Stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) m_Conn->Fail(rc, m_Source);
}

void Statement::BindInt(int index, std::int64_t value) {
  const int rc = sqlite3_bind_int64(m_Stmt, index, value);
  if (rc != SQLITE_OK) m_Conn->Fail(rc, m_Source);
}

void Statement::BindDouble(int index, double value) {
  const int rc = sqlite3_bind_double(m_Stmt, index, value);
  if (rc != SQLITE_OK) m_Conn->Fail(rc, m_Source);
}

void Statement::BindNull(int index) {
  const int rc = sqlite3_bind_null(m_Stmt, index);
  if (rc != SQLITE_OK) m_Conn->Fail(rc, m_Source);
}

bool Statement::Step() {
  const int rc = sqlite3_step(m_Stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  m_Conn->Fail(rc, m_Source);
}

int Statement::ColumnCount() const {
  return sqlite3_column_count(m_Stmt);
}

std::string Statement::ColumnName(int i) const {
  const char* n = sqlite3_column_name(m_Stmt, i);
  return n ? n : "";
}

std::string Statement::ColumnDeclType(int i) const {
  // Only a column read straight from a table has a declared type; an expression gives null, which
  // is returned as an empty string.
  const char* t = sqlite3_column_decltype(m_Stmt, i);
  return t ? t : "";
}

bool Statement::ColumnIsNull(int i) const {
  return sqlite3_column_type(m_Stmt, i) == SQLITE_NULL;
}
bool Statement::ColumnIsInteger(int i) const {
  return sqlite3_column_type(m_Stmt, i) == SQLITE_INTEGER;
}
bool Statement::ColumnIsReal(int i) const {
  return sqlite3_column_type(m_Stmt, i) == SQLITE_FLOAT;
}
std::int64_t Statement::ColumnInt(int i) const {
  return sqlite3_column_int64(m_Stmt, i);
}
double Statement::ColumnDouble(int i) const {
  return sqlite3_column_double(m_Stmt, i);
}

std::string Statement::ColumnText(int i) const {
  // The text pointer is taken before the byte count, so the count matches the converted text; a
  // NULL value gives an empty string.
  const auto* p = sqlite3_column_text(m_Stmt, i);
  const int n = sqlite3_column_bytes(m_Stmt, i);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
}

}  // namespace dao
