#include "sandbox/ErrorLog.h"

#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "errorlog/ErrorSchema.h"
#include "host/com/Object.h"
#include "host/dao/DBEngine.h"
#include "support/LoggingClient.h"
#include "support/modUtils.h"

namespace sandbox::ErrorLog {

namespace {

// Both tables draw their record numbers from one counter.
const char kRecordsSql[] =
    "SELECT ID, 'ERROR', COALESCE(NULLIF(MessageFull, ''), Message), Number, Module, Procedure FROM Errors "
    "WHERE ID > ?1 "
    "UNION ALL SELECT ID, CASE WHEN IsWarning THEN 'WARNING' ELSE 'INFO' END, "
    "COALESCE(NULLIF(MessageFull, ''), Message), NULL, NULL, NULL FROM Messages WHERE ID > ?1 "
    "ORDER BY 1";

// How long a reader waits for the server's lock before it gives up.
constexpr int kBusyWaitMs = 60'000;

struct Closer {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
  void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using Db = std::unique_ptr<sqlite3, Closer>;
using Statement = std::unique_ptr<sqlite3_stmt, Closer>;

std::string Text(sqlite3_stmt* st, int column) {
  const auto* t = sqlite3_column_text(st, column);
  return t ? reinterpret_cast<const char*>(t) : "";
}

// Runs the query, with `after` as its parameter when it has one, handing over each row.
template <class Row>
void Query(const std::string& path, const char* sql, std::int32_t after, Row&& row) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  Db db(raw);
  // The server may still be writing its last record, or compacting the
  // file, as the session ends: its lock is waited for, not taken as an
  // answer.
  if (rc == SQLITE_OK) sqlite3_busy_timeout(db.get(), kBusyWaitMs);
  sqlite3_stmt* st = nullptr;
  if (rc != SQLITE_OK || sqlite3_prepare_v2(db.get(), sql, -1, &st, nullptr) != SQLITE_OK) {
    const int code = sqlite3_errcode(db.get());
    throw std::runtime_error(
        path +
        (code == SQLITE_BUSY || code == SQLITE_LOCKED ? ": cannot be read: " : ": not an error database: ") +
        sqlite3_errmsg(db.get()));
  }
  Statement statement(st);
  if (sqlite3_bind_parameter_count(st) > 0) sqlite3_bind_int(st, 1, after);
  int step;
  while ((step = sqlite3_step(st)) == SQLITE_ROW) row(st);
  if (step != SQLITE_DONE) throw std::runtime_error(path + ": cannot be read: " + sqlite3_errmsg(db.get()));
}

}  // namespace

bool Loaded() {
  return com::IsClassRegistered(LoggingClient::kSettingsProgID);
}

std::string DatabasePath() {
  if (!Loaded()) return {};
  auto settings = com::CreateObject(LoggingClient::kSettingsProgID);
  com::CallByName(settings, "Read", {true, false, false});
  return DatabaseIn(com::CallByName(settings, "LogPath").AsString());
}

std::string DatabaseIn(const std::string& logPath) {
  return dao::NormalisePath(LoggingClient::DatabasePathFor(logPath));
}

std::vector<std::string> FilesOf(const std::string& database) {
  if (database.empty()) return {};
  // The database engine's rollback journal, and the server's copy aside.
  return {database, database + "-journal", database + ".old"};
}

std::int32_t LastID(const std::string& path) {
  if (!std::filesystem::exists(path)) return 0;
  std::int32_t last = 0;
  Query(path, "SELECT MAX(ID) FROM (SELECT ID FROM Errors UNION ALL SELECT ID FROM Messages)", 0,
        [&](sqlite3_stmt* st) { last = sqlite3_column_int(st, 0); });
  return last;
}

std::vector<Record> ReadAfter(const std::string& path, std::int32_t after) {
  std::vector<Record> records;
  if (!std::filesystem::exists(path)) return records;
  Query(path, kRecordsSql, after, [&](sqlite3_stmt* st) {
    Record r{sqlite3_column_int(st, 0), Text(st, 1), Text(st, 2), Text(st, 2)};
    if (sqlite3_column_type(st, 3) != SQLITE_NULL)
      r.Text += " (error " + Text(st, 3) + " in " + Text(st, 4) + "." + Text(st, 5) + ")";
    records.push_back(std::move(r));
  });
  return records;
}

std::int32_t TextLogBlocks(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return 0;
  // A block begins with its banner line ("!!! ERROR !!!", "!!! INFO !!!"),
  // and no value in a block begins a line.
  std::ifstream in(path, std::ios::binary);
  std::int32_t blocks = 0;
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("!")) ++blocks;
  return blocks;
}

