// Records per second through the socket to the error-log server: each
// iteration is one LogMessage that the server has stored (or trimmed for)
// before it answers. Run by hand:
//
//   build/errorlog/faultbook_bench [--benchmark_filter=...]
//
// The database lies in $TMPDIR (or /tmp), on the disk as in real use.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
    Faultbook::RegisterTVLDBLogger(m_Socket);
    m_Logger = com::CreateObject(Faultbook::kClassID);
    com::CallByName(m_Logger, "Initialize", {m_Db, std::int16_t{-1}});
    if (limitKB > 0) {
      // Fill the file to its limit first, so that every timed record trims.
      while (std::filesystem::exists(m_Db) == false || std::filesystem::file_size(m_Db) < limitKB * 1024u)
        Log();
    }
    com::CallByName(m_Logger, "Initialize", {m_Db, limitKB});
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
  void Log() {
    com::CallByName(
        m_Logger, "LogMessage",
        {"PLH3", "a diagnostic message of ordinary length", false, "3.0.12", "3.0.0.12 (PARLEYVIEW.OCX)",
         "11.0 (OUTLOOK)", " (OLPROD)", " (TVLREDEMPTION.DLL)", m_Extra});
  }

 private:
  std::string m_Root, m_Socket, m_Db;
  std::string m_Extra = std::string(400, 'd');
  com::ObjectPtr m_Logger;
};

void BM_LogMessage(benchmark::State& state) {
  Session session(static_cast<std::int16_t>(state.range(0)));
  for (auto _ : state) session.Log();
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(state.range(0) < 0 ? "no size limit"
                                    : "size limit at work (" + std::to_string(state.range(0)) + " KB)");
}

BENCHMARK(BM_LogMessage)->Arg(-1)->Arg(256)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
