/*
 * Works out where the user's socket lives, makes sure its folder is private, names the files kept
 * beside it, and checks who is at the other end of a connection. The socket path from
 * DefaultSocketPath gives its folder through FolderOf, which MakePrivate creates or tightens. The
 * lock and note names add suffixes to that same path.
 */
#include "errorlog/RuntimeDirectory.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace RuntimeDirectory {

std::string DefaultSocketPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    std::string base = runtime;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/faultbook/socket";
  }
  return "/tmp/faultbook-" + std::to_string(geteuid()) + "/socket";
}

std::string FolderOf(const std::string& socketPath) {
  const auto slash = socketPath.rfind('/');
  if (slash == std::string::npos) return ".";
  // "sock" gives ".", "/sock" gives "/", and "/a/b/sock" gives "/a/b".
  return slash == 0 ? "/" : socketPath.substr(0, slash);
}

bool MakePrivate(const std::string& folder, std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why) *why = folder + ": " + reason;
    return false;
  };
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return fail(std::strerror(errno));
  // Opened without following a link, so that what is checked is what is used.
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return fail("not a folder of its own");
  struct stat st {};
  bool ok = fstat(fd, &st) == 0;
  // Ownership is read from the open descriptor rather than looked up again by path.
  if (ok && st.st_uid != geteuid()) {
    close(fd);
    return fail("belongs to another user");
  }
  // Any group or other permission bits are cleared. If fstat failed, this step is skipped and the
  // call reports failure.
  if (ok && (st.st_mode & 077) != 0) ok = fchmod(fd, 0700) == 0;
  close(fd);
  return ok ? true : fail("cannot be made private");
}

std::string ServerLockPath(const std::string& socketPath) {
  return socketPath + ".lock";
}
std::string StartLockPath(const std::string& socketPath) {
  return socketPath + ".start";
}
std::string TextLogNotePath(const std::string& socketPath) {
  return socketPath + ".textlog";
}

std::optional<uid_t> PeerUid(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  // A credential reply shorter than ucred counts as an unknown peer.
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return std::nullopt;
  return cred.uid;
}

bool PeerUidAllowed(uid_t peer, uid_t self) {
  return peer == self;
}

}  // namespace RuntimeDirectory
