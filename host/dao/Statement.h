// A prepared statement with bound parameters. Internal to the stand-in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/com/Variant.h"

struct sqlite3_stmt;

namespace dao {

class Connection;

class Statement {
 public:
  Statement(const Connection* conn, sqlite3_stmt* stmt, const char* source)
      : m_Conn(conn), m_Stmt(stmt), m_Source(source) {}
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  ~Statement();

  void BindText(int index, std::string_view text);
  void BindInt(int index, std::int64_t value);
  void BindDouble(int index, double value);
  void BindNull(int index);

  // True while a row is there; false when done. Failures raise.
  bool Step();

  int ColumnCount() const;
  std::string ColumnName(int i) const;
  // The declared type of a column read straight from a table; empty otherwise.
  std::string ColumnDeclType(int i) const;
  bool ColumnIsNull(int i) const;
  bool ColumnIsInteger(int i) const;
  bool ColumnIsReal(int i) const;
  std::int64_t ColumnInt(int i) const;
  double ColumnDouble(int i) const;
  std::string ColumnText(int i) const;

 private:
  const Connection* m_Conn;
  sqlite3_stmt* m_Stmt;
  const char* m_Source;
};

}  // namespace dao
