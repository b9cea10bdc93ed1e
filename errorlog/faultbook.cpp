// Faultbook, the error-log server: one per user, started by the first
// client that finds none. Once it accepts connections it writes its socket
// path on a line of its own to standard output and closes standard output,
// so that whoever started it knows it is ready.
//
//   faultbook [--socket PATH] [--frame-deadline-ms N]
//
// The frame deadline is the longest a request may take to arrive, from its
// first byte to its last (FaultbookServer::kFrameDeadline unless given).
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "errorlog/FaultbookServer.h"
#include "errorlog/RuntimeDirectory.h"

int main(int argc, char** argv) {
  const auto usage = [] {
    std::fprintf(stderr, "usage: faultbook [--socket PATH] [--frame-deadline-ms N]\n");
    return 2;
  };
  std::string socketPath;
  std::chrono::milliseconds frameDeadline = FaultbookServer::kFrameDeadline;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--socket") == 0 && i + 1 < argc) {
      socketPath = argv[++i];
    } else if (std::strcmp(argv[i], "--frame-deadline-ms") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const long ms = std::strtol(argv[++i], &end, 10);
      if (ms <= 0 || *end != '\0') return usage();
      frameDeadline = std::chrono::milliseconds(ms);
    } else {
      return usage();
    }
  }
  signal(SIGPIPE, SIG_IGN);
  // A write past the user's file-size limit fails like one on a full disk,
  // and the record goes to the text log, instead of the signal ending the
  // server and every client's call with it.
  signal(SIGXFSZ, SIG_IGN);
  if (socketPath.empty()) {
    socketPath = RuntimeDirectory::DefaultSocketPath();
    std::string why;
    if (!RuntimeDirectory::MakePrivate(RuntimeDirectory::FolderOf(socketPath), &why)) {
      std::fprintf(stderr, "faultbook: %s\n", why.c_str());
      return 1;
    }
  }
  if (chdir("/") != 0) return 1;

  FaultbookServer server(socketPath, frameDeadline);
  std::string why;
  if (!server.Listen(&why)) {
    std::fprintf(stderr, "faultbook: %s\n", why.c_str());
    return 1;
  }
  std::printf("%s\n", socketPath.c_str());
  std::fflush(stdout);
  const int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (devnull >= 0) {
    dup2(devnull, STDOUT_FILENO);
    close(devnull);
  }
  server.Run();
  return 0;
}
