// Error reporting: the handler forms every procedure uses, showing errors to
// the user, and sending errors and diagnostic lines to the error log.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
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

// What IgnoreErrors swallows leaves no trace, as it should. Tests watch it
// all the same: while one registers an object under this ProgID in the
// class table, which every deliverable's copy of this library shares,
// each swallowed error goes to its "Swallowed" method (number, description,
// source, where: the file and line of the IgnoreErrors, and the name of the
// place, when it has one). No watch is registered in production, and the
// lookup is made only for an error that was swallowed.
inline constexpr char kSwallowWatchProgID[] = "Tallyweave.SwallowWatch";
// Hands the error being swallowed to the watch, when there is one. Never
// raises. A test's watch also makes it the host's hook for the errors of
// event sinks that the host drops (com::SetDroppedErrorHook).
void NoteSwallowed(const char* Place, const char* File, std::int32_t Line) noexcept;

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

// What every form shares: runs the body; an error it raises is recorded with
// one trail entry and handed to Handle, which logs, shows, raises or
// recovers from it. What Handle returns is the procedure's result. In debug
// mode the error goes on as it came, unhandled. The body is called from one
// place only, so that the compiler can build it into the procedure as it
// would a body written there, rather than keep a second call for a mode
// that no delivered build has.
template <class F, class H>
auto Handled(const char* ModName, const char* ProcName, F&& body, H&& Handle) -> decltype(body()) {
  try {
    return body();
  } catch (...) {
    if (modUtils::InDebugMode()) throw;
    using Result = decltype(body());
    if constexpr (std::is_void_v<Result> || !std::is_void_v<std::invoke_result_t<H&, const CachedError&>>) {
      return Handle(modErrorHandling::Recorded(ModName, ProcName));
    } else {
      Handle(modErrorHandling::Recorded(ModName, ProcName));
      // Only a form that raises hands a body's error with a result to a
      // Handle with none, so it never gets here; the rethrow tells the
      // compiler as much.
      throw;
    }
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
// itself, a copy that failed half-way goes (Cleanup never raises), then the
// caller receives the error with one more trail entry.
template <class C, class F>
auto PropagatesAfter(const char* ModName, const char* ProcName, C&& Cleanup, F&& body) -> decltype(body()) {
  return errorforms_detail::Handled(ModName, ProcName, body, [&](const CachedError& e) {
    Cleanup();
    errorforms_detail::Raise(e);
  });
}

// *passes on* once a step has run: a statement whose failure must undo what
// it began (or say what it was doing) on the way out. The error reaches the
// caller unchanged, for the procedure's own form to record. Step never
// raises, and runs in debug mode too: the error goes on all the same.
template <class S, class F>
auto PassesOnAfter(S&& Step, F&& body) -> decltype(body()) {
  try {
    return body();
  } catch (...) {
    Step();
    throw;
  }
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

// *logs and recovers*: the error is logged, then Recovery, given the
// recorded error, puts things right (flags the job, ends it, ...) and gives
// the procedure's result. Recovery never raises.
template <class R, class F>
auto LogsAndRecovers(const char* ModName, const char* ProcName, R&& Recovery, F&& body) -> decltype(body()) {
  return errorforms_detail::Handled(ModName, ProcName, body, [&](const CachedError& e) {
    e.Log();
    return Recovery(e);
  });
}

// *recovers*: the recorded error is handed to Recovery, which gives the
// procedure's result and decides what becomes of the error: logged after a
// line of its own, shown, kept for later, or dropped for a fallback value.
// Recovery never raises.
template <class R, class F>
auto Recovers(const char* ModName, const char* ProcName, R&& Recovery, F&& body) -> decltype(body()) {
  return errorforms_detail::Handled(ModName, ProcName, body, Recovery);
}

// *recovers from* errors of the numbers given (an item that has gone, say),
// as Recovers does; any other error reaches the caller unchanged, for the
// procedure's own form to record.
template <class R, class F>
auto RecoversFrom(std::initializer_list<std::int32_t> Numbers, const char* ModName, const char* ProcName,
                  R&& Recovery, F&& body) -> decltype(body()) {
  return errorforms_detail::Handled(ModName, ProcName, body, [&](const CachedError& e) -> decltype(body()) {
    if (std::find(Numbers.begin(), Numbers.end(), e.Number()) == Numbers.end()) throw;
    return Recovery(e);
  });
}

// *ignores errors*, one statement at a time: a failing statement leaves its
// target unchanged. Returns whether the statement succeeded. File and Line
// say where it was called from, for a test's swallow watch.
//
// Where the failure is the statement's answer rather than a fault (a lookup
// that finds nothing, the removal of what was never added), Place names the
// place, "Module.Procedure", so that a test can accept what is swallowed
// there by that name; a comment beside it says why the failure is an answer.
template <class F>
bool IgnoreErrors(const char* Place, F&& statement, const char* File = __builtin_FILE(),
                  std::int32_t Line = __builtin_LINE()) {
  try {
    statement();
    return true;
  } catch (...) {
    modErrorHandling::NoteSwallowed(Place, File, Line);
    return false;
  }
}
template <class F>
bool IgnoreErrors(F&& statement, const char* File = __builtin_FILE(), std::int32_t Line = __builtin_LINE()) {
  return IgnoreErrors("", statement, File, Line);
}
