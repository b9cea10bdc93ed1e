// The error-log server's transport: a Unix stream socket that serves the
// user's own processes only. Each connection is one TVLDBLogger object;
// calls are handled one at a time, on one thread, and answered when done.
// No connection can hold up the others: the server never waits on one, and
// clients take turns, one call each. The server ends once its last client
// has gone.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "errorlog/Wire.h"

class TVLDBLogger;

class FaultbookServer {
 public:
  // At most this many clients are served at once (fewer when the process may
  // open few files). One more takes the slot of the client that has been
  // idle longest (nothing of it unread or unanswered), whose connection is
  // closed; with none idle it is refused: its connection is closed at once,
  // unanswered, before anything it sent is read.
  static constexpr std::size_t kMaxClients = 64;
  // What is read from a client at a time, and only while no whole frame of
  // it waits to be served.
  static constexpr std::size_t kReadSize = 65536;
  // Answers that a client has not taken yet: with this many waiting, nothing
  // more is read from it until it takes some.
  static constexpr std::size_t kMaxQueuedAnswers = 16;
  // A client that sends nothing for this long while the server waits for
  // the rest of its frame is let go, unanswered, and its slot with it.
  static constexpr std::chrono::seconds kStallTimeout{2};
  // Nor may a frame take longer than this from its first byte to its last,
  // however it trickles in: a slot held by a stuck sender frees soon.
  static constexpr std::chrono::milliseconds kFrameDeadline{3000};

  // frameDeadline: kFrameDeadline, unless the server was started with a
  // deadline of its own.
  explicit FaultbookServer(std::string socketPath, std::chrono::milliseconds frameDeadline = kFrameDeadline);
  ~FaultbookServer();
  FaultbookServer(const FaultbookServer&) = delete;
  FaultbookServer& operator=(const FaultbookServer&) = delete;

  // Takes the socket path, and names the server's text log beside it.
  // False, with the reason, when another server holds it or the socket
  // cannot be made.
  bool Listen(std::string* why);

  // Serves until the last client has gone, or until no client came within
  // firstClientWaitMs of the start.
  void Run(int firstClientWaitMs = 10000);

  // Runs one well-formed call on a logger.
  static void Dispatch(TVLDBLogger& logger, const Wire::Call& call);

 private:
  struct Client;
  void AcceptAll();
  // How many clients may be served now: kMaxClients, or fewer so that the
  // files a record needs can still be opened.
  std::size_t ClientLimit() const;
  // Closes the connection of the client idle longest to make room for one
  // more; false when none is idle.
  bool LetIdlestGo();
  // Each is false when the connection is to be closed. Read takes in what
  // the client sent; ServeOne runs its first complete frame and queues the
  // answer; Flush sends queued answers as far as the client takes them;
  // Stalled tells a client that has kept the rest of its frame too long,
  // or taken too long over the whole of it.
  bool Read(Client& client);
  bool ServeOne(Client& client);
  bool Flush(Client& client);
  bool Stalled(Client& client);
  // Stops taking new clients: under the start lock, the socket path goes
  // first, then the clients already waiting are taken in.
  void StopListening();
  // Writes where this server's text log lies, in its own temporary folder,
  // which need not be its clients'; they read it to name it.
  void NameTextLog() const;

  std::string m_SocketPath;
  std::chrono::milliseconds m_FrameDeadline;
  int m_ListenFd = -1;
  int m_LockFd = -1;
  dev_t m_Dev = 0;
  ino_t m_Ino = 0;
  bool m_Served = false;
  // Set while no descriptor was left to take a client in: the socket is not
  // watched until a client has gone or this time has come.
  std::optional<std::chrono::steady_clock::time_point> m_AcceptResumes;
  std::vector<std::unique_ptr<Client>> m_Clients;
};
