#include "errorlog/FaultbookServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "errorlog/RuntimeDirectory.h"
#include "errorlog/TVLDBLogger.h"
#include "host/com/Error.h"
#include "support/TextLog.h"

namespace {

// Descriptors kept back from clients: standard streams, the socket and its
// locks, and what one record and one compaction open.
constexpr rlim_t kSpareDescriptors = 32;
// What the system may hold of a client's answers before they reach it.
constexpr int kAnswerBufferBytes = 4096;
// How long the socket is left alone when no descriptor was left for a client.
constexpr auto kAcceptPause = std::chrono::seconds(1);

}  // namespace

struct FaultbookServer::Client {
  int fd = -1;
  // Read and not yet served: at most one frame and what came after it in the
  // same read, since nothing more is read while a whole frame waits.
  std::string in;
  // Answers that the client has not taken yet.
  std::string out;
  // Since when the server has been reading the rest of a frame and nothing
  // came; empty while it has no part of a frame, or is not reading.
  std::optional<std::chrono::steady_clock::time_point> waitingSince;
  // Since when the server has had part of the frame it reads now.
  std::optional<std::chrono::steady_clock::time_point> frameSince;
  // When it last sent something (or came, before that).
  std::chrono::steady_clock::time_point heardFrom = std::chrono::steady_clock::now();
  TVLDBLogger logger;
  ~Client() {
    if (fd >= 0) close(fd);
  }

  // A whole frame waits, or a length that no frame may have (which ends the
  // connection when it is served).
  bool HasFrame() const {
    if (in.size() < 4) return false;
    const std::uint32_t len = Wire::FrameLength(in);
    return len == 0 || len > Wire::kMaxFrame || in.size() >= 4 + std::size_t{len};
  }
  bool AnswersFull() const { return out.size() >= kMaxQueuedAnswers * Wire::kAnswerSize; }
  bool CanServe() const { return HasFrame() && !AnswersFull(); }
  bool WantsRead() const { return !HasFrame() && !AnswersFull(); }
  bool MidFrame() const { return !in.empty() && WantsRead(); }
  // Nothing of it waits to be read, served or sent.
  bool Idle() const { return in.empty() && out.empty(); }
};

using namespace RuntimeDirectory;

FaultbookServer::FaultbookServer(std::string socketPath, std::chrono::milliseconds frameDeadline)
    : m_SocketPath(std::move(socketPath)), m_FrameDeadline(frameDeadline) {}

FaultbookServer::~FaultbookServer() {
  m_Clients.clear();
  if (m_ListenFd >= 0) {
    struct stat st {};
    if (lstat(m_SocketPath.c_str(), &st) == 0 && st.st_dev == m_Dev && st.st_ino == m_Ino)
      unlink(m_SocketPath.c_str());
    close(m_ListenFd);
  }
  if (m_LockFd >= 0) close(m_LockFd);
}

