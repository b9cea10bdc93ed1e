#include "errorlog/FaultbookProxy.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "errorlog/RuntimeDirectory.h"
#include "errorlog/ServerLauncher.h"
#include "errorlog/Wire.h"
#include "host/com/Error.h"
#include "host/com/Text.h"

namespace {
const char kSource[] = "Faultbook.TVLDBLogger";
// How often a frame that the server never took is sent, and how long the
// last try waits.
constexpr int kDeliveries = 3;
constexpr int kLastTryWaitMs = 20;

[[noreturn]] void RaiseDisconnected() {
  com::Raise(FaultbookProxy::kDisconnected, kSource, "The object invoked has disconnected from its clients.");
}
}  // namespace

FaultbookProxy::FaultbookProxy(Where where) : m_Where(std::move(where)) {
  m_Fd = ServerLauncher::ConnectOrStart(m_Where.socketPath, m_Where.serverProgram, m_Where.privateFolder);
  if (m_Fd < 0) com::Raise(com::errCantCreateObject);
}

FaultbookProxy::~FaultbookProxy() {
  if (m_Fd >= 0) close(m_Fd);
}

void FaultbookProxy::Connect() {
  m_Fd = ServerLauncher::ConnectOrStart(m_Where.socketPath, m_Where.serverProgram, m_Where.privateFolder);
  if (m_Fd < 0) RaiseDisconnected();
}

FaultbookProxy::Outcome FaultbookProxy::Exchange(const std::string& frame) {
  std::size_t sent = 0;
  while (sent < frame.size()) {
    const ssize_t n = send(m_Fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // The server never had the whole frame, so it did nothing with it.
      return Outcome::NotDelivered;
    }
  }
  std::string answer;
  while (answer.size() < Wire::kAnswerSize) {
    char buf[Wire::kAnswerSize];
    const ssize_t n = recv(m_Fd, buf, Wire::kAnswerSize - answer.size(), 0);
    if (n > 0) {
      answer.append(buf, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == ECONNRESET && answer.empty()) {
      // Reset: the server let go of the connection with the frame unread.
      return Outcome::NotDelivered;
    } else {
      // Closed after reading: whether the work was done is unknown.
      return Outcome::Lost;
    }
  }
  return answer == Wire::EncodeAnswer() ? Outcome::Answered : Outcome::Lost;
}

FaultbookProxy::Outcome FaultbookProxy::Deliver(std::uint8_t method, const std::string& frame) {
  if (m_Fd < 0) {
    Connect();
    // A new connection is a new object: it first gets the values the old one had.
    if (m_LastInitialize && method != Wire::Initialize) {
      const Outcome initialized = Exchange(Wire::EncodeCall(Wire::Initialize, *m_LastInitialize));
      if (initialized != Outcome::Answered) return initialized;
    }
  }
  return Exchange(frame);
}

void FaultbookProxy::Disconnect() {
  if (m_Fd >= 0) close(m_Fd);
  m_Fd = -1;
}

void FaultbookProxy::Call(std::uint8_t method, const com::Args& typed) {
  const std::string frame = Wire::EncodeCall(method, typed);
  std::lock_guard guard(m_Lock);
  Outcome outcome = Deliver(method, frame);
  // A frame the server never took (it had gone, or let go of this
  // connection unread) can be sent again without being logged twice. Under
  // a burst of new connections a new one may be let go too before its
  // frame is read: the last try comes after the burst has had a moment.
  for (int retry = 1; outcome == Outcome::NotDelivered && retry < kDeliveries; ++retry) {
    Disconnect();
    if (retry > 1) poll(nullptr, 0, kLastTryWaitMs);
    outcome = Deliver(method, frame);
  }
  if (outcome != Outcome::Answered) {
    Disconnect();
    RaiseDisconnected();
  }
  if (method == Wire::Initialize) m_LastInitialize = typed;
}

com::Variant FaultbookProxy::Invoke(std::string_view name, com::Args& args) {
  com::Args typed;
  if (com::IEquals(name, "Initialize")) {
    if (args.size() < 2 || args.size() > 3) com::Raise(com::errWrongArgCount);
    typed = {args[0].AsString(), args[1].AsInteger(),
             args.size() == 3 && !args[2].IsEmpty() ? com::Variant(args[2].AsBool()) : com::Variant()};
    Call(Wire::Initialize, typed);
  } else if (com::IEquals(name, "LogError")) {
    if (args.size() != 15) com::Raise(com::errWrongArgCount);
    for (std::size_t i = 0; i < args.size(); ++i)
      typed.push_back(i == 3 ? com::Variant(args[i].AsLong()) : com::Variant(args[i].AsString()));
    Call(Wire::LogError, typed);
  } else if (com::IEquals(name, "LogMessage")) {
    if (args.size() != 9) com::Raise(com::errWrongArgCount);
    for (std::size_t i = 0; i < args.size(); ++i)
      typed.push_back(i == 2 ? com::Variant(args[i].AsBool()) : com::Variant(args[i].AsString()));
    Call(Wire::LogMessage, typed);
  } else if (com::IEquals(name, "TextLogPath")) {
    if (!args.empty()) com::Raise(com::errWrongArgCount);
    return TextLogPath();
  } else {
    com::Raise(com::errNoSuchMember);
  }
  return {};
}

std::string FaultbookProxy::TextLogPath() const {
  const int fd =
      open(RuntimeDirectory::TextLogNotePath(m_Where.socketPath).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) com::Raise(com::errFileNotFound, kSource);
  std::string path(PATH_MAX, '\0');
  const ssize_t n = read(fd, path.data(), path.size());
  close(fd);
  if (n < 0 || static_cast<std::size_t>(n) >= path.size()) com::Raise(com::errPathFileAccess, kSource);
  path.resize(static_cast<std::size_t>(n));
  return path;
}

namespace Faultbook {

std::string ServerProgramPath() {
  // Beside the deliverable that carries this code, as installed: the server
  // comes with the deliverables, and nothing outside their folder is run.
  Dl_info info{};
  char resolved[PATH_MAX];
  if (dladdr(reinterpret_cast<void*>(&ServerProgramPath), &info) == 0 || info.dli_fname == nullptr ||
      realpath(info.dli_fname, resolved) == nullptr)
    return {};
  return RuntimeDirectory::FolderOf(resolved) + "/" + kServerProgramName;
}

void RegisterTVLDBLogger(std::string socketPath, std::string serverProgram) {
  FaultbookProxy::Where where;
  where.privateFolder = socketPath.empty();
  where.socketPath = socketPath.empty() ? RuntimeDirectory::DefaultSocketPath() : std::move(socketPath);
  where.serverProgram = serverProgram.empty() ? ServerProgramPath() : std::move(serverProgram);
  com::RegisterClass(
      kProgID, [where] { return std::make_shared<FaultbookProxy>(where); }, kClassID);
}

}  // namespace Faultbook
