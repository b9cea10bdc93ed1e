// The error-log server's transport: a Unix stream socket that serves the
// user's own processes only. Each connection is one TVLDBLogger object;
// calls are handled one at a time, on one thread, and answered when done.
// The server ends once its last client has gone.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "errorlog/Wire.h"

class TVLDBLogger;

class FaultbookServer {
 public:
  explicit FaultbookServer(std::string socketPath);
  ~FaultbookServer();
  FaultbookServer(const FaultbookServer&) = delete;
  FaultbookServer& operator=(const FaultbookServer&) = delete;

  // Takes the socket path. False, with the reason, when another server
  // holds it or the socket cannot be made.
  bool Listen(std::string* why);

  // Serves until the last client has gone, or until no client came within
  // firstClientWaitMs of the start.
  void Run(int firstClientWaitMs = 10000);

  // Runs one well-formed call on a logger.
  static void Dispatch(TVLDBLogger& logger, const Wire::Call& call);

 private:
  struct Client;
  void AcceptAll();
  // Reads what a client sent and serves every complete frame; false when
  // the connection is to be closed.
  bool Serve(Client& client);
  // Stops taking new clients: under the start lock, the socket path goes
  // first, then the clients already waiting are taken in.
  void StopListening();

  std::string m_SocketPath;
  int m_ListenFd = -1;
  int m_LockFd = -1;
  dev_t m_Dev = 0;
  ino_t m_Ino = 0;
  bool m_Served = false;
  std::vector<std::unique_ptr<Client>> m_Clients;
};
