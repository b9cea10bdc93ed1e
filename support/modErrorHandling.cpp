#include "support/modErrorHandling.h"

#include "host/com/Object.h"
#include "host/win/MessageBox.h"
#include "support/modResourceAccess.h"

namespace modErrorHandling {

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
    Client().LogError(e);
  });
}

void LogMessage(const std::string& Text, bool IsWarning) {
  IgnoreErrors([&] { Client().LogMessage(Text, IsWarning); });
}

bool SendsMessage(bool IsWarning) {
  bool sends = false;
  IgnoreErrors([&] { sends = Client().SendsMessage(IsWarning); });
  return sends;
}

void NoteSwallowed(const char* Place, const char* File, std::int32_t Line) noexcept {
  // Raw, and the watch's own errors dropped: an IgnoreErrors here would
  // report to itself, and a watch must never fail the code it watches.
  try {
    if (!com::IsClassRegistered(kSwallowWatchProgID)) return;
    const com::Error e = com::CurrentError();
    com::CallByName(
        com::CreateObject(kSwallowWatchProgID), "Swallowed",
        {e.Number(), e.Description(), e.Source(), std::string(File) + ":" + std::to_string(Line), Place});
  } catch (...) {
    // Nothing can be done: there is no one left to tell (the watch is what
    // failed), and the caller is in the middle of swallowing an error.
  }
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

}  // namespace modErrorHandling
