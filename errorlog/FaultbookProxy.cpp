#include "errorlog/FaultbookProxy.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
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

void FaultbookProxy::EnsureConnected(std::uint8_t method) {
  if (m_Fd >= 0) return;
  Connect();
  // A new connection is a new object: it first gets the values the old one had.
  if (m_LastInitialize && method != Wire::Initialize &&
      Exchange(Wire::EncodeCall(Wire::Initialize, *m_LastInitialize)) != Outcome::Answered) {
    Disconnect();
    RaiseDisconnected();
  }
}

void FaultbookProxy::Disconnect() {
  if (m_Fd >= 0) close(m_Fd);
  m_Fd = -1;
}

void FaultbookProxy::Call(std::uint8_t method, const com::Args& typed) {
  const std::string frame = Wire::EncodeCall(method, typed);
  std::lock_guard guard(m_Lock);
  EnsureConnected(method);
  Outcome outcome = Exchange(frame);
  if (outcome == Outcome::NotDelivered) {
    // The server never took the frame (it had gone, or let go of this
    // connection unread), so sending it once more cannot log it twice.
    Disconnect();
    EnsureConnected(method);
    outcome = Exchange(frame);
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
