// The logging client's proxy, created through the class table like any
// out-of-process class, against the real server program.
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Probe.h"
#include "errorlog/FaultbookProxy.h"
#include "errorlog/RuntimeDirectory.h"
#include "errorlog/ServerLauncher.h"
#include "host/com/ErrorNumberOf.h"
#include "host/com/Object.h"
#include "testsupport/HostState.h"
#include "testsupport/ScratchFolder.h"

namespace {

class ProxyTest : public testsupport::ScratchFolderTest {
 protected:
  void SetUp() override { Faultbook::RegisterTVLDBLogger(m_Socket, FAULTBOOK_PROGRAM); }
  void TearDown() override {
    com::UnregisterClass(Faultbook::kProgID);
    WaitForServerGone();
  }
  void WaitForServerGone() {
    const int fd = open(RuntimeDirectory::ServerLockPath(m_Socket).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    flock(fd, LOCK_EX);
    close(fd);
  }
  static com::Args Record(const std::string& message) {
    return {"PLH3",     message, "0",  "5",  "src", "Mod", "Proc", "2",
            "Mod.Proc", "v1",    "v2", "v3", "v4",  "v5",  "diag"};
  }

  std::string m_Socket = m_Root + "/socket", m_Db = m_Root + "/PLHERRORS.MDB";
  testsupport::ScopedEnv m_Tmp{"TMPDIR", m_Root};
};

TEST_F(ProxyTest, CreatedByClassOrProgIdItCallsTheServerWithTheInterfacesTypes) {
  auto byClass = com::CreateObject("{c943fdc2-bc72-4288-a2ad-de4dcefee3bf}");
  EXPECT_EQ(byClass->TypeName(), "TVLDBLogger");
  com::CallByName(byClass, "initialize", {m_Db, std::int32_t{-1}});  // a Long that fits an Integer
  com::CallByName(byClass, "LogError", Record("by class"));          // Number given as text
  auto byProgId = com::CreateObject("Faultbook.TVLDBLogger");
  com::CallByName(byProgId, "Initialize", {m_Db, std::int16_t{-1}, com::Variant()});
  com::CallByName(byProgId, "LogMessage", {"PLH3", "by ProgID", std::int32_t{1}, "v1", "", "", "", "", ""});
  EXPECT_EQ(Ask(m_Db, "SELECT Message, Number FROM Errors"), "by class,5");
  EXPECT_EQ(Ask(m_Db, "SELECT Message, IsWarning FROM Messages"), "by ProgID,1");

  struct Row {
    const char* name;
    const char* method;
    com::Args args;
    int error;
  } rows[] = {
      {"too few", "LogMessage", {"PLH3", "x"}, com::errWrongArgCount},
      {"too many", "Initialize", {m_Db, std::int16_t{0}, true, true}, com::errWrongArgCount},
      {"size past an Integer", "Initialize", {m_Db, std::int32_t{40000}}, com::errOverflow},
      {"number that is no number", "LogError", Record("x"), com::errTypeMismatch},
      {"no such member", "Flush", {}, com::errNoSuchMember},
  };
  rows[3].args[3] = "five";
  for (auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(com::ErrorNumberOf([&] { com::CallByName(byProgId, r.method, r.args); }), r.error);
  }
  com::CallByName(byProgId, "LogMessage", {"PLH3", "still fine", false, "", "", "", "", "", ""});
  EXPECT_EQ(Ask(m_Db, "SELECT count(*) FROM Messages"), "2");
}

TEST_F(ProxyTest, AServerThatDiedIsStartedAgainAndGivenTheLastValues) {
  auto logger = com::CreateObject(Faultbook::kClassID);
  com::CallByName(logger, "Initialize", {m_Db, std::int16_t{-1}});
  com::CallByName(logger, "LogError", Record("before"));

  const int probe = ServerLauncher::TryConnect(m_Socket);
  ASSERT_GE(probe, 0);
  ucred cred{};
  socklen_t len = sizeof cred;
  ASSERT_EQ(getsockopt(probe, SOL_SOCKET, SO_PEERCRED, &cred, &len), 0);
  close(probe);
  ASSERT_EQ(kill(cred.pid, SIGKILL), 0);
  WaitForServerGone();

  // The frame never reached a server, so it goes to a new one, which first
  // learns where the database is.
  com::CallByName(logger, "LogError", Record("after"));
  EXPECT_EQ(Ask(m_Db, "SELECT group_concat(Message) FROM Errors"), "before,after");
}

TEST_F(ProxyTest, NoServerToBeHadFailsTheCreation) {
  Faultbook::RegisterTVLDBLogger(m_Root + "/elsewhere", m_Root + "/no-such-program");
  EXPECT_EQ(com::ErrorNumberOf([] { com::CreateObject(Faultbook::kProgID); }), com::errCantCreateObject);

  // Unless told otherwise, the program beside the binary, wherever that is.
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  const std::string exe(self, static_cast<std::size_t>(n));
  EXPECT_EQ(Faultbook::ServerProgramPath(), exe.substr(0, exe.rfind('/')) + "/faultbook");
}

}  // namespace
