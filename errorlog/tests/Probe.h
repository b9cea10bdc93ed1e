// What tests read straight from files: the database through its own library,
// and the text log as text.
#pragma once

#include <gtest/gtest.h>
#include <iconv.h>
#include <sqlite3.h>

#include <fstream>
#include <sstream>
#include <string>

// Whether a text is UTF-8 to the C library's own converter, which refuses
// any sequence that is not, and holds no NUL.
inline bool StrictlyUtf8(const std::string& text) {
  if (text.find('\0') != std::string::npos) return false;
  iconv_t cd = iconv_open("UTF-32LE", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in = text;
  std::string out(4 * text.size() + 4, '\0');
  char* from = in.data();
  char* to = out.data();
  std::size_t left = in.size(), room = out.size();
  const bool ok = iconv(cd, &from, &left, &to, &room) != static_cast<std::size_t>(-1) && left == 0;
  iconv_close(cd);
  return ok;
}

// How long a probe waits for a server's lock on the database.
constexpr int kBusyWaitMs = 30'000;

// The rows of a query, columns joined by "," and rows by "|"; NULL for a
// missing value. Read strictly, as a strict reader reads them: every text,
// NULs and all, must be UTF-8, or the answer names the first that is not.
inline std::string Ask(const std::string& path, const std::string& sql, bool strictly = false) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return "<cannot open>";
  }
  // A server that is still writing holds its lock for a moment.
  sqlite3_busy_timeout(db, kBusyWaitMs);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    out = std::string("<") + sqlite3_errmsg(db) + ">";
  } else {
    bool firstRow = true;
    while ((out.empty() || out.front() != '<') && sqlite3_step(st) == SQLITE_ROW) {
      if (!firstRow) out += "|";
      firstRow = false;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        if (i) out += ",";
        const auto* t = sqlite3_column_text(st, i);
        if (!t) {
          out += "NULL";
        } else if (!strictly) {
          out += reinterpret_cast<const char*>(t);
        } else {
          const std::string value(reinterpret_cast<const char*>(t),
                                  static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
          if (!StrictlyUtf8(value)) {
            out = "<not UTF-8: column " + std::string(sqlite3_column_name(st, i)) + ">";
            break;
          }
          out += value;
        }
      }
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

inline std::string AskStrictly(const std::string& path, const std::string& sql) {
  return Ask(path, sql, true);
}

inline void Exec(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_busy_timeout(db, kBusyWaitMs);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

// Messages with ids 2 to count + 1, each with `bytes` characters of
// diagnostics, written as if logged earlier: the counter goes on after them.
inline void AddEarlierMessages(const std::string& path, int count, int bytes) {
  Exec(path, "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                 std::to_string(count + 1) +
                 ") INSERT INTO Messages (ID, Message, ExtraDiagnostics) "
                 "SELECT i, 'm' || i, replace(hex(zeroblob(" +
                 std::to_string(bytes / 2) +
                 ")), '0', 'd') FROM n; "
                 "UPDATE DB_Management SET NextID = " +
                 std::to_string(count + 2));
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline std::size_t CountOf(const std::string& hay, const std::string& needle) {
  std::size_t n = 0;
  for (auto p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + needle.size())) ++n;
  return n;
}
