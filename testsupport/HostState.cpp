/*
 * Implements the host-state guards. Each constructor records one piece of process-wide state and
 * sets it, and its destructor writes back what was recorded. The ScopedReset subclasses only pass
 * a reset function, which their base runs at both ends.
 */
#include "testsupport/HostState.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <stdexcept>

#include "host/registry/Registry.h"
#include "host/win/Clock.h"
#include "host/win/FileVersionInfo.h"
#include "host/win/MessageBox.h"
#include "host/win/MessageLoop.h"
#include "host/win/Shell.h"
#include "host/win/SystemInfo.h"
#include "host/win/TempFolder.h"
#include "host/win/TrayIcon.h"

namespace testsupport {

namespace {
// nullopt unsets the variable; a value overwrites any existing one.
void SetEnv(const std::string& name, const std::optional<std::string>& value) {
  if (value)
    setenv(name.c_str(), value->c_str(), 1);
  else
    unsetenv(name.c_str());
}
}  // namespace

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : m_Name(std::move(name)) {
  // m_Before stays nullopt when the variable was unset, so the destructor unsets it again rather
  // than setting it to an empty string.
  if (const char* before = std::getenv(m_Name.c_str())) m_Before = before;
  SetEnv(m_Name, value);
}
ScopedEnv::~ScopedEnv() {
  SetEnv(m_Name, m_Before);
}

ScopedTempFolder::ScopedTempFolder(const std::string& parent) {
  win::SetTempFolderParent(parent);
}
ScopedTempFolder::~ScopedTempFolder() {
  // The parent before the guard is not remembered; the platform's choice always comes back.
  win::SetTempFolderParent("");
  win::SetTempFolderMissing(false);
}

ScopedClock::ScopedClock(std::shared_ptr<win::VirtualClock> clock)
    : m_Clock(std::move(clock)), m_Before(win::GetClock()) {
  win::SetClock(m_Clock);
}
ScopedClock::~ScopedClock() {
  win::SetClock(m_Before);
}

ScopedFileVersion::ScopedFileVersion(std::string path, std::uint16_t a, std::uint16_t b, std::uint16_t c,
                                     std::uint16_t d)
    : m_Path(std::move(path)) {
  win::SetFileVersion(m_Path, a, b, c, d);
}
ScopedFileVersion::~ScopedFileVersion() {
  win::RemoveFileVersion(m_Path);
}

ScopedFileSizeLimit::ScopedFileSizeLimit(std::uint64_t bytes, void (*onExceeded)(int)) {
  rlimit limit{};
  // The current limits are read first so that only the soft limit changes and the hard limit stays
  // as it was.
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("the file size limit cannot be read");
  m_Before = limit.rlim_cur;
  // The handler goes in before the limit drops, so a write past the limit never meets SIGXFSZ's
  // default action, which ends the process.
  m_HandlerBefore = signal(SIGXFSZ, onExceeded ? onExceeded : SIG_IGN);
  limit.rlim_cur = bytes;
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
    // A constructor that throws gets no destructor call, so the old handler is put back here.
    signal(SIGXFSZ, m_HandlerBefore);
    throw std::runtime_error("the file size limit cannot be set");
  }
}

// Failures are ignored here, since a destructor has no way to report them.
ScopedFileSizeLimit::~ScopedFileSizeLimit() {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = m_Before;
  setrlimit(RLIMIT_FSIZE, &limit);
  signal(SIGXFSZ, m_HandlerBefore);
}

ScopedSystemInfo::ScopedSystemInfo() : ScopedReset(&win::ResetSystemInfo) {}

ScopedRegistry::ScopedRegistry() : ScopedReset([] { reg::Registry::Instance().Reset(); }) {}

ScopedMessageBoxes::ScopedMessageBoxes() : ScopedReset([] { win::MessageBoxes::Instance().Reset(); }) {}

ScopedShell::ScopedShell() : ScopedReset([] { win::Shell::Instance().Reset(); }) {}

ScopedMessageLoop::ScopedMessageLoop()
    : ScopedReset([] {
        // Both run at the start and at the end, so posted events and tray icons from one test
        // never reach the next.
        win::MessageLoop::Instance().DiscardPosted();
        win::ClearTrayIcons();
      }) {}

}  // namespace testsupport
