// The logging client's proxy, created through the class table like any
// out-of-process class, against the real server program.
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>
#include <vector>

#include "Probe.h"
#include "errorlog/FaultbookProxy.h"
#include "errorlog/RuntimeDirectory.h"
#include "errorlog/ServerLauncher.h"
#include "errorlog/Wire.h"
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

// A server of the frame layout that lets connections go unread once a
// frame of theirs has come, as the real one lets an idle client go when a
// new one needs its slot: the first connection after answering its first
// frame, the next `letGo` at their first. It answers every frame of the one
// after them, and keeps their methods.
class EvictingServer {
 public:
  EvictingServer(const std::string& path, int letGo) : m_LetGo(letGo) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    m_Listen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (bind(m_Listen, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(m_Listen, 8) != 0)
      ADD_FAILURE() << "cannot listen on " << path;
    m_Thread = std::thread([this] { Serve(); });
  }
  ~EvictingServer() {
    Stop();
    close(m_Listen);
  }
  // The methods of the frames answered on the connection that was kept,
  // once its client has gone; no more connections are taken.
  std::vector<int> Served() {
    Stop();
    return m_Served;
  }

 private:
  // Reads one whole frame; its method, or 0 at the end of the connection.
  static int ReadFrame(int fd) {
    std::string in;
    char buf[4096];
    while (in.size() < 4 || in.size() < 4 + Wire::FrameLength(in)) {
      const ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return 0;
      in.append(buf, static_cast<std::size_t>(n));
    }
    return static_cast<unsigned char>(in[4]);
  }
  void LetGoOnceAFrameHasCome(int fd) {
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, 10000);
    close(fd);  // unread: the client's next read is reset
  }
  void Stop() {
    shutdown(m_Listen, SHUT_RDWR);  // an accept that waits ends
    if (m_Thread.joinable()) m_Thread.join();
  }
  void Serve() {
    for (int connection = 0; connection <= m_LetGo + 1; ++connection) {
      const int fd = accept(m_Listen, nullptr, nullptr);
      if (fd < 0) return;
      if (connection == 0) {
        if (ReadFrame(fd) == 0) return;
        send(fd, Wire::EncodeAnswer().data(), Wire::kAnswerSize, MSG_NOSIGNAL);
        LetGoOnceAFrameHasCome(fd);
      } else if (connection <= m_LetGo) {
        LetGoOnceAFrameHasCome(fd);
      } else {
        for (int method; (method = ReadFrame(fd)) != 0;) {
          m_Served.push_back(method);
          send(fd, Wire::EncodeAnswer().data(), Wire::kAnswerSize, MSG_NOSIGNAL);
        }
        close(fd);
      }
    }
  }

  int m_LetGo;
  int m_Listen = -1;
  std::vector<int> m_Served;
  std::thread m_Thread;
};

// A connection that the server lets go unread, to make room for others,
// loses nothing: the frame goes again on a new connection, which is first
// given the last Initialize values. Under a burst of connections the new one
// may be let go as well; the frame is sent a third time, after a short
// wait, and then no more.
TEST_F(ProxyTest, AFrameLetGoUnreadIsSentAgainOnANewConnection) {
  struct Row {
    int letGo;  // new connections let go after the first
    bool logged;
  } rows[] = {{0, true}, {1, true}, {2, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.letGo);
    const std::string socket = m_Root + "/evicting-" + std::to_string(r.letGo);
    Faultbook::RegisterTVLDBLogger(socket, m_Root + "/no-such-program");
    EvictingServer server(socket, r.letGo);
    auto logger = com::CreateObject(Faultbook::kProgID);
    com::CallByName(logger, "Initialize", {m_Db, std::int16_t{-1}});
    const int error = com::ErrorNumberOf([&] {
      com::CallByName(logger, "LogMessage", {"PLH3", "kept", false, "", "", "", "", "", ""});
    });
    EXPECT_EQ(error, r.logged ? 0 : FaultbookProxy::kDisconnected);
    logger.reset();
    const std::vector<int> served =
        r.logged ? std::vector<int>{Wire::Initialize, Wire::LogMessage} : std::vector<int>{};
    EXPECT_EQ(server.Served(), served);
  }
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
