// Where the user's error-log server listens: a socket in a per-user folder
// that only the user can enter.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace RuntimeDirectory {

// "$XDG_RUNTIME_DIR/faultbook/socket", or "/tmp/faultbook-<uid>/socket"
// when that variable is unset or not an absolute path.
std::string DefaultSocketPath();

// Makes the folder (mode 0700) when it is missing. True when it is a real
// folder, not a link, owned by the user; one of the user's own left open to
// others is closed again. False (with the reason) otherwise.
bool MakePrivate(const std::string& folder, std::string* why = nullptr);

// The folder part of a socket path.
std::string FolderOf(const std::string& socketPath);

// The files beside the socket: the lock a running server holds, and the
// lock a client holds while it starts a server.
std::string ServerLockPath(const std::string& socketPath);
std::string StartLockPath(const std::string& socketPath);
// The file in which a running server names its text log (empty when it has
// none), for its clients to name it to the user.
std::string TextLogNotePath(const std::string& socketPath);

// The uid of the process at the other end of a connected socket.
std::optional<uid_t> PeerUid(int fd);
// Server and client talk only to processes of their own user.
bool PeerUidAllowed(uid_t peer, uid_t self);

}  // namespace RuntimeDirectory
