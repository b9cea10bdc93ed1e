// The client's way to the user's error-log server: connect to its socket,
// and when none answers, start one (under a lock, so that two clients never
// start two) and connect again.
#pragma once

#include <string>

namespace ServerLauncher {

// A connected socket, or -1 when nothing listening there is the user's own.
int TryConnect(const std::string& socketPath);

// Connects, starting the server program when needed. With privateFolder,
// the socket's folder is made private to the user first. Returns -1 when no
// server could be reached.
int ConnectOrStart(const std::string& socketPath, const std::string& serverProgram, bool privateFolder);

// Starts the server program for socketPath, detached from this process, and
// waits until it says it is ready (or has given up). True when it is.
bool StartServer(const std::string& serverProgram, const std::string& socketPath);

}  // namespace ServerLauncher
