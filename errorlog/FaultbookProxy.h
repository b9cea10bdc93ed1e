// The client's side of the error-log server: a TVLDBLogger object that
// lives in the user's server process. Each proxy is one connection, and so
// one object of the server; calls go out as frames and return when the
// server has done the work.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "host/com/Object.h"

class FaultbookProxy : public com::Object {
 public:
  struct Where {
    std::string socketPath;
    std::string serverProgram;
    bool privateFolder = true;  // the socket lies in the user's own runtime folder
  };

  // Connects to the user's server, starting one when none answers; raises
  // error 429 when there is none to be had.
  explicit FaultbookProxy(Where where);
  ~FaultbookProxy() override;

  std::string TypeName() const override { return "TVLDBLogger"; }
  // "Initialize", "LogError" and "LogMessage", with their arguments in the
  // interface's order, converted to the interface's types as a late-bound
  // call converts them. A call whose answer was lost raises the
  // disconnected error. After a lost connection the next call reaches a new
  // object of a running server (started when needed), which is given the
  // last Initialize values first; a frame the server never took is sent
  // again that way, up to twice, the second time after a short wait.
  // "TextLogPath" gives the text log of the server the object lives in (in
  // the server's own temporary folder; empty when it has none), read here,
  // without a call.
  com::Variant Invoke(std::string_view name, com::Args& args) override;

  // The error a broken connection raises.
  static constexpr std::int32_t kDisconnected = static_cast<std::int32_t>(0x80010108u);

 private:
  enum class Outcome { Answered, NotDelivered, Lost };
  Outcome Exchange(const std::string& frame);
  void Connect();
  // Sends the frame, first connecting (and handing a new connection the
  // last Initialize values) when there is no connection.
  Outcome Deliver(std::uint8_t method, const std::string& frame);
  void Disconnect();
  void Call(std::uint8_t method, const com::Args& typed);
  std::string TextLogPath() const;

  Where m_Where;
  int m_Fd = -1;
  std::optional<com::Args> m_LastInitialize;
  std::mutex m_Lock;
};

namespace Faultbook {

inline constexpr char kProgID[] = "Faultbook.TVLDBLogger";
inline constexpr char kClassID[] = "{C943FDC2-BC72-4288-A2AD-DE4DCEFEE3BF}";

// Enters the logger class in the class table, by ProgID and class id. The
// deliverables and the sandbox call it when they load. Empty arguments take
// the user's own socket and the server program found by ServerProgramPath.
void RegisterTVLDBLogger(std::string socketPath = {}, std::string serverProgram = {});

// The server program: "faultbook" beside the binary that carries this code
// (empty when that binary cannot be told).
inline constexpr char kServerProgramName[] = "faultbook";
std::string ServerProgramPath();

}  // namespace Faultbook
