// The server as its own process, spoken to by a client written from the
// frame layout alone, and by the logging client's proxy from other processes.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <vector>

#include "Probe.h"
#include "errorlog/ErrorSchema.h"
#include "errorlog/FaultbookProxy.h"
#include "errorlog/FaultbookServer.h"
#include "errorlog/RuntimeDirectory.h"
#include "errorlog/TVLDBLogger.h"
#include "host/com/Object.h"
#include "host/dao/DBEngine.h"
#include "host/win/MessageBox.h"
#include "support/LoggingClient.h"
#include "testsupport/HostState.h"
#include "testsupport/RecordingLogger.h"
#include "testsupport/ScratchFolder.h"

extern char** environ;

namespace {

// --- A client from the frame layout alone -------------------------------

std::string U32(std::uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}
std::string Str(const std::string& s) {
  return "\x01" + U32(static_cast<std::uint32_t>(s.size())) + s;
}
std::string Long(std::int32_t v) {
  return "\x02" + U32(static_cast<std::uint32_t>(v));
}
std::string Int(std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  return std::string("\x03") + static_cast<char>(u & 0xFF) + static_cast<char>(u >> 8);
}
std::string Bool(bool b) {
  return std::string("\x04") + (b ? '\x01' : '\x00');
}
const std::string kAbsent(1, '\x00');
std::string Frame(std::uint8_t method, const std::string& args) {
  return U32(static_cast<std::uint32_t>(1 + args.size())) + static_cast<char>(method) + args;
}
std::string InitializeFrame(const std::string& db, std::int16_t kb) {
  return Frame(1, Str(db) + Int(kb) + kAbsent);
}
std::string ErrorFrame(const std::string& message, std::int32_t number = 5) {
  return Frame(2, Str("PLH3") + Str(message) + Str("0") + Long(number) + Str("src") + Str("Mod") +
                      Str("Proc") + Str("3") + Str("Mod.Proc") + Str("v1") + Str("v2") + Str("v3") +
                      Str("v4") + Str("v5") + Str("diag"));
}
std::string MessageFrame(const std::string& message, bool warning = false) {
  return Frame(3, Str("PLH3") + Str(message) + Bool(warning) + Str("v1") + Str("v2") + Str("v3") + Str("v4") +
                      Str("v5") + Str("diag"));
}
const std::string kAnswer("\x01\x00\x00\x00\x00", 5);

int Connect(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  // A server that never answers fails the test instead of hanging it.
  const timeval guard{60, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
  return fd;
}

// Sends a frame and reads what comes back until 5 bytes or the end.
std::string Call(int fd, const std::string& frame) {
  if (send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size()))
    return "<send>";
  std::string got;
  char buf[16];
  while (got.size() < 5) {
    const ssize_t n = recv(fd, buf, 5 - got.size(), 0);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

// Gives a connection's logger the database and logs one message through it;
// whether both calls were answered.
bool LogsOneMessage(int fd, const std::string& db, const std::string& text) {
  return Call(fd, InitializeFrame(db, -1)) == kAnswer && Call(fd, MessageFrame(text)) == kAnswer;
}

// Reads answers until `count` have come or the connection ends; how many
// whole answers came.
int Answers(int fd, int count) {
  const std::size_t want = static_cast<std::size_t>(count) * kAnswer.size();
  std::string got;
  char buf[4096];
  while (got.size() < want) {
    const ssize_t n = recv(fd, buf, std::min(sizeof buf, want - got.size()), 0);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  int whole = 0;
  for (std::size_t at = 0; at + kAnswer.size() <= got.size() && got.compare(at, kAnswer.size(), kAnswer) == 0;
       at += kAnswer.size())
    ++whole;
  return whole;
}

// Whether the server let a connection go without answering: what is read
// ends, or was reset, before any answer.
bool LetGoUnanswered(int fd) {
  char buf[16];
  const ssize_t n = recv(fd, buf, sizeof buf, 0);
  return n == 0 || (n < 0 && errno == ECONNRESET);
}

// Whether a connection is refused: what is sent gets no answer, the
// connection just ends.
bool Refused(int fd, const std::string& frames) {
  send(fd, frames.data(), frames.size(), MSG_NOSIGNAL);
  return LetGoUnanswered(fd);
}

// --- The server's process from outside ---------------------------------

// The number the process's next open file gets: the lowest one not in use.
rlim_t NextFile(pid_t pid) {
  std::set<rlim_t> open;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
    open.insert(std::stoul(entry.path().filename().string()));
  rlim_t next = 0;
  while (open.count(next)) ++next;
  return next;
}

void SetFileLimit(pid_t pid, rlim_t limit) {
  rlimit files{};
  ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, nullptr, &files), 0);
  files.rlim_cur = limit;
  ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, &files, nullptr), 0);
}

// Whether a condition holds within a bounded number of looks, the test
// giving way to other processes between them.
bool Eventually(const std::function<bool()>& holds) {
  for (int look = 0; look < 100000; ++look) {
    if (holds()) return true;
    sched_yield();
  }
  return false;
}

// Whether the process is seen asleep, waiting for something. One that spins
// is always running.
bool SeenAsleep(pid_t pid) {
  return Eventually([&] {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto name = line.rfind(')');
    return name != std::string::npos && name + 2 < line.size() && line[name + 2] == 'S';
  });
}

// Keeps a connection from ever being idle: it sends many calls at once and
// takes none of their answers, so that once the server has answered what
// the system holds for it, the rest wait unserved. True once the server has
// answered the first.
bool KeepsBusy(int fd, const std::string& db) {
  std::string frames;
  for (int i = 0; i < 200; ++i) frames += InitializeFrame(db, -1);
  if (send(fd, frames.data(), frames.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frames.size()))
    return false;
  return Eventually([&] {
    int answered = 0;
    return ioctl(fd, FIONREAD, &answered) == 0 && answered > 0;
  });
}

// Whether the server has read everything sent on a connection so far.
bool TakenIn(int fd) {
  int unread = 0;
  return ioctl(fd, TIOCOUTQ, &unread) == 0 && unread == 0;
}

// --- The fixture: a private folder, the server's temporary folder in it ---

class ServerProcessTest : public testsupport::ScratchFolderTest {
 protected:
  std::string TextLog() const {
    return ReadAll(m_Root + "/plh-" + std::to_string(geteuid()) + "/TVLLogging.log");
  }

