// Error reporting: the handler forms every procedure uses, showing errors to
// the user, and sending errors and diagnostic lines to the error log.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "host/com/Error.h"
#include "support/CachedError.h"
#include "support/LoggingClient.h"
#include "support/modUtils.h"

namespace modErrorHandling {

// Wraps the error being handled with one trail entry and raises it again.
// An error numbered 0 is no error: the call returns normally.
void RaiseError(const com::Error& ErrObject, const std::string& ModName, const std::string& ProcName);

// A critical message box with the error's text; nothing for Number 0; never raises.
void ShowError(const CachedError& e);
// Sends the error to the error log; never raises.
void LogError(const CachedError& e);
// Sends a diagnostic line (a warning when IsWarning) to the error log; never raises.
void LogMessage(const std::string& Text, bool IsWarning);
// The same with the text made only when the line is sent: a line put
// together from parts costs nothing at a level that sends none.
template <class MakeText>
requires std::is_invocable_r_v<std::string, MakeText&>
void LogMessage(MakeText&& Text, bool IsWarning);
void LogWarning(const std::string& Text);
// Whether LogMessage sends a line of this kind now: what only a diagnostic
// line shows need not be read when it would not be sent. Never raises.
bool SendsMessage(bool IsWarning);

// The logging client's module operations (the add-in's copy).
void SetFileVersions(const std::string& OutlookVersion, const std::string& OutlookProduct,
                     const std::string& MainVersion, const std::string& RedemptionVersion,
                     const std::string& ControlsVersion, const std::string& QuillkitVersion,
                     const std::string& KeepAliveVersion, std::optional<bool> AsyncMode = std::nullopt);
// Errors go to the caller.
void InitLogging();
void MoveErrorDatabase(const std::string& NewPath);
// This deliverable's logging client and its state.
LoggingClient& Client();

// The error being handled (inside a catch block), recorded with one trail
// entry: a value to log, show or raise.
inline CachedError Recorded(const char* ModName, const char* ProcName) {
  CachedError e;
  e.SetTo(com::CurrentError(), ModName, ProcName);
  return e;
}

template <class MakeText>
requires std::is_invocable_r_v<std::string, MakeText&>
void LogMessage(MakeText&& Text, bool IsWarning) {
  if (SendsMessage(IsWarning)) LogMessage(std::string(Text()), IsWarning);
}

}  // namespace modErrorHandling

// The handler forms. Each runs a procedure's body; ModName and ProcName are
// the literal names of the declaring module and the procedure, which is what
// the trail shows. Foreign C++ exceptions become numbered errors here.

namespace errorforms_detail {

// What every form shares: runs the body (plainly in debug mode, so that the
// debugger stops where the error is); an error it raises is recorded with
// one trail entry and handed to Handle, which logs, shows or raises it.
template <class F, class H>
auto Handled(const char* ModName, const char* ProcName, F&& body, H&& Handle) -> decltype(body()) {
  if (modUtils::InDebugMode()) return body();
  try {
    return body();
  } catch (...) {
    Handle(modErrorHandling::Recorded(ModName, ProcName));
    // Only a form that raises wraps a body with a result, so it never gets
    // here; the rethrow tells the compiler as much.
    if constexpr (!std::is_void_v<decltype(body())>) throw;
  }
}

// Raises the recorded error on to the caller.
[[noreturn]] inline void Raise(const CachedError& e) {
  e.Raise();
  throw;  // Number 0 cannot reach here: a raised error always has a number
}
}  // namespace errorforms_detail

// *propagates*: the caller receives the same error with one more trail entry.
template <class F>
auto Propagates(const char* ModName, const char* ProcName, F&& body) -> decltype(body()) {
  return errorforms_detail::Handled(ModName, ProcName, body, errorforms_detail::Raise);
}

// *propagates* once a clean-up has run: an object that fails to start ends
// itself (Cleanup never raises), then the caller receives the error with one
// more trail entry.
template <class C, class F>
void PropagatesAfter(const char* ModName, const char* ProcName, C&& Cleanup, F&& body) {
  errorforms_detail::Handled(ModName, ProcName, body, [&](const CachedError& e) {
    Cleanup();
    errorforms_detail::Raise(e);
  });
}

// *logs*: the error is logged and the procedure returns normally.
template <class F>
void Logs(const char* ModName, const char* ProcName, F&& body) {
  errorforms_detail::Handled(ModName, ProcName, body, [](const CachedError& e) { e.Log(); });
}

// *logs and shows*: as Logs, then the error is shown to the waiting user.
template <class F>
void LogsAndShows(const char* ModName, const char* ProcName, F&& body) {
  errorforms_detail::Handled(ModName, ProcName, body, [](const CachedError& e) {
    e.Log();
    e.Display();
  });
}

// *logs and propagates*: as Logs, then the recorded error is raised on.
template <class F>
void LogsAndPropagates(const char* ModName, const char* ProcName, F&& body) {
  errorforms_detail::Handled(ModName, ProcName, body, [](const CachedError& e) {
    e.Log();
    errorforms_detail::Raise(e);
  });
}

// *ignores errors*, one statement at a time: a failing statement leaves its
// target unchanged. Returns whether the statement succeeded.
template <class F>
bool IgnoreErrors(F&& statement) {
  try {
    statement();
    return true;
  } catch (...) {
    return false;
  }
}
