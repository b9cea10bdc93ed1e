// What the error-log server costs its clients, measured through the socket
// and set side by side at the end of one run:
// - one record with the size limit off, against one that finds the file at
//   its limit (256 KB, and the clients' default of 2,048 KB): each iteration
//   is one LogMessage that the server has stored, and trimmed for, before
//   it answers;
// - the trim, per deleted row, of a record that finds the database 250 or
//   2,000 rows over its limit;
// - the next record of a full database of 15,000 rows whose limit is
//   lowered to 2 MB;
// - records a second that one client, and sixteen at once, get stored, each
//   client a connection of its own to the one server;
// - the disk syncs (fsync and fdatasync) that one record costs, counted in
//   this process around the logger the server runs, with the limit off;
// - records a second, and disk syncs a record, at a limit of 256 KB on a
//   disk of 1.3 and 2 times the limit and of 1,024 KB on one of 1.1 times
//   it, counted the same way, and the share of answers after which the
//   file was over its limit; also for a file of the earlier layout, made
//   before pages could be given back in place.
// Run by hand:
//
//   build/errorlog/faultbook_bench [--benchmark_filter=...]
//
// The database lies in $TMPDIR (or /tmp), on the disk as in real use.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "errorlog/FaultbookProxy.h"
#include "errorlog/RuntimeDirectory.h"
#include "errorlog/TVLDBLogger.h"
#include "host/com/Object.h"
#include "host/dao/DBEngine.h"

// Every disk sync this process asks for, the database library's included:
// these definitions come first, and hand each call on to the system's.
std::atomic<long> g_Syncs{0};