  // Starts the program as a child of the test; true once it says it listens.
  bool Start(const std::string& socket, pid_t* pid, const std::vector<std::string>& options = {}) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return false;
    std::vector<std::string> args = {FAULTBOOK_PROGRAM, "--socket", socket};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    *pid = fork();
    if (*pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      execve(argv[0], argv.data(), environ);
      _exit(127);
    }
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    return line == socket;
  }

  static int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // Runs body in a child process; its result is the child's exit code.
  static pid_t Child(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
      int rc = 99;
      try {
        rc = body();
      } catch (...) {
        rc = 98;
      }
      _exit(rc);
    }
    return pid;
  }

  // Returns once no server holds the socket any more.
  void WaitForServerGone(const std::string& socket) {
    const int fd = open(RuntimeDirectory::ServerLockPath(socket).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    flock(fd, LOCK_EX);
    close(fd);
  }

  std::string m_Socket = m_Root + "/socket", m_Db = m_Root + "/PLHERRORS.MDB";
  testsupport::ScopedEnv m_Tmp{"TMPDIR", m_Root};  // the servers' text log lands in here
};

TEST_F(ServerProcessTest, AClientOfTheFrameLayoutStartsAndUsesTheServer) {
  pid_t pid;
  ASSERT_TRUE(Start(m_Socket, &pid));
  struct stat st {};
  ASSERT_EQ(lstat(m_Socket.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 077, 0u);

  pid_t second;
  EXPECT_FALSE(Start(m_Socket, &second)) << "one server per socket";
  EXPECT_EQ(Wait(second), 1);

  const int fd = Connect(m_Socket);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(Call(fd, InitializeFrame(m_Db, -1)), kAnswer);
  EXPECT_EQ(Call(fd, ErrorFrame("it broke", -7)), kAnswer);
  EXPECT_EQ(Call(fd, MessageFrame("a warning", true)), kAnswer);
  close(fd);
  EXPECT_EQ(Wait(pid), 0) << "the server ends when its last client has gone";
  EXPECT_NE(lstat(m_Socket.c_str(), &st), 0);

  EXPECT_EQ(Ask(m_Db, "SELECT ID, Message, Number, Line, ExtraDiagnostics FROM Errors"),
            "1,it broke,-7,3,diag");
  EXPECT_EQ(Ask(m_Db, "SELECT ID, Message, IsWarning FROM Messages"), "2,a warning,1");
  EXPECT_EQ(Ask(m_Db, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(TextLog(), "");
}

TEST_F(ServerProcessTest, AMalformedFrameClosesThatConnectionOnly) {
  pid_t pid;
  ASSERT_TRUE(Start(m_Socket, &pid));
  const int good = Connect(m_Socket);
  ASSERT_EQ(Call(good, InitializeFrame(m_Db, -1)), kAnswer);

  const std::string error = ErrorFrame("never logged");
  struct Row {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"zero length", U32(0)},
      {"length past the largest frame", U32(0xFFFFFFFFu) + "x"},
      {"unknown method", Frame(9, Str("x"))},
      {"unknown type", Frame(3, Str("PLH3") + "\x09")},
      {"wrong count", Frame(3, Str("PLH3") + Str("never logged"))},
      {"wrong type", Frame(2, Str("PLH3") + Str("never logged") + Str("0") + Str("5") + error.substr(40))},
      {"Boolean of 2", Frame(3, Str("PLH3") + Str("never logged") + "\x04\x02")},
      {"string past the frame", Frame(3, Str("PLH3") + "\x01\xFF\x00\x00\x00"
                                                       "abc")},
      {"good frames then a bad one", InitializeFrame(m_Db, -1) + MessageFrame("logged first") + U32(0)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const int bad = Connect(m_Socket);
    ASSERT_GE(bad, 0);
    ASSERT_EQ(send(bad, r.bytes.data(), r.bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(r.bytes.size()));
    std::string got;
    char buf[16];
    ssize_t n;
    while ((n = recv(bad, buf, sizeof buf, 0)) > 0) got.append(buf, static_cast<std::size_t>(n));
    EXPECT_EQ(got, r.name == std::string("good frames then a bad one") ? kAnswer + kAnswer : "")
        << "closed unanswered";
    close(bad);
  }
  EXPECT_EQ(Call(good, MessageFrame("still served")), kAnswer);
  close(good);
  EXPECT_EQ(Wait(pid), 0);
  EXPECT_EQ(Ask(m_Db, "SELECT group_concat(Message) FROM Messages"), "logged first,still served");
  EXPECT_EQ(Ask(m_Db, "SELECT count(*) FROM Errors"), "0");
  EXPECT_EQ(TextLog(), "");
}

// A connection holds no more than the largest legal record needs: every
// text as long as its field keeps (a Long field's as the longest number in
// decimal), in characters of four bytes. A call of that size is served and
// stored whole, one a byte longer is refused unanswered and nothing of it
// is stored.
TEST_F(ServerProcessTest, NoFrameIsTakenPastTheLargestLegalRecord) {
  auto most = [](const char* field) {
    std::string text;
    for (int i = 0; i < ErrorSchema::MostCharacters(ErrorSchema::kErrorsFields, field); ++i)
      text += "\xF0\x9D\x84\x9E";
    return text;
  };
  auto error = [&](const std::string& lastDllError, const std::string& line, const std::string& extra) {
    return Frame(2, Str(most("ProductName")) + Str(most("MessageFull")) + Str(lastDllError) + Long(5) +
                        Str(most("Source")) + Str(most("Module")) + Str(most("Procedure")) + Str(line) +
                        Str(most("PropogationTrail")) + Str(most("MainFileVersion")) +
                        Str(most("File2Version")) + Str(most("File3Version")) + Str(most("File4Version")) +
                        Str(most("File5Version")) + Str(most("ExtraDiagnostics") + extra));
  };
  const std::size_t largest = error(most("LastDLLError"), most("Line"), "").size();
  // The numbers as numbers, so that the record can be stored; the room they
  // leave goes to the last text.
  const std::string number = "-2147483648";
  const std::size_t room = largest - error(number, number, "").size();
  pid_t pid;
  ASSERT_TRUE(Start(m_Socket, &pid));
  struct Row {
    const char* name;
    std::string frame;
    bool served;
  } rows[] = {
      {"the largest frame", error(number, number, std::string(room, 'x')), true},
      {"a byte longer", error(number, number, std::string(room + 1, 'y')), false},
  };
  // The server ends once its last client has gone: one connection stays
  // open between the rows, so that each row finds it there.
  const int keeper = Connect(m_Socket);
  ASSERT_GE(keeper, 0);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const int fd = Connect(m_Socket);
    ASSERT_EQ(Call(fd, InitializeFrame(m_Db, -1)), kAnswer);
    if (r.served) {
      EXPECT_EQ(Call(fd, r.frame), kAnswer);
    } else {
      send(fd, r.frame.data(), r.frame.size(), MSG_NOSIGNAL);
      EXPECT_TRUE(LetGoUnanswered(fd));
    }
    close(fd);
  }
  close(keeper);
  EXPECT_EQ(Wait(pid), 0);
  EXPECT_EQ(Ask(m_Db,
                "SELECT count(*), length(ProductName), length(MessageFull), length(PropogationTrail), "
                "length(ExtraDiagnostics), LastDLLError, Line FROM Errors"),
            "1,150," + std::to_string(ErrorSchema::kMemoCharacters) + "," +
                std::to_string(ErrorSchema::kMemoCharacters) + "," +
                std::to_string(ErrorSchema::kMemoCharacters + room) + "," + number + "," + number);
  EXPECT_EQ(TextLog(), "");
}

// The wire says texts are UTF-8, and the database holds nothing else: a
// record with bytes that are not, or with a NUL, is stored with U+FFFD for
// each bad sequence and without the NUL, and a strict reader reads every
// row of both tables and of the summary.
TEST_F(ServerProcessTest, TextsThatAreNotUtf8AreStoredSoThatAStrictReaderReadsThem) {
  const std::string bad = std::string("caf\xE9 \x80ok\0!", 10);
  const std::string replaced = "caf\xEF\xBF\xBD \xEF\xBF\xBDok!";
  pid_t pid;
  ASSERT_TRUE(Start(m_Socket, &pid));
  const int fd = Connect(m_Socket);
  ASSERT_EQ(Call(fd, InitializeFrame(m_Db, -1)), kAnswer);
  EXPECT_EQ(Call(fd, Frame(2, Str("PLH3") + Str(bad) + Str("0") + Long(5) + Str(bad) + Str("Mod") +
                                  Str("Proc") + Str("3") + Str(bad) + Str(bad) + Str("v2") + Str("v3") +
                                  Str("v4") + Str("v5") + Str(bad))),
            kAnswer);
  EXPECT_EQ(Call(fd, Frame(3, Str(bad) + Str(bad + std::string(300, 'x')) + Bool(true) + Str("v1") +
                                  Str("v2") + Str("v3") + Str("v4") + Str("v5") + Str(bad))),
            kAnswer);
  close(fd);
  EXPECT_EQ(Wait(pid), 0);

  EXPECT_EQ(AskStrictly(m_Db,
                        "SELECT Message, Source, PropogationTrail, MainFileVersion, ExtraDiagnostics "
                        "FROM Errors"),
            replaced + "," + replaced + "," + replaced + "," + replaced + "," + replaced);
  EXPECT_EQ(AskStrictly(m_Db, "SELECT ProductName, MessageFull, ExtraDiagnostics FROM Messages"),
            replaced + "," + replaced + std::string(300, 'x') + "," + replaced);
  EXPECT_EQ(AskStrictly(m_Db, "SELECT count(*) FROM [Ordered Summary (Access XP Required)]"), "2");
  EXPECT_NE(AskStrictly(m_Db, "SELECT * FROM Errors").front(), '<');
  EXPECT_NE(AskStrictly(m_Db, "SELECT * FROM Messages").front(), '<');
  EXPECT_NE(AskStrictly(m_Db, "SELECT * FROM [Ordered Summary (Access XP Required)]").front(), '<');
  EXPECT_EQ(TextLog(), "");
}

// A database path that is a link is written where the link leads: trims
// and the replacement of another version's file change the file there, and
// the link stays a link to it.
TEST_F(ServerProcessTest, ALinkedDatabaseIsWrittenWhereTheLinkLeadsAndStaysALink) {
  std::filesystem::create_directories(m_Root + "/shared");
  std::filesystem::create_directories(m_Root + "/logs");
  const std::string target = m_Root + "/shared/PLHERRORS.MDB";
  const std::string link = m_Root + "/logs/PLHERRORS.MDB";
  pid_t pid;
  ASSERT_TRUE(Start(m_Socket, &pid));
  const int fd = Connect(m_Socket);
  ASSERT_TRUE(LogsOneMessage(fd, target, "made there"));
  std::filesystem::create_symlink(target, link);
  const std::int16_t limitKB = 40;
  ASSERT_EQ(Call(fd, InitializeFrame(link, limitKB)), kAnswer);
  const int records = 80;
  for (int i = 0; i < records; ++i)
    ASSERT_EQ(
        Call(fd, Frame(3, Str("PLH3") + Str("r" + std::to_string(i)) + Bool(false) + Str("v1") + Str("v2") +
                              Str("v3") + Str("v4") + Str("v5") + Str(std::string(1500, 'd')))),
        kAnswer);
  ASSERT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(std::filesystem::read_symlink(link), target);
  EXPECT_LE(std::filesystem::file_size(target), limitKB * 1024u);
  EXPECT_NE(Ask(target, "SELECT min(ID) FROM Messages"), "1") << "the limit did trim";
  EXPECT_EQ(Ask(target, "SELECT max(ID), Message FROM Messages"), std::to_string(records + 1) + ",r79");

  Exec(target, "UPDATE DB_Management SET ErrorDBVersion = '1.0.200'");
  EXPECT_TRUE(LogsOneMessage(fd, link, "after another version"));
  close(fd);
  EXPECT_EQ(Wait(pid), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(Ask(target, "SELECT ID, Message FROM Messages"), "1,after another version");
  EXPECT_EQ(Ask(target + ".old", "SELECT max(ID) FROM Messages"), std::to_string(records + 1));
  for (const auto& folder : {"/shared", "/logs"})
    EXPECT_FALSE(std::filesystem::exists(m_Root + folder + "/TVL_temp.mdb"));
  EXPECT_EQ(TextLog(), "");
}

// On a small disk, with room for the database at its limit and little
// more, the trim makes room before it compacts, and the compaction gives
// the freed pages back without a copy of the file, a few at a time when the
// room is short: the file is within its limit after every answer while
// every record goes into it. The server's own loop runs in a child process
// whose database engine sees a disk of that size. At a tenth over the
// limit, the room left is less than what giving all the freed pages back in
// one step would journal, but more than a record needs.
TEST_F(ServerProcessTest, OnASmallDiskTheDatabaseStaysWithinItsLimitWhileRecordsGoIntoIt) {
  struct Row {
    const char* what;
    std::int16_t limitKB;
    double disk;  // times the limit
  } rows[] = {{"1.1", 512, 1.1}, {"1.3", 128, 1.3}, {"2", 128, 2.0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string("a disk of ") + r.what + " times a limit of " + std::to_string(r.limitKB) +
                 " KB");
    const std::string folder = m_Root + "/disk-" + r.what;
    std::filesystem::create_directories(folder);
    const std::string db = folder + "/PLHERRORS.MDB";
    int ready[2];
    ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
    const pid_t pid = Child([&] {
      TVLDBLogger::DBEngine().SetDiskSpace(static_cast<std::int64_t>(r.disk * r.limitKB * 1024));
      FaultbookServer server(m_Socket);
      if (!server.Listen(nullptr)) return 1;
      if (write(ready[1], "+", 1) != 1) return 2;
      server.Run();
      return 0;
    });
    close(ready[1]);
    char said = 0;
    ASSERT_EQ(read(ready[0], &said, 1), 1);
    close(ready[0]);

    const int fd = Connect(m_Socket);
    ASSERT_TRUE(LogsOneMessage(fd, db, "first"));
    // Records written earlier, up to near the limit: as many as those that
    // follow.
    const int records = r.limitKB / 128 * 40;
    AddEarlierMessages(db, records, 1500);
    ASSERT_EQ(Call(fd, InitializeFrame(db, r.limitKB)), kAnswer);
    std::uintmax_t largest = 0;
    for (int i = 0; i < records; ++i) {
      ASSERT_EQ(Call(fd, MessageFrame("r" + std::to_string(i) + std::string(1500, ' '))), kAnswer);
      largest = std::max(largest, std::filesystem::file_size(db));
    }
    close(fd);
    EXPECT_EQ(Wait(pid), 0);
    EXPECT_LE(largest, r.limitKB * 1024u);
    EXPECT_GT(std::stoi(Ask(db, "SELECT min(ID) FROM Messages")), records / 4) << "the limit did trim";
    const std::string kept = Ask(db, "SELECT count(*), max(ID) - min(ID) + 1, max(ID) FROM Messages");
    EXPECT_EQ(kept.substr(kept.rfind(',')), "," + std::to_string(2 * records + 1));
    EXPECT_EQ(kept.substr(0, kept.find(',')),
              kept.substr(kept.find(',') + 1, kept.rfind(',') - kept.find(',') - 1))
        << "the newest records, without a gap: " << kept;
    EXPECT_EQ(Ask(db, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(TextLog(), "") << "no record, and no failure, went elsewhere";
  }
}

// A database with a damaged page under a sound header is not written: every
// full read of it fails, and so would every compaction. Records go to the
// text log with the reason, and the file is left as it is for its owner.
TEST_F(ServerProcessTest, ADamagedDatabaseIsLeftAsItIsAndRecordsGoToTheTextLog) {
  pid_t pid;
  ASSERT_TRUE(Start(m_Socket, &pid));
  int fd = Connect(m_Socket);
  ASSERT_EQ(Call(fd, InitializeFrame(m_Db, -1)), kAnswer);
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(Call(fd, ErrorFrame("before " + std::to_string(i))), kAnswer);
    ASSERT_EQ(Call(fd, MessageFrame("before " + std::to_string(i))), kAnswer);
  }
  close(fd);
  ASSERT_EQ(Wait(pid), 0);

  // The page of the errors, written over; the pages of the messages, which
  // a new message goes to, stay readable.
  const long page = std::stol(Ask(m_Db, "PRAGMA page_size"));
  const long errors = std::stol(Ask(m_Db, "SELECT rootpage FROM sqlite_master WHERE name = 'Errors'"));
  {
    std::fstream file(m_Db, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp((errors - 1) * page);
    file << std::string(64, '\xEE');
  }
  ASSERT_NE(Ask(m_Db, "PRAGMA quick_check"), "ok");
  const std::string damaged = ReadAll(m_Db);

  ASSERT_TRUE(Start(m_Socket, &pid));
  fd = Connect(m_Socket);
  ASSERT_EQ(Call(fd, InitializeFrame(m_Db, 1)), kAnswer);  // a limit that would trim
  EXPECT_EQ(Call(fd, MessageFrame("after the damage")), kAnswer);
  EXPECT_EQ(Call(fd, ErrorFrame("after the damage too")), kAnswer);
  close(fd);
  EXPECT_EQ(Wait(pid), 0);
  EXPECT_TRUE(ReadAll(m_Db) == damaged) << "the file is left as it was";
  const std::string log = TextLog();
  const std::string reason = "  ErrNumber: 3049\r\n  ErrDesc: The error database " + m_Db + " is damaged (";
  EXPECT_EQ(CountOf(log, reason), 2u);
  EXPECT_EQ(CountOf(log, "<TVLMessage>\r\nafter the damage\r\n"), 1u);
  EXPECT_EQ(CountOf(log, "<TVLErrorMessage>\r\nafter the damage too\r\n"), 1u);
  for (const char* left : {"-journal", ".old"}) EXPECT_FALSE(std::filesystem::exists(m_Db + left));
}

// Connections that stop in the middle of a frame are let go, unanswered,
// once they have sent nothing for a while, so that they cannot keep the
// slots from clients that finish their calls; a client that is only idle
// between calls is kept.
TEST_F(ServerProcessTest, ConnectionsThatStallMidFrameAreLetGo) {
  pid_t pid;
  ASSERT_TRUE(Start(m_Socket, &pid));
  const int idle = Connect(m_Socket);
  ASSERT_TRUE(LogsOneMessage(idle, m_Db, "before"));
  const std::string half = InitializeFrame(m_Db, -1) + MessageFrame("never finished").substr(0, 20);
  std::vector<int> stalled;
  for (std::size_t i = 1; i < FaultbookServer::kMaxClients; ++i) {
    const int fd = Connect(m_Socket);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(send(fd, half.data(), half.size(), MSG_NOSIGNAL), static_cast<ssize_t>(half.size()));
    stalled.push_back(fd);
  }
  EXPECT_EQ(Call(idle, MessageFrame("while they stall")), kAnswer);
  for (int fd : stalled) {
    EXPECT_EQ(Answers(fd, 1), 1) << "the whole call before the stall was served";
    ASSERT_TRUE(LetGoUnanswered(fd));
    close(fd);
  }
  // Their slots are free again.
  std::vector<int> next;
  for (std::size_t i = 1; i < FaultbookServer::kMaxClients; ++i) {
    next.push_back(Connect(m_Socket));
    EXPECT_EQ(Call(next.back(), InitializeFrame(m_Db, -1)), kAnswer) << "client " << i;
  }
  EXPECT_EQ(Call(idle, MessageFrame("after")), kAnswer);
  for (int fd : next) close(fd);
  close(idle);
  EXPECT_EQ(Wait(pid), 0);
  EXPECT_EQ(Ask(m_Db, "SELECT group_concat(Message) FROM Messages"), "before,while they stall,after");
}

// A frame has a deadline of its own. Senders that trickle their frames in,
// a byte at a time but never so far apart as to be taken for stalled, hold
// their slots only until it passes, and a client that found every slot held
// is served soon after. The server is given a short deadline here, so that
// the test waits less; each byte goes once the server has taken the last.
TEST_F(ServerProcessTest, TricklingSendersCannotKeepAClientFromBeingServed) {
  using Clock = std::chrono::steady_clock;
  const std::chrono::milliseconds deadline(600);
  pid_t pid;
  ASSERT_TRUE(Start(m_Socket, &pid, {"--frame-deadline-ms", std::to_string(deadline.count())}));
  // A client that stays, as the logger of another deliverable does, and is
  // never idle, so that it gives its slot to nobody.
  const int staying = Connect(m_Socket);
  ASSERT_TRUE(KeepsBusy(staying, m_Db));
  const std::string frame = MessageFrame(std::string(20000, 't'));
  std::vector<int> trickling;
  for (std::size_t i = 1; i < FaultbookServer::kMaxClients; ++i) {
    trickling.push_back(Connect(m_Socket));
    ASSERT_EQ(send(trickling.back(), frame.data(), 1, MSG_NOSIGNAL), 1);
  }
  const auto start = Clock::now();
  std::size_t sent = 1;
  int attempts = 0;
  bool served = false;
  while (!served && Clock::now() - start < std::chrono::seconds(5)) {
    ASSERT_TRUE(Eventually([&] { return std::all_of(trickling.begin(), trickling.end(), TakenIn); }));
    if (sent + 1 < frame.size()) {
      for (int fd : trickling) send(fd, frame.data() + sent, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      ++sent;
    }
    ++attempts;
    const int fd = Connect(m_Socket);
    served = LogsOneMessage(fd, m_Db, "served");
    close(fd);
  }
  const auto waited = Clock::now() - start;
  EXPECT_TRUE(served);
  EXPECT_GT(attempts, 1) << "every slot was held at first";
  EXPECT_LT(sent + 1, frame.size()) << "the senders were still trickling";
  EXPECT_LT(waited, deadline + std::chrono::seconds(2));
  for (int fd : trickling) {
    EXPECT_TRUE(LetGoUnanswered(fd));
    close(fd);
  }
  close(staying);
  EXPECT_EQ(Wait(pid), 0);
  EXPECT_EQ(Ask(m_Db, "SELECT group_concat(Message) FROM Messages"), "served");
}

TEST_F(ServerProcessTest, OnlyTheServersOwnUserIsServed) {
  struct Row {
    uid_t peer, self;
    bool allowed;
  } rows[] = {{1000, 1000, true}, {0, 1000, false}, {1000, 0, false}, {0, 0, true}};
  for (const auto& r : rows) EXPECT_EQ(RuntimeDirectory::PeerUidAllowed(r.peer, r.self), r.allowed);
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  EXPECT_EQ(RuntimeDirectory::PeerUid(pair[0]), geteuid());
  close(pair[0]);
  close(pair[1]);

  if (geteuid() != 0) GTEST_SKIP() << "another user's process can only be made by root";
  pid_t pid;
  ASSERT_TRUE(Start(m_Socket, &pid));
  // Left open on purpose, so that only the server's own check stands in the way.
  chmod(m_Root.c_str(), 0711);
  chmod(m_Socket.c_str(), 0666);
  const std::string frame = InitializeFrame(m_Db, -1) + MessageFrame("from another user");
  const pid_t other = Child([&] {
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) return 3;
    const int fd = Connect(m_Socket);
    if (fd < 0) return 2;
    // Refused: the frame cannot be sent, or no answer comes back.
    return Call(fd, frame) == kAnswer ? 1 : 0;
  });
  EXPECT_EQ(Wait(other), 0) << "connected, and closed without an answer";
  const int fd = Connect(m_Socket);
  EXPECT_TRUE(LogsOneMessage(fd, m_Db, "from the user"));
  close(fd);
  EXPECT_EQ(Wait(pid), 0);
  EXPECT_EQ(Ask(m_Db, "SELECT group_concat(Message) FROM Messages"), "from the user");
}

// A client that sends call after call and never reads an answer holds up
// nobody: once its answers pile up the server reads no more from it, serves
// the others meanwhile, and goes on with it when it reads, losing nothing.
TEST_F(ServerProcessTest, AClientThatReadsNoAnswersHoldsUpNobody) {
  pid_t pid;
  ASSERT_TRUE(Start(m_Socket, &pid));
  const int flood = Connect(m_Socket);
  ASSERT_GE(flood, 0);
  // More answers than the socket's buffers and the server's queue can hold.
  const int n = 120;
  std::string frames = InitializeFrame(m_Db, -1);
  for (int i = 0; i < n; ++i) frames += MessageFrame("flood " + std::to_string(i));
  ASSERT_EQ(send(flood, frames.data(), frames.size(), MSG_NOSIGNAL | MSG_DONTWAIT),
            static_cast<ssize_t>(frames.size()));
  // The other client comes once the server has stopped for the flood: it
  // answered some of its calls, and waits with the rest unserved, since the
  // system holds no more of its answers. A server that waited for the flood
  // to take them would serve nobody from there.
  EXPECT_TRUE(Eventually([&] {
    int answered = 0;
    return ioctl(flood, FIONREAD, &answered) == 0 && answered > 0;
  }));
  EXPECT_TRUE(SeenAsleep(pid));

  const int good = Connect(m_Socket);
  EXPECT_TRUE(LogsOneMessage(good, m_Db, "well-behaved"));
  close(good);

  EXPECT_EQ(Answers(flood, n + 1), n + 1) << "the flooding client is served to the end, not cut off";
  close(flood);
  EXPECT_EQ(Wait(pid), 0);
  EXPECT_EQ(Ask(m_Db, "SELECT count(*) FROM Messages WHERE Message LIKE 'flood %'"), std::to_string(n));
  EXPECT_NE(Ask(m_Db,
                "SELECT count(*) FROM Messages WHERE ID > (SELECT ID FROM Messages WHERE Message = "
                "'well-behaved')"),
            "0")
      << "the well-behaved record did not wait behind the whole flood";
}

// A client that sends calls faster than they are served, and takes its
// answers, is read no further than it is served: besides what the system
// holds for the connection, the server keeps at most a frame and one read
// past it, however much the client sends.
TEST_F(ServerProcessTest, AClientsInputIsReadNoFurtherThanItIsServed) {
  pid_t pid;
  ASSERT_TRUE(Start(m_Socket, &pid));
  const int fd = Connect(m_Socket);
  ASSERT_EQ(Call(fd, InitializeFrame(m_Db, -1)), kAnswer);
  int systemHolds = 0;
  socklen_t size = sizeof systemHolds;
  ASSERT_EQ(getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &systemHolds, &size), 0);
  // Calls of a kilobyte each, sent from an endless run of them.
  const std::string call = Frame(3, Str("PLH3") + Str("streamed") + Bool(false) + Str("v1") + Str("v2") +
                                        Str("v3") + Str("v4") + Str("v5") + Str(std::string(1000, 'd')));
  // Besides the system's part: the frame being served and, with the rest of
  // the next one, one read past it; and calls served whose answers are on
  // their way, queued (as many again for the system's part of them).
  const std::size_t bound = static_cast<std::size_t>(systemHolds) + FaultbookServer::kReadSize +
                            (2 + 2 * FaultbookServer::kMaxQueuedAnswers) * call.size();
  std::string run;
  while (run.size() < FaultbookServer::kReadSize) run += call;
  const std::size_t offered = 8 * bound;
  const std::size_t served = bound / call.size();
  ASSERT_EQ(fcntl(fd, F_SETFL, O_NONBLOCK), 0);
  std::size_t sent = 0, answerBytes = 0, mostHeld = 0;
  while (answerBytes / kAnswer.size() < served && mostHeld <= bound) {
    if (sent < offered) {
      const std::size_t at = sent % call.size();
      const ssize_t n =
          send(fd, run.data() + at, std::min(run.size() - at, offered - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) sent += static_cast<std::size_t>(n);
    }
    char answers[4096];
    const ssize_t got = recv(fd, answers, sizeof answers, MSG_DONTWAIT);
    if (got > 0) answerBytes += static_cast<std::size_t>(got);
    mostHeld = std::max(mostHeld, sent - answerBytes / kAnswer.size() * call.size());
    if (got <= 0) {
      pollfd p{fd, static_cast<short>(POLLIN | (sent < offered ? POLLOUT : 0)), 0};
      ASSERT_GT(poll(&p, 1, 60000), 0) << "the server went quiet";
    }
  }
  EXPECT_LE(mostHeld, bound) << "sent but not yet answered";
  EXPECT_GT(sent, bound) << "the client sent more than the bound";
  close(fd);
  EXPECT_EQ(Wait(pid), 0);
}

// Past the bound a new client takes the slot of the one idle longest, which
// is let go, so that connections that send nothing cannot hold every slot
// for good; the others stay. With none idle, one more is refused cleanly,
// and served once a slot comes free.
TEST_F(ServerProcessTest, PastTheBoundTheLongestIdleGivesWayOrANewClientIsRefused) {
  pid_t pid;
  ASSERT_TRUE(Start(m_Socket, &pid));
  std::vector<int> held;
  for (std::size_t i = 0; i < FaultbookServer::kMaxClients; ++i) {
    const int fd = Connect(m_Socket);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(Call(fd, InitializeFrame(m_Db, -1)), kAnswer) << "client " << i;
    held.push_back(fd);
  }
  const int extra = Connect(m_Socket);
  EXPECT_TRUE(LogsOneMessage(extra, m_Db, "past the bound"));
  EXPECT_TRUE(LetGoUnanswered(held.front())) << "the longest idle gave way";
  close(held.front());
  held.front() = extra;
  EXPECT_EQ(Call(held[1], MessageFrame("still held")), kAnswer);

  for (int fd : held) ASSERT_TRUE(KeepsBusy(fd, m_Db));
  const int refused = Connect(m_Socket);
  EXPECT_TRUE(Refused(refused, InitializeFrame(m_Db, -1) + MessageFrame("refused")));
  close(refused);

  // Once one has gone, the next is served.
  close(held.back());
  held.pop_back();
  const int next = Connect(m_Socket);
  EXPECT_TRUE(LogsOneMessage(next, m_Db, "after one has gone"));
  close(next);
  for (int fd : held) close(fd);
  EXPECT_EQ(Wait(pid), 0);
  EXPECT_EQ(Ask(m_Db, "SELECT group_concat(Message) FROM Messages"),
            "past the bound,still held,after one has gone");
}

// At its limit of open files the server takes no more clients in and does
// not spin on those waiting: it sleeps, serves the clients it has (with
// files left for their records) and takes the others in once it can.
TEST_F(ServerProcessTest, AtTheLimitOfOpenFilesTheServerWaitsAndServesItsClients) {
  pid_t pid;
  ASSERT_TRUE(Start(m_Socket, &pid));
  const int first = Connect(m_Socket);
  ASSERT_EQ(Call(first, InitializeFrame(m_Db, -1)), kAnswer);
  rlimit files{};
  ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, nullptr, &files), 0);

  // A few files left: more clients would leave none for the records.
  SetFileLimit(pid, NextFile(pid) + 8);
  std::vector<int> others;
  for (int i = 0; i < 12; ++i) others.push_back(Connect(m_Socket));
  EXPECT_EQ(Call(first, MessageFrame("at the limit")), kAnswer);
  EXPECT_TRUE(SeenAsleep(pid)) << "it waits, it does not spin";

  // No file left at all: a client cannot even be taken in to be refused.
  // (Calls that need a file are not made: they would fail in the checks of
  // a sanitized build as well.)
  SetFileLimit(pid, NextFile(pid));
  const int last = Connect(m_Socket);
  EXPECT_EQ(Call(first, InitializeFrame(m_Db, -1)), kAnswer);
  EXPECT_TRUE(SeenAsleep(pid)) << "it waits, it does not spin";

  SetFileLimit(pid, files.rlim_cur);
  close(first);
  EXPECT_TRUE(LogsOneMessage(last, m_Db, "taken in later"));
  close(last);
  for (int fd : others) close(fd);
  EXPECT_EQ(Wait(pid), 0);
  EXPECT_EQ(Ask(m_Db, "SELECT group_concat(Message) FROM Messages"), "at the limit,taken in later");
}

// A record that the server cannot take is not lost: the logging client
// writes it to the text log itself, in the block the server writes, with
// the reason. Here every slot the server has is held by a client busy with
// calls of its own, so that it closes the client unserved, or there is no
// server to be had at all.
TEST_F(ServerProcessTest, ARecordTheServerCannotTakeReachesTheTextLog) {
  testsupport::ScopedMessageBoxes boxes;
  testsupport::ScopedRegistry registry;
  testsupport::LogSettingsValues settings;
  settings.path = m_Root;
  testsupport::ScopedClass settingsClass{LoggingClient::kSettingsProgID, [&] {
                                           return std::make_shared<testsupport::FakeLogSettings>(&settings);
                                         }};
  CachedError error;
  try {
    com::Raise(91, "Parleyhold", "Object variable not set");
  } catch (const com::Error& e) {
    error.SetTo(e, "ModInner", "Proc", 12);
  }
  const std::string disconnected = "  ErrNumber: " + std::to_string(FaultbookProxy::kDisconnected) + "\r\n";
  const std::string noServer = "  ErrNumber: " + std::to_string(com::errCantCreateObject) + "\r\n";

  pid_t pid;
  ASSERT_TRUE(Start(m_Socket, &pid));
  std::vector<int> held;
  for (std::size_t i = 0; i < FaultbookServer::kMaxClients; ++i) {
    held.push_back(Connect(m_Socket));
    ASSERT_TRUE(KeepsBusy(held.back(), m_Db)) << "client " << i;
  }
  Faultbook::RegisterTVLDBLogger(m_Socket, FAULTBOOK_PROGRAM);
  {
    LoggingClient client;
    client.LogError(error);
    client.LogMessage("all slots held", true);
    // The next record that finds a slot goes to the database, as before.
    close(held.back());
    held.pop_back();
    client.LogMessage("a slot came free", true);
  }
  for (int fd : held) close(fd);
  EXPECT_EQ(Wait(pid), 0);

  // No server to be had: the program is missing. The client knows its
  // settings, as the add-in's does once it has started.
  Faultbook::RegisterTVLDBLogger(m_Root + "/other-socket", m_Root + "/no-such-program");
  LoggingClient alone;
  alone.InitLogging();
  alone.LogMessage("no server", false);
  com::UnregisterClass(Faultbook::kProgID);

  EXPECT_EQ(Ask(m_Db, "SELECT group_concat(Message) FROM Messages"), "a slot came free");
  const std::string log = TextLog();
  EXPECT_EQ(
      CountOf(log,
              "!!!!!!!!!!!!!!!!!!!!!!!!! ERROR !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\r\n"
              "ID:  0 \r\nReason for not logging to database:\r\n  ErrLine: 0\r\n" +
                  disconnected + "  ErrDesc: The object invoked has disconnected from its clients.\r\n"),
      1u);
  EXPECT_EQ(CountOf(log,
                    "<TVLErrorMessage>\r\nObject variable not set\r\n</TVLErrorMessage>\r\n"
                    "LastDLLError: 0\r\nNumber:  91 \r\nSource: Parleyhold\r\nModule: ModInner\r\n"
                    "Procedure: Proc\r\nLine: 12\r\n"),
            1u);
  EXPECT_EQ(CountOf(log, disconnected), 2u);
  EXPECT_EQ(CountOf(log, "<TVLMessage>\r\nall slots held\r\n</TVLMessage>\r\nIsWarning: True\r\n"), 1u);
  EXPECT_EQ(CountOf(log, noServer), 1u);
  EXPECT_EQ(CountOf(log, "<TVLMessage>\r\nno server\r\n</TVLMessage>\r\nIsWarning: False\r\n"), 1u);
  EXPECT_EQ(CountOf(log, "a slot came free"), 0u);
}

// The server writes its text log in its own temporary folder, which is not
// the client's here. When a move of the error database finds another file
// in its way, the box names that text log, and the next record lands there.
TEST_F(ServerProcessTest, AMoveThatFindsAnotherFileNamesTheServersTextLog) {
  const std::string serverTmp = m_Root + "/server-tmp";
  std::filesystem::create_directories(serverTmp);
  pid_t pid;
  {
    testsupport::ScopedEnv tmp{"TMPDIR", serverTmp};
    ASSERT_TRUE(Start(m_Socket, &pid));
  }
  const std::string serversLog = serverTmp + "/plh-" + std::to_string(geteuid()) + "/TVLLogging.log";
  testsupport::ScopedMessageBoxes boxes;
  testsupport::ScopedRegistry registry;
  testsupport::LogSettingsValues settings;
  for (const char* folder : {"/old", "/new"}) std::filesystem::create_directories(m_Root + folder);
  settings.path = m_Root + "/old";
  testsupport::ScopedClass settingsClass{LoggingClient::kSettingsProgID, [&] {
                                           return std::make_shared<testsupport::FakeLogSettings>(&settings);
                                         }};
  Faultbook::RegisterTVLDBLogger(m_Socket, FAULTBOOK_PROGRAM);
  {
    LoggingClient client;
    client.LogMessage("into the database", true);
    std::ofstream(m_Root + "/new/PLHERRORS.MDB") << "someone else's";
    client.MoveErrorDatabase(m_Root + "/new/PLHERRORS.MDB");
    settings.path = m_Root + "/new";
    client.InitLogging();
    client.LogMessage("after the move", true);
  }
  com::UnregisterClass(Faultbook::kProgID);
  EXPECT_EQ(Wait(pid), 0);
  const auto& shown = win::MessageBoxes::Instance().Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].prompt.find("so new errors go to the text log " + serversLog + "."), std::string::npos)
      << shown[0].prompt;
  EXPECT_EQ(CountOf(ReadAll(serversLog), "<TVLMessage>\r\nafter the move\r\n"), 1u);
  EXPECT_EQ(Ask(m_Root + "/old/PLHERRORS.MDB", "SELECT Message FROM Messages WHERE ID = 1"),
            "into the database");
  EXPECT_EQ(TextLog(), "") << "the client's own text log";
}

// A file-size limit ends nothing: a record that would take the database
// past it fails as on a full disk and goes to the text log, and the server
// goes on serving.
TEST_F(ServerProcessTest, UnderAFileSizeLimitRecordsGoToTheTextLogAndTheServerGoesOn) {
  pid_t pid;
  ASSERT_TRUE(Start(m_Socket, &pid));
  const int fd = Connect(m_Socket);
  ASSERT_TRUE(LogsOneMessage(fd, m_Db, "first"));
  rlimit size{};
  ASSERT_EQ(prlimit(pid, RLIMIT_FSIZE, nullptr, &size), 0);
  size.rlim_cur = std::filesystem::file_size(m_Db) + 16 * 1024;
  ASSERT_EQ(prlimit(pid, RLIMIT_FSIZE, &size, nullptr), 0);
  const int records = 8;
  for (int i = 0; i < records; ++i)
    ASSERT_EQ(
        Call(fd, Frame(3, Str("PLH3") + Str("r" + std::to_string(i)) + Bool(false) + Str("v1") + Str("v2") +
                              Str("v3") + Str("v4") + Str("v5") + Str(std::string(5000, 'd')))),
        kAnswer)
        << "record " << i;
  close(fd);
  EXPECT_EQ(Wait(pid), 0);
  EXPECT_LE(std::filesystem::file_size(m_Db), size.rlim_cur);
  const std::string log = TextLog();
  const std::string stored = Ask(m_Db, "SELECT group_concat(Message, ' ') FROM Messages");
  EXPECT_GT(CountOf(log, "<TVLMessage>"), 0u) << "some records did not fit";
  for (int i = 0; i < records; ++i) {
    const std::string r = "r" + std::to_string(i);
    EXPECT_EQ(CountOf(" " + stored + " ", " " + r + " ") + CountOf(log, "<TVLMessage>\r\n" + r + "\r\n"), 1u)
        << r;
  }
  EXPECT_EQ(Ask(m_Db, "PRAGMA integrity_check"), "ok");
}

// Logs `count` records through the proxy, errors and messages by turns.
int LogThroughProxy(const std::string& socket, const std::string& db, std::int16_t limitKB,
                    const std::string& tag, int count) {
  Faultbook::RegisterTVLDBLogger(socket, FAULTBOOK_PROGRAM);
  auto logger = com::CreateObject(Faultbook::kClassID);
  com::CallByName(logger, "Initialize", {db, limitKB});
  const std::string diag(1200, 'd');
  for (int i = 0; i < count; ++i) {
    const std::string text = tag + "-" + std::to_string(i);
    if (i % 2)
      com::CallByName(logger, "LogMessage", {"PLH3", text, false, "v1", "v2", "v3", "v4", "v5", diag});
    else
      com::CallByName(
          logger, "LogError",
          {"PLH3", text, "0", 5, "src", "Mod", "Proc", "1", "Mod.Proc", "v1", "v2", "v3", "v4", "v5", diag});
  }
  return 0;
}

TEST_F(ServerProcessTest, TwoClientProcessesShareOneServerAndEveryRecordLandsOnce) {
  const int n = 40;
  const pid_t a = Child([&] { return LogThroughProxy(m_Socket, m_Db, -1, "a", n); });
  const pid_t b = Child([&] { return LogThroughProxy(m_Socket, m_Db, -1, "b", n); });
  EXPECT_EQ(Wait(a), 0);
  EXPECT_EQ(Wait(b), 0);
  WaitForServerGone(m_Socket);
  EXPECT_EQ(Ask(m_Db,
                "SELECT count(DISTINCT Message), count(*) FROM (SELECT Message FROM Errors UNION ALL "
                "SELECT Message FROM Messages)"),
            std::to_string(2 * n) + "," + std::to_string(2 * n));
  EXPECT_EQ(Ask(m_Db, "SELECT NextID FROM DB_Management"), std::to_string(2 * n + 1));
  EXPECT_EQ(Ask(m_Db, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(TextLog(), "");
}

// Servers that make one new database at the same moment each find it whole
// once it is there: whoever comes second writes into the first one's, and
// no record fails for a database half made.
TEST_F(ServerProcessTest, ServersMakingOneNewDatabaseAtOnceAllWriteIntoIt) {
  const int servers = 4;
  std::size_t logged = 0;  // of the text log, in the rounds before
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string db = m_Root + "/new-" + std::to_string(round) + ".mdb";
    int go[2];
    ASSERT_EQ(pipe2(go, O_CLOEXEC), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < servers; ++i)
      children.push_back(Child([&, i] {
        close(go[1]);
        char c;
        if (read(go[0], &c, 1) != 0) return 1;  // all start as the pipe closes
        TVLDBLogger logger;
        logger.Initialize(db, -1);
        logger.LogMessage("PLH3", "server " + std::to_string(i), false, "", "", "", "", "", "");
        return 0;
      }));
    close(go[0]);
    close(go[1]);
    for (const pid_t child : children) EXPECT_EQ(Wait(child), 0);
    const std::string stored = "," + Ask(db, "SELECT group_concat(Message, ',') FROM Messages") + ",";
    const std::string added = TextLog().substr(logged);
    logged += added.size();
    for (int i = 0; i < servers; ++i) {
      const std::string record = "server " + std::to_string(i);
      EXPECT_EQ(CountOf(stored, "," + record + ",") + CountOf(added, "<TVLMessage>\r\n" + record + "\r\n"),
                1u)
          << record;
    }
    // A record that met another writer's hold on the counter went to the
    // text log saying so, as it would in any database; none for any other
    // reason.
    EXPECT_EQ(CountOf(added, "  ErrNumber: "), CountOf(added, "  ErrNumber: 3262\r\n")) << added;
    for (const auto& entry : std::filesystem::directory_iterator(m_Root))
      EXPECT_EQ(entry.path().filename().string().find(".new-"), std::string::npos)
          << entry.path() << " was left beside it";
  }
}

// Reads the whole database over and over, as the standard command-line tool
// would, on one connection, until told to stop: its exit code is 1 when a
// read found it damaged, 2 when no read got through, 0 otherwise.
int ReadWholeUntilStopped(const std::string& db, int stop) {
  int reads = 0;
  sqlite3* conn = nullptr;
  for (pollfd p{stop, POLLIN, 0}; poll(&p, 1, 0) == 0; sched_yield()) {
    if (!conn) {
      struct stat st {};
      if (stat(db.c_str(), &st) != 0 ||
          sqlite3_open_v2(db.c_str(), &conn, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(conn);
        conn = nullptr;
        continue;
      }
    }
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(conn, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(check);
    const std::string said = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0))
                                              : sqlite3_errmsg(conn);
    sqlite3_finalize(check);
    // A writer's lock only puts the read off; anything else but "ok" is damage.
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) continue;
    if (rc != SQLITE_ROW || said != "ok") {
      std::fprintf(stderr, "read %d of the database found it damaged: %s\n", reads + 1, said.c_str());
      sqlite3_close(conn);
      return 1;
    }
    ++reads;
  }
  sqlite3_close(conn);
  return reads > 0 ? 0 : 2;
}

// Two servers on one database file, each with its own client, both trimming
// it to a small limit while an outside reader reads it whole again and
// again: records meet each other's locks and compactions, no read finds the
// file damaged, and each record ends up in exactly one place.
TEST_F(ServerProcessTest, TwoServersOnOneDatabaseLoseNothingWhileTrimming) {
  const int n = 60;
  const std::string other = m_Root + "/other-socket";
  int stop[2];
  ASSERT_EQ(pipe2(stop, O_CLOEXEC), 0);
  const pid_t reader = Child([&] {
    close(stop[1]);
    return ReadWholeUntilStopped(m_Db, stop[0]);
  });
  const pid_t a = Child([&] { return LogThroughProxy(m_Socket, m_Db, 40, "a", n); });
  const pid_t b = Child([&] { return LogThroughProxy(other, m_Db, 40, "b", n); });
  EXPECT_EQ(Wait(a), 0);
  EXPECT_EQ(Wait(b), 0);
  WaitForServerGone(m_Socket);
  WaitForServerGone(other);
  close(stop[1]);
  EXPECT_EQ(Wait(reader), 0) << "1: a read found the database damaged; 2: no read got through";
  close(stop[0]);
  ASSERT_EQ(Ask(m_Db, "PRAGMA integrity_check"), "ok");

  std::map<std::string, int> where;  // message -> places it was found
  std::set<long> ids;
  const std::string rows =
      Ask(m_Db, "SELECT ID, Message FROM Errors UNION ALL SELECT ID, Message FROM Messages ORDER BY 1");
  long lowest = 0;
  std::stringstream rs(rows);
  for (std::string row; std::getline(rs, row, '|');) {
    const auto comma = row.find(',');
    const long id = std::stol(row.substr(0, comma));
    if (!lowest) lowest = id;
    ids.insert(id);
    ++where[row.substr(comma + 1)];
  }
  const std::string log = TextLog();
  const std::regex block(R"(ID: +(-?\d+) \r\n(?:.*\r\n)*?<TVL(?:Error)?Message>\r\n([ab]-\d+)\r\n)");
  int withoutId = 0;
  for (std::sregex_iterator it(log.begin(), log.end(), block), end; it != end; ++it) {
    const long id = std::stol((*it)[1]);
    if (id == 0) ++withoutId;
    EXPECT_TRUE(id == 0 || ids.insert(id).second) << "id " << id << " in two places";
    ++where[(*it)[2]];
  }
  for (const auto& [message, places] : where) EXPECT_EQ(places, 1) << message;
  const long last = std::stol(Ask(m_Db, "SELECT NextID FROM DB_Management")) - 1;
  EXPECT_EQ(last + withoutId, 2 * n) << "every record drew one id, or failed before drawing one";
  for (long id = lowest; id <= last; ++id) EXPECT_TRUE(ids.count(id)) << "id " << id << " is nowhere";
  EXPECT_GT(lowest, 1) << "the limit did trim";
}

}  // namespace
