#include "errorlog/ServerLauncher.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "errorlog/RuntimeDirectory.h"

namespace ServerLauncher {

using namespace RuntimeDirectory;

namespace {
// How long a starting server may take to say it is ready.
constexpr int kReadyWaitMs = 10000;
}  // namespace

int TryConnect(const std::string& socketPath) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (socketPath.empty() || socketPath.size() >= sizeof addr.sun_path) return -1;
  std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int rc;
  do {
    rc = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  } while (rc != 0 && errno == EINTR);
  // Records go only to a server that runs as this user.
  const auto uid = rc == 0 ? PeerUid(fd) : std::nullopt;
  if (!uid || !PeerUidAllowed(*uid, geteuid())) {
    close(fd);
    return -1;
  }
  return fd;
}

bool StartServer(const std::string& serverProgram, const std::string& socketPath) {
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) return false;
  const int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
  std::vector<std::string> strings = {serverProgram, "--socket", socketPath};
  std::vector<char*> argv;
  for (auto& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  // Two forks: the server belongs to no client process, so no client has to
  // wait for it, and it outlives the client that started it.
  const pid_t child = fork();
  if (child == 0) {
    if (fork() != 0) _exit(0);
    setsid();
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (devnull >= 0) {
      dup2(devnull, STDIN_FILENO);
      dup2(devnull, STDERR_FILENO);
    }
    dup2(ready[1], STDOUT_FILENO);
    syscall(SYS_close_range, 3u, ~0u, 0u);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(ready[1]);
  if (devnull >= 0) close(devnull);
  if (child < 0) {
    close(ready[0]);
    return false;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }

  // The server writes its socket path once it listens; it closes its end
  // without a word when it cannot.
  std::string said;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadyWaitMs);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count();
    if (left <= 0) break;
    pollfd p{ready[0], POLLIN, 0};
    const int rc = poll(&p, 1, static_cast<int>(left));
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) break;
    char buf[256];
    const ssize_t n = read(ready[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    said.append(buf, static_cast<std::size_t>(n));
    if (said.find('\n') != std::string::npos) break;
  }
  close(ready[0]);
  return said == socketPath + "\n";
}

int ConnectOrStart(const std::string& socketPath, const std::string& serverProgram, bool privateFolder) {
  int fd = TryConnect(socketPath);
  if (fd >= 0) return fd;
  if (privateFolder && !RuntimeDirectory::MakePrivate(RuntimeDirectory::FolderOf(socketPath))) return -1;

  const int lock = open(StartLockPath(socketPath).c_str(), O_CREAT | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lock < 0) return -1;
  while (flock(lock, LOCK_EX) != 0 && errno == EINTR) {
  }
  // Another client may have started one while this one waited for the lock.
  fd = TryConnect(socketPath);
  if (fd < 0 && StartServer(serverProgram, socketPath)) fd = TryConnect(socketPath);
  close(lock);
  return fd;
}

}  // namespace ServerLauncher