namespace {
template <typename F>
F SystemCall(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
}  // namespace

extern "C" int fsync(int fd) {
  static const auto real = SystemCall<int (*)(int)>("fsync");
  ++g_Syncs;
  return real(fd);
}

extern "C" int fdatasync(int fd) {
  static const auto real = SystemCall<int (*)(int)>("fdatasync");
  ++g_Syncs;
  return real(fd);
}

namespace {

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

void Exec(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  const bool done = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  const std::string why = sqlite3_errmsg(db);
  sqlite3_close(db);
  if (!done) throw std::runtime_error(path + ": " + why);
}

double Rows(const std::string& path) {
  return Query(path, "SELECT (SELECT count(*) FROM Errors) + (SELECT count(*) FROM Messages)");
}

// One client of a server of its own, on a database in a scratch folder.
class Session {
 public:
  Session() {
    std::string pattern = (std::filesystem::temp_directory_path() / "faultbook-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
    m_Root = pattern;
    m_Socket = m_Root + "/socket";
    m_Db = m_Root + "/PLHERRORS.MDB";
    Faultbook::RegisterTVLDBLogger(m_Socket, FAULTBOOK_PROGRAM);
    m_Logger = com::CreateObject(Faultbook::kClassID);
    Initialize(-1);
    Log();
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
  void Log() { Log(m_Logger); }
  void Log(const com::ObjectPtr& logger) {
    com::CallByName(
        logger, "LogMessage",
        {"PLH3", "a diagnostic message of ordinary length", false, "3.0.12", "3.0.0.12 (PARLEYVIEW.OCX)",
         "11.0 (OUTLOOK)", " (OLPROD)", " (TVLREDEMPTION.DLL)", m_Extra});
  }
  // Another client of the same server: a connection, and a logger, of its own.
  com::ObjectPtr Client() {
    auto logger = com::CreateObject(Faultbook::kClassID);
    com::CallByName(logger, "Initialize", {m_Db, std::int16_t{-1}});
    return logger;
  }
  // Adds `count` copies of the newest record, with ids of their own, as if
  // the server had stored them one after another.
  void Grow(int count) {
    const auto next = static_cast<long long>(Query(m_Db, "SELECT NextID FROM DB_Management"));
    const std::string last = std::to_string(next + count - 1);
    const char columns[] =
        "Date, ProductName, Message, MessageFull, IsWarning, MainFileVersion, File2Version, File3Version, "
        "File4Version, File5Version, CurrentUser, ComputerName, ExtraDiagnostics";
    Exec(
        m_Db,
        "WITH RECURSIVE n(i) AS (SELECT " + std::to_string(next) +
            " UNION ALL SELECT i + 1 FROM n WHERE i < " + last + ") INSERT INTO Messages (ID, " + columns +
            ") SELECT n.i, " + columns +
            " FROM n, (SELECT * FROM Messages ORDER BY ID DESC LIMIT 1); UPDATE DB_Management SET NextID = " +
            std::to_string(next + count));
  }
  // Grows the file until it holds at least `kb` kilobytes.
  void GrowTo(std::int32_t kb) {
    while (std::filesystem::file_size(m_Db) < static_cast<std::uintmax_t>(kb) * 1024u) Grow(50);
  }
  // The size, in whole kilobytes, of the file compacted.
  std::int16_t CompactedKB() {
    const std::string compacted = m_Root + "/compacted.mdb";
    std::filesystem::remove(compacted);
    Exec(m_Db, "VACUUM INTO '" + compacted + "'");
    const auto kb = static_cast<std::int16_t>(std::ceil(std::filesystem::file_size(compacted) / 1024.0));
    std::filesystem::remove(compacted);
    return kb;
  }
  const std::string& Db() const { return m_Db; }
  const std::string& Root() const { return m_Root; }

 private:
  std::string m_Root, m_Socket, m_Db;
  std::string m_Extra = std::string(400, 'd');
  com::ObjectPtr m_Logger;
};

void BM_LogMessage(benchmark::State& state) {
  const auto limitKB = static_cast<std::int16_t>(state.range(0));
  Session session;
  // Full to its limit first, so that every timed record finds it there.
  if (limitKB > 0) session.GrowTo(limitKB);
  session.Initialize(limitKB);
  for (auto _ : state) session.Log();
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(limitKB < 0 ? "no size limit" : "at the size limit of " + std::to_string(limitKB) + " KB");
}

BENCHMARK(BM_LogMessage)
    ->Arg(-1)
    ->Arg(256)
    ->Arg(2048)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

// One record that finds the database far over its limit: the time its
// client waits while the server trims, and that time per deleted row.
void Trim(benchmark::State& state, Session& session, std::int16_t limitKB) {
  const std::string full = session.Root() + "/full.mdb";
  std::filesystem::copy_file(session.Db(), full);
  const double before = Rows(full);
  double deleted = 0, seconds = 0;
  for (auto _ : state) {
    std::filesystem::copy_file(full, session.Db(), std::filesystem::copy_options::overwrite_existing);
    session.Initialize(limitKB);
    const auto start = std::chrono::steady_clock::now();
    session.Log();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    seconds += took.count();
    deleted += before + 1 - Rows(session.Db());
    session.Initialize(-1);
  }
  state.counters["rows_deleted"] = benchmark::Counter(deleted, benchmark::Counter::kAvgIterations);
  state.counters["ms_per_row"] = deleted > 0 ? 1000 * seconds / deleted : 0;
  state.SetLabel("limit " + std::to_string(limitKB) + " KB");
}

// range(0) rows over a limit that 400 rows fill.
void BM_Trim(benchmark::State& state) {
  Session session;
  session.Grow(399);
  const std::int16_t limitKB = session.CompactedKB();
  session.Grow(static_cast<int>(state.range(0)));
  Trim(state, session, limitKB);
}

BENCHMARK(BM_Trim)->Arg(250)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// range(0) rows, written with no limit, which is then lowered to 2 MB.
void BM_TrimFullDatabase(benchmark::State& state) {
  Session session;
  session.Grow(static_cast<int>(state.range(0)) - 1);
  Trim(state, session, 2048);
}

BENCHMARK(BM_TrimFullDatabase)->Arg(15000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// range(0) clients at once, each a connection of its own, each logging
// kRecordsPerClient records an iteration and waiting for each to be stored,
// as the add-in's calls wait; the limit is off.
constexpr int kRecordsPerClient = 10;

void BM_Records(benchmark::State& state) {
  const auto clients = static_cast<int>(state.range(0));
  Session session;
  std::vector<com::ObjectPtr> loggers;
  for (int i = 0; i < clients; ++i) loggers.push_back(session.Client());
  for (auto _ : state) {
    std::vector<std::thread> threads;
    for (const auto& logger : loggers)
      threads.emplace_back([&session, logger] {
        for (int r = 0; r < kRecordsPerClient; ++r) session.Log(logger);
      });
    for (auto& t : threads) t.join();
  }
  state.SetItemsProcessed(state.iterations() * clients * kRecordsPerClient);
  state.SetLabel(std::to_string(clients) + (clients == 1 ? " client" : " clients at once"));
}

BENCHMARK(BM_Records)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// The server's logger in this process, where the disk syncs are counted, on
// a database in a scratch folder of its own.
class LoggerHere {
 public:
  explicit LoggerHere(std::int16_t limitKB) {
    std::string pattern = (std::filesystem::temp_directory_path() / "faultbook-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
    m_Root = pattern;
    m_Logger.Initialize(Db(), limitKB);
    Log();  // the database is made
  }
  ~LoggerHere() { std::filesystem::remove_all(m_Root); }
  std::string Db() const { return m_Root + "/PLHERRORS.MDB"; }
  void Initialize(std::int16_t limitKB) { m_Logger.Initialize(Db(), limitKB); }
  void Log() {
    m_Logger.LogMessage("PLH3", "a diagnostic message of ordinary length", false, "3.0.12",
                        "3.0.0.12 (PARLEYVIEW.OCX)", "11.0 (OUTLOOK)", " (OLPROD)", " (TVLREDEMPTION.DLL)",
                        m_Extra);
  }
  // Records as many as the state asks for, and the disk syncs of each;
  // with a limit, also the share of answers after which the file was over
  // it.
  void Measure(benchmark::State& state, std::int16_t limitKB = -1) {
    const long before = g_Syncs;
    long over = 0;
    for (auto _ : state) {
      Log();
      if (limitKB > 0 && std::filesystem::file_size(Db()) > static_cast<std::uintmax_t>(limitKB) * 1024u)
        ++over;
    }
    state.counters["syncs_per_record"] =
        benchmark::Counter(static_cast<double>(g_Syncs - before), benchmark::Counter::kAvgIterations);
    if (limitKB > 0)
      state.counters["answers_over_limit"] =
          benchmark::Counter(static_cast<double>(over), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations());
  }

 private:
  std::string m_Root;
  std::string m_Extra = std::string(400, 'd');
  TVLDBLogger m_Logger;
};

// The disk syncs of one record, with the limit off.
void BM_SyncsPerRecord(benchmark::State& state) {
  LoggerHere logger(-1);
  logger.Measure(state);
}

BENCHMARK(BM_SyncsPerRecord)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();

// Records that find the database at its limit of range(2) KB on a disk
// that holds only range(0) tenths of that limit, as the engine sees it:
// records a second, and the disk syncs of each, trims included. With
// range(1) 1, the file is of the earlier layout, made before pages could be
// given back in place. A tenth over a limit of 256 KB is less room than a
// record's own journal takes once the file is at its limit, so a tenth
// over is measured at 1,024 KB.
void BM_NearlyFullDisk(benchmark::State& state) {
  const auto limitKB = static_cast<std::int16_t>(state.range(2));
  const bool earlier = state.range(1) != 0;
  LoggerHere logger(-1);
  if (earlier) Exec(logger.Db(), "PRAGMA auto_vacuum = NONE; VACUUM");
  logger.Initialize(limitKB);
  TVLDBLogger::DBEngine().SetDiskSpace(static_cast<std::int64_t>(state.range(0)) * limitKB * 1024 / 10);
  // Up to the limit and past its first trim, so that every timed record
  // finds it there.
  for (int i = 0; i < 5000 && Query(logger.Db(), "SELECT min(ID) FROM Messages") <= 1; ++i) logger.Log();
  logger.Measure(state, limitKB);
  state.SetLabel("a disk of " + std::to_string(state.range(0) / 10.0).substr(0, 3) + " times a limit of " +
                 std::to_string(limitKB) + " KB" + (earlier ? ", a file of the earlier layout" : ""));
  TVLDBLogger::DBEngine().SetDiskSpace(0);
}

BENCHMARK(BM_NearlyFullDisk)
    ->Args({11, 0, 1024})
    ->Args({13, 0, 256})
    ->Args({20, 0, 256})
    ->Args({11, 1, 1024})
    ->Args({13, 1, 256})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

// Keeps every run for the table at the end, as well as showing it.
class Collector : public benchmark::ConsoleReporter {
 public:
  Collector() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) m_Runs[run.benchmark_name()] = run;
    ConsoleReporter::ReportRuns(runs);
  }
  const Run* Find(const std::string& name) const {
    const auto it = m_Runs.find(name);
    return it == m_Runs.end() || it->second.error_occurred ? nullptr : &it->second;
  }

 private:
  std::map<std::string, Run> m_Runs;
};

double Counter(const benchmark::BenchmarkReporter::Run& run, const char* name) {
  const auto it = run.counters.find(name);
  return it == run.counters.end() ? 0 : it->second.value;
}

void Row(const char* what, const char* unit, double measured, double against, const char* goal) {
  std::printf("%-58s %10.3f %s / %10.3f %s = %6.2fx   %s\n", what, measured, unit, against, unit,
              against > 0 ? measured / against : 0, goal);
}

void PrintSideBySide(const Collector& runs) {
  std::printf("\nSide by side\n");
  const auto* off = runs.Find("BM_LogMessage/-1/min_time:2.000/real_time");
  for (const char* limit : {"256", "2048"}) {
    const auto* at = runs.Find(std::string("BM_LogMessage/") + limit + "/min_time:2.000/real_time");
    if (!off || !at) continue;
    const std::string what = std::string("one record at the limit of ") + limit + " KB / with the limit off";
    Row(what.c_str(), "ms", at->GetAdjustedRealTime(), off->GetAdjustedRealTime(), "goal: at most 2x");
  }
  const auto* small = runs.Find("BM_Trim/250/iterations:3/manual_time");
  const auto* large = runs.Find("BM_Trim/2000/iterations:3/manual_time");
  if (small && large)
    Row("trim per deleted row, 2,000 rows over / 250 rows over", "ms", Counter(*large, "ms_per_row"),
        Counter(*small, "ms_per_row"), "goal: at most 1.3x");
  const auto* full = runs.Find("BM_TrimFullDatabase/15000/iterations:1/manual_time");
  if (full && small)
    Row("trim per deleted row, 15,000 rows lowered to 2 MB / 250 rows", "ms", Counter(*full, "ms_per_row"),
        Counter(*small, "ms_per_row"), "");
  if (full)
    std::printf("%-58s %10.3f s, %.0f rows deleted\n", "next record of 15,000 rows lowered to 2 MB",
                full->GetAdjustedRealTime() / 1000, Counter(*full, "rows_deleted"));
  for (const char* clients : {"1", "16"}) {
    const auto* run = runs.Find(std::string("BM_Records/") + clients + "/min_time:3.000/real_time");
    if (run)
      std::printf("%-58s %10.1f records/s\n",
                  (std::string("records stored, clients at once: ") + clients).c_str(),
                  Counter(*run, "items_per_second"));
  }
  if (const auto* syncs = runs.Find("BM_SyncsPerRecord/iterations:200/real_time"))
    std::printf("%-58s %10.2f\n", "disk syncs per record", Counter(*syncs, "syncs_per_record"));
  for (const char* args : {"11/0/1024", "13/0/256", "20/0/256", "11/1/1024", "13/1/256"}) {
    const auto* run = runs.Find(std::string("BM_NearlyFullDisk/") + args + "/min_time:2.000/real_time");
    if (!run) continue;
    const std::string what = std::string("at ") + (args + 5) + " KB, on a disk of " + args[0] + "." +
                             args[1] + " times it" + (args[3] == '1' ? ", earlier layout" : "");
    std::printf("%-58s %10.1f records/s, %.2f disk syncs per record, %.1f %% of answers over it\n",
                what.c_str(), Counter(*run, "items_per_second"), Counter(*run, "syncs_per_record"),
                100 * Counter(*run, "answers_over_limit"));
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  PrintSideBySide(collector);
  benchmark::Shutdown();
  return 0;
}