bool FaultbookServer::Listen(std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why) *why = m_SocketPath + ": " + reason;
    return false;
  };
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (m_SocketPath.empty() || m_SocketPath.size() >= sizeof addr.sun_path)
    return fail("not a usable socket path");
  std::memcpy(addr.sun_path, m_SocketPath.c_str(), m_SocketPath.size() + 1);

  m_LockFd = open(ServerLockPath(m_SocketPath).c_str(), O_CREAT | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (m_LockFd < 0) return fail(std::strerror(errno));
  if (flock(m_LockFd, LOCK_EX | LOCK_NB) != 0) return fail("another server is running");

  // Holding the lock, a socket left behind by a server that died is ours to
  // remove; anything else at that path is not.
  struct stat st {};
  if (lstat(m_SocketPath.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) return fail("something else is in the socket's place");
    unlink(m_SocketPath.c_str());
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(std::strerror(errno));
  const mode_t old = umask(0177);
  const int rc = bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  umask(old);
  if (rc != 0 || listen(fd, SOMAXCONN) != 0 || lstat(m_SocketPath.c_str(), &st) != 0) {
    const std::string reason = std::strerror(errno);
    close(fd);
    return fail(reason);
  }
  m_ListenFd = fd;
  m_Dev = st.st_dev;
  m_Ino = st.st_ino;
  NameTextLog();
  return true;
}

void FaultbookServer::NameTextLog() const {
  const std::string note = TextLogNotePath(m_SocketPath);
  const int fd = open(note.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::string textLog = TextLog::Path();
  // A note cut short would name a wrong file; no note is better.
  if (write(fd, textLog.data(), textLog.size()) != static_cast<ssize_t>(textLog.size())) unlink(note.c_str());
  close(fd);
}

std::size_t FaultbookServer::ClientLimit() const {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return kMaxClients;
  if (files.rlim_cur <= kSpareDescriptors) return 0;
  return std::min<std::size_t>(kMaxClients, files.rlim_cur - kSpareDescriptors);
}

void FaultbookServer::AcceptAll() {
  for (;;) {
    const int fd = accept4(m_ListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      // No descriptor (or no memory) for one more: the socket stays readable,
      // so watching it now would only spin. The clients already here go on
      // being served; the waiting ones are taken in later.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
        m_AcceptResumes = std::chrono::steady_clock::now() + kAcceptPause;
      return;
    }
    const auto uid = PeerUid(fd);
    if (!uid || !PeerUidAllowed(*uid, geteuid())) {
      close(fd);
      continue;
    }
    const std::size_t limit = ClientLimit();
    // A client that only stays connected, as a deliverable's logger does
    // between its records, gives up its slot to a new one: it reconnects on
    // its next call. Clients in the middle of something keep theirs.
    if (m_Clients.size() >= limit && !(m_Clients.size() == limit && LetIdlestGo())) {
      // Refused; the next ones wait for the next turn, which first notices
      // the clients that have gone meanwhile.
      close(fd);
      return;
    }
    // Answers are a few bytes, one a call: the system keeps no more of them
    // for a client than a small buffer holds, the rest wait in the queue.
    const int answerBuffer = kAnswerBufferBytes;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &answerBuffer, sizeof answerBuffer);
    auto client = std::make_unique<Client>();
    client->fd = fd;
    m_Clients.push_back(std::move(client));
    m_Served = true;
  }
}

bool FaultbookServer::LetIdlestGo() {
  auto idlest = m_Clients.end();
  for (auto it = m_Clients.begin(); it != m_Clients.end(); ++it)
    if ((*it)->Idle() && (idlest == m_Clients.end() || (*it)->heardFrom < (*idlest)->heardFrom)) idlest = it;
  if (idlest == m_Clients.end()) return false;
  m_Clients.erase(idlest);
  return true;
}

void FaultbookServer::Dispatch(TVLDBLogger& logger, const Wire::Call& call) {
  const auto& a = call.args;
  auto s = [&](std::size_t i) { return a[i].AsString(); };
  try {
    switch (call.method) {
      case Wire::Initialize:
        logger.Initialize(s(0), a[1].AsInteger(),
                          a[2].IsEmpty() ? std::nullopt : std::optional<bool>(a[2].AsBool()));
        break;
      case Wire::LogError:
        logger.LogError(s(0), s(1), s(2), a[3].AsLong(), s(4), s(5), s(6), s(7), s(8), s(9), s(10), s(11),
                        s(12), s(13), s(14));
        break;
      case Wire::LogMessage:
        logger.LogMessage(s(0), s(1), a[2].AsBool(), s(3), s(4), s(5), s(6), s(7), s(8));
        break;
      default:
        break;
    }
  } catch (...) {
    // The logger never fails to its caller and reports nothing to its
    // clients: what still gets here is the server's own failure, told on
    // its standard error as its other failures are.
    const com::Error e = com::CurrentError();
    std::fprintf(stderr, "faultbook: a call of method %d was dropped: error %d: %s\n", call.method,
                 e.Number(), e.Description().c_str());
  }
}

bool FaultbookServer::Read(Client& client) {
  char buf[kReadSize];
  const ssize_t n = read(client.fd, buf, sizeof buf);
  if (n == 0) return false;
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  client.in.append(buf, static_cast<std::size_t>(n));
  client.waitingSince.reset();
  client.heardFrom = std::chrono::steady_clock::now();
  return true;
}

bool FaultbookServer::Stalled(Client& client) {
  const auto now = std::chrono::steady_clock::now();
  if (!client.MidFrame()) {
    client.waitingSince.reset();
    client.frameSince.reset();
    return false;
  }
  if (!client.waitingSince) client.waitingSince = now;
  if (!client.frameSince) client.frameSince = now;
  const bool quiet = now - *client.waitingSince >= kStallTimeout;
  const bool late = now - *client.frameSince >= m_FrameDeadline;
  if (!quiet && !late) return false;
  // What came while the server was busy elsewhere is read before the client
  // is let go: a frame that is whole by then is served.
  for (;;) {
    const std::size_t before = client.in.size();
    if (!Read(client)) return true;
    if (!client.MidFrame()) return false;
    if (client.in.size() == before) return true;
    if (!late) return false;
  }
}

bool FaultbookServer::ServeOne(Client& client) {
  const std::uint32_t len = Wire::FrameLength(client.in);
  if (len == 0 || len > Wire::kMaxFrame) return false;
  const auto call = Wire::DecodeCall(std::string_view(client.in).substr(4, len));
  client.in.erase(0, 4 + std::size_t{len});
  // A malformed frame ends the connection unanswered and is not logged.
  if (!call || !Wire::MatchesSignature(*call)) return false;
  Dispatch(client.logger, *call);
  client.out += Wire::EncodeAnswer();
  return Flush(client);
}

bool FaultbookServer::Flush(Client& client) {
  while (!client.out.empty()) {
    const ssize_t n = send(client.fd, client.out.data(), client.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      client.out.erase(0, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A client that does not read keeps its answers here, within the bound.
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
  return true;
}

void FaultbookServer::StopListening() {
  const int start =
      open(StartLockPath(m_SocketPath).c_str(), O_CREAT | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (start >= 0) flock(start, LOCK_EX);
  struct stat st {};
  if (lstat(m_SocketPath.c_str(), &st) == 0 && st.st_dev == m_Dev && st.st_ino == m_Ino)
    unlink(m_SocketPath.c_str());
  AcceptAll();
  close(m_ListenFd);
  m_ListenFd = -1;
  // A new server may start from here on.
  close(m_LockFd);
  m_LockFd = -1;
  if (start >= 0) close(start);
}

void FaultbookServer::Run(int firstClientWaitMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(firstClientWaitMs);
  auto msUntil = [](Clock::time_point when) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now()).count();
    return static_cast<int>(left < 0 ? 0 : left + 1);
  };
  for (;;) {
    if (m_Clients.empty() && (m_Served || Clock::now() >= deadline)) {
      if (m_ListenFd < 0) return;
      StopListening();
      continue;
    }
    if (m_AcceptResumes && Clock::now() >= *m_AcceptResumes) m_AcceptResumes.reset();
    const bool watchListen = m_ListenFd >= 0 && !m_AcceptResumes;
    std::vector<pollfd> fds;
    if (watchListen) fds.push_back({m_ListenFd, POLLIN, 0});
    bool work = false;
    // The next time something is due without a client doing anything.
    std::optional<Clock::time_point> due;
    const auto dueBy = [&](Clock::time_point when) {
      if (!due || when < *due) due = when;
    };
    if (m_Clients.empty()) dueBy(deadline);
    if (m_AcceptResumes) dueBy(*m_AcceptResumes);
    for (auto& c : m_Clients) {
      const short events = static_cast<short>((c->WantsRead() ? POLLIN : 0) | (c->out.empty() ? 0 : POLLOUT));
      fds.push_back({c->fd, events, 0});
      work = work || c->CanServe();
      if (c->waitingSince) dueBy(*c->waitingSince + kStallTimeout);
      if (c->frameSince) dueBy(*c->frameSince + m_FrameDeadline);
    }
    const int timeout = work ? 0 : due ? msUntil(*due) : -1;
    const int ready = poll(fds.data(), fds.size(), timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return;
    }
    std::size_t i = 0;
    const bool listenReady = watchListen && (fds[i++].revents & POLLIN) != 0;
    // Clients take turns in the order they came, one call each; new ones
    // join afterwards.
    std::vector<std::unique_ptr<Client>> keep;
    for (auto& c : m_Clients) {
      const short ev = fds[i++].revents;
      bool open = true;
      if (ev & (POLLIN | POLLHUP | POLLERR)) open = c->WantsRead() ? Read(*c) : Flush(*c);
      if (open && (ev & POLLOUT)) open = Flush(*c);
      if (open && c->CanServe()) open = ServeOne(*c);
      if (open && Stalled(*c)) open = false;
      if (open) keep.push_back(std::move(c));
    }
    // One that has gone leaves a descriptor free for those still waiting.
    if (keep.size() < m_Clients.size()) m_AcceptResumes.reset();
    m_Clients = std::move(keep);
    if (listenReady) AcceptAll();
  }
}
