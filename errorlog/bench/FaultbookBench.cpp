// Records per second through the socket to the error-log server: each
// iteration is one LogMessage that the server has stored (or trimmed for)
// before it answers. Run by hand:
//
//   build/errorlog/faultbook_bench [--benchmark_filter=...]
//
// The database lies in $TMPDIR (or /tmp), on the disk as in real use.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "errorlog/FaultbookProxy.h"
#include "errorlog/RuntimeDirectory.h"
#include "host/com/Object.h"

namespace {

class Session {
 public:
  explicit Session(std::int16_t limitKB) {
    std::string pattern = (std::filesystem::temp_directory_path() / "faultbook-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
    m_Root = pattern;
    m_Socket = m_Root + "/socket";
    m_Db = m_Root + "/PLHERRORS.MDB";
    Faultbook::RegisterTVLDBLogger(m_Socket, FAULTBOOK_PROGRAM);
    m_Logger = com::CreateObject(Faultbook::kClassID);
    Initialize(-1);
    if (limitKB > 0) {
      // Fill the file to its limit first, so that every timed record trims.
      while (std::filesystem::exists(m_Db) == false || std::filesystem::file_size(m_Db) < limitKB * 1024u)
        Log();
    }
    Initialize(limitKB);
  }
  ~Session() {
    m_Logger.reset();
    const int fd = open(RuntimeDirectory::ServerLockPath(m_Socket).c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
      flock(fd, LOCK_EX);
      close(fd);
    }
    std::filesystem::remove_all(m_Root);
  }
  void Initialize(std::int16_t limitKB) { com::CallByName(m_Logger, "Initialize", {m_Db, limitKB}); }
  void Log() {
    com::CallByName(
        m_Logger, "LogMessage",
        {"PLH3", "a diagnostic message of ordinary length", false, "3.0.12", "3.0.0.12 (PARLEYVIEW.OCX)",
         "11.0 (OUTLOOK)", " (OLPROD)", " (TVLREDEMPTION.DLL)", m_Extra});
  }
  const std::string& Db() const { return m_Db; }
  const std::string& Root() const { return m_Root; }

 private:
  std::string m_Root, m_Socket, m_Db;
  std::string m_Extra = std::string(400, 'd');
  com::ObjectPtr m_Logger;
};

// Runs one statement on a database file through SQLite itself; the first
// column of the first row, as a number.
double Query(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  double result = 0;
  if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      result = sqlite3_column_double(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return result;
}

double Rows(const std::string& path) {
  return Query(path, "SELECT (SELECT count(*) FROM Errors) + (SELECT count(*) FROM Messages)");
}

void BM_LogMessage(benchmark::State& state) {
  Session session(static_cast<std::int16_t>(state.range(0)));
  for (auto _ : state) session.Log();
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(state.range(0) < 0 ? "no size limit"
                                    : "size limit at work (" + std::to_string(state.range(0)) + " KB)");
}

BENCHMARK(BM_LogMessage)->Arg(-1)->Arg(256)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// One record that finds the database `range(0)` rows over its limit: the
// time its client waits while the server trims.
void BM_Trim(benchmark::State& state) {
  const int over = static_cast<int>(state.range(0));
  const int kept = 400;
  Session session(-1);
  for (int i = 0; i < kept; ++i) session.Log();
  // The limit: what the newest rows take once compacted.
  const std::string compacted = session.Root() + "/kept.mdb";
  Query(session.Db(), "VACUUM INTO '" + compacted + "'");
  const auto limitKB = static_cast<std::int16_t>(std::ceil(std::filesystem::file_size(compacted) / 1024.0));
  for (int i = 0; i < over; ++i) session.Log();
  const std::string full = session.Root() + "/full.mdb";
  std::filesystem::copy_file(session.Db(), full);
  const double before = Rows(full);

  double deleted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(full, session.Db(), std::filesystem::copy_options::overwrite_existing);
    session.Initialize(limitKB);
    state.ResumeTiming();
    session.Log();
    state.PauseTiming();
    deleted += before + 1 - Rows(session.Db());
    session.Initialize(-1);
    state.ResumeTiming();
  }
  state.counters["rows_deleted"] = benchmark::Counter(deleted, benchmark::Counter::kAvgIterations);
  state.SetLabel("limit " + std::to_string(limitKB) + " KB");
}

BENCHMARK(BM_Trim)->Arg(1600)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