std::vector<Block> TextLogBlocksAfter(const std::string& path, std::int32_t after) {
  std::vector<Block> blocks;
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return blocks;
  std::ifstream in(path, std::ios::binary);
  std::int32_t seen = 0;
  // Inside a block's message, the tag that ends it.
  std::string messageEnd;
  bool firstLine = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("!")) {
      messageEnd.clear();
      if (++seen <= after) continue;
      blocks.push_back({{0, line.find("ERROR") != std::string::npos ? "ERROR" : "INFO", ""}, false});
      continue;
    }
    if (seen <= after || blocks.empty()) continue;
    Block& block = blocks.back();
    if (!messageEnd.empty()) {
      // A line the file ends in, unfinished, may be the closing tag begun.
      if (line == messageEnd || (in.eof() && messageEnd.starts_with(line))) {
        messageEnd.clear();
        continue;
      }
      // A value's later lines are indented by a tab.
      block.Held.Text += firstLine ? line : "\n" + line.substr(line.starts_with("\t") ? 1 : 0);
      firstLine = false;
    } else if (line == "<TVLErrorMessage>" || line == "<TVLMessage>") {
      messageEnd = "</" + line.substr(1);
      firstLine = true;
    } else if (line == "IsWarning: True") {
      block.Held.Kind = "WARNING";
    } else if (line == "</TVLExtraDiagnostics>") {
      block.Whole = true;
    }
  }
  for (auto& block : blocks) block.Held.Message = block.Held.Text;
  return blocks;
}

namespace {

// A message as both the database and the text log keep it: valid UTF-8,
// one kind of line break.
std::string Kept(std::string_view message) {
  const std::string valid = modUtils::ValidUtf8(std::string(message));
  std::string kept;
  for (std::size_t i = 0; i < valid.size(); ++i) {
    if (valid[i] == '\r' && i + 1 < valid.size() && valid[i + 1] == '\n') continue;
    kept += valid[i] == '\r' ? '\n' : valid[i];
  }
  return kept;
}

}  // namespace

void SentRecords::Note(const std::string& kind, const std::string& message) {
  m_Open.emplace_back(kind == "ERROR", Kept(message));
}

bool SentRecords::Claim(const Record& record, bool whole) {
  // The database keeps a message as long as its memo field takes: one that
  // long may be the beginning of a longer one sent.
  whole = whole && record.Message.size() < static_cast<std::size_t>(ErrorSchema::kMemoCharacters);
  const bool error = record.Kind == "ERROR";
  const std::string message = Kept(record.Message);
  const auto at = std::find_if(m_Open.begin(), m_Open.end(), [&](const auto& open) {
    return open.first == error && (whole ? open.second == message : open.second.starts_with(message));
  });
  if (at == m_Open.end()) return false;
  m_Open.erase(at);
  return true;
}

bool TextLogCutShort(const std::string& path) {
  // Every block ends with this line.
  static const std::string kEnd = "</TVLExtraDiagnostics>\r\n";
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const auto size = static_cast<std::streamoff>(in.tellg());
  if (size <= 0) return false;
  if (size < static_cast<std::streamoff>(kEnd.size())) return true;
  std::string last(kEnd.size(), '\0');
  in.seekg(size - static_cast<std::streamoff>(kEnd.size()));
  in.read(last.data(), static_cast<std::streamsize>(last.size()));
  return !in || last != kEnd;
}

std::string WhyNotWritable(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path file(path), folder = file.parent_path();
  if (!fs::is_directory(folder, ec)) return "there is no folder " + folder.string();
  const auto status = fs::status(file, ec);
  if (fs::exists(status) && !fs::is_regular_file(status)) return path + " is not a plain file";
  if (access(fs::exists(status) ? path.c_str() : folder.c_str(), W_OK) != 0)
    return path + " may not be written";
  struct statvfs disk {};
  if (statvfs(folder.c_str(), &disk) == 0 && disk.f_bavail == 0) return "the disk is full";
  return {};
}

}  // namespace sandbox::ErrorLog
