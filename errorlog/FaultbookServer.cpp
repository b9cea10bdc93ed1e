#include "errorlog/FaultbookServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "errorlog/RuntimeDirectory.h"
#include "errorlog/TVLDBLogger.h"

struct FaultbookServer::Client {
  int fd = -1;
  std::string in;
  TVLDBLogger logger;
  ~Client() {
    if (fd >= 0) close(fd);
  }
};

using namespace RuntimeDirectory;

namespace {

bool SendAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, 5000) > 0) continue;
    }
    return false;
  }
  return true;
}

}  // namespace

FaultbookServer::FaultbookServer(std::string socketPath) : m_SocketPath(std::move(socketPath)) {}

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
  return true;
}

void FaultbookServer::AcceptAll() {
  for (;;) {
    const int fd = accept4(m_ListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    const auto uid = PeerUid(fd);
    if (!uid || !PeerUidAllowed(*uid, geteuid())) {
      close(fd);
      continue;
    }
    auto client = std::make_unique<Client>();
    client->fd = fd;
    m_Clients.push_back(std::move(client));
    m_Served = true;
  }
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
    // The logger reports nothing to its clients.
  }
}

bool FaultbookServer::Serve(Client& client) {
  char buf[65536];
  const ssize_t n = read(client.fd, buf, sizeof buf);
  if (n == 0) return false;
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  client.in.append(buf, static_cast<std::size_t>(n));
  while (client.in.size() >= 4) {
    const std::uint32_t len = Wire::FrameLength(client.in);
    if (len == 0 || len > Wire::kMaxFrame) return false;
    if (client.in.size() < 4 + std::size_t{len}) break;
    const auto call = Wire::DecodeCall(std::string_view(client.in).substr(4, len));
    client.in.erase(0, 4 + std::size_t{len});
    // A malformed frame ends the connection unanswered and is not logged.
    if (!call || !Wire::MatchesSignature(*call)) return false;
    Dispatch(client.logger, *call);
    if (!SendAll(client.fd, Wire::EncodeAnswer())) return false;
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
  for (;;) {
    if (m_Clients.empty() && (m_Served || Clock::now() >= deadline)) {
      if (m_ListenFd < 0) return;
      StopListening();
      continue;
    }
    std::vector<pollfd> fds;
    if (m_ListenFd >= 0) fds.push_back({m_ListenFd, POLLIN, 0});
    for (auto& c : m_Clients) fds.push_back({c->fd, POLLIN, 0});
    int timeout = -1;
    if (m_Clients.empty()) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      timeout = static_cast<int>(left < 0 ? 0 : left + 1);
    }
    const int ready = poll(fds.data(), fds.size(), timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return;
    }
    std::size_t i = 0;
    const bool listenReady = m_ListenFd >= 0 && (fds[i++].revents & POLLIN) != 0;
    // Clients first, in the order they came; new ones join afterwards.
    std::vector<std::unique_ptr<Client>> keep;
    for (auto& c : m_Clients) {
      const short ev = fds[i++].revents;
      if (ev != 0 && !Serve(*c)) continue;
      keep.push_back(std::move(c));
    }
    m_Clients = std::move(keep);
    if (listenReady) AcceptAll();
  }
}
