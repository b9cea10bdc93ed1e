#include "support/modErrorHandling.h"

#include "host/win/MessageBox.h"
#include "support/modResourceAccess.h"

namespace modErrorHandling {

namespace {
std::shared_ptr<LogSink>& Sink() {
  static std::shared_ptr<LogSink> sink;
  return sink;
}
}  // namespace

void RaiseError(const com::Error& ErrObject, const std::string& ModName, const std::string& ProcName) {
  CachedError e;
  e.SetTo(ErrObject, ModName, ProcName);
  e.Raise();
}

void ShowError(const CachedError& e) {
  IgnoreErrors([&] {
    if (e.Number() == 0) return;
    win::MsgBox(e.toString(false), win::vbOKOnly | win::vbCritical, modResourceAccess::GetResString(2));
  });
}

void LogError(const CachedError& e) {
  IgnoreErrors([&] {
    if (e.Number() == 0) return;
    if (auto s = Sink()) return s->LogError(e);
    Client().LogError(e);
  });
}

void LogMessage(const std::string& Text, bool IsWarning) {
  IgnoreErrors([&] {
    if (auto s = Sink()) return s->LogMessage(Text, IsWarning);
    Client().LogMessage(Text, IsWarning);
  });
}

void SetFileVersions(const std::string& OutlookVersion, const std::string& OutlookProduct,
                     const std::string& MainVersion, const std::string& RedemptionVersion,
                     const std::string& ControlsVersion, const std::string& QuillkitVersion,
                     const std::string& KeepAliveVersion, std::optional<bool> AsyncMode) {
  Client().SetFileVersions(OutlookVersion, OutlookProduct, MainVersion, RedemptionVersion, ControlsVersion,
                           QuillkitVersion, KeepAliveVersion, AsyncMode);
}

void InitLogging() {
  Client().InitLogging();
}
void MoveErrorDatabase(const std::string& NewPath) {
  Client().MoveErrorDatabase(NewPath);
}

LoggingClient& Client() {
  static LoggingClient client;
  return client;
}

void LogWarning(const std::string& Text) {
  LogMessage(Text, true);
}

void SetLogSink(std::shared_ptr<LogSink> sink) {
  Sink() = std::move(sink);
}
std::shared_ptr<LogSink> GetLogSink() {
  return Sink();
}

}  // namespace modErrorHandling
