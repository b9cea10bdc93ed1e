// Guards for the platform's process-wide state that tests change. Each puts
// the state back when it ends, also when the test fails half-way, so that no
// test leaks into the next.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/win/VirtualClock.h"

namespace testsupport {

// An environment variable set, or removed for nullopt; its value before
// comes back.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string m_Name;
  std::optional<std::string> m_Before;
};

// The temporary folder is made under parent (empty: the platform's choice);
// afterwards the platform's choice holds again, and a folder a test made
// missing is back.
class ScopedTempFolder {
 public:
  explicit ScopedTempFolder(const std::string& parent = {});
  ~ScopedTempFolder();
  ScopedTempFolder(const ScopedTempFolder&) = delete;
  ScopedTempFolder& operator=(const ScopedTempFolder&) = delete;
};

// A virtual clock is the platform's clock; the clock before comes back.
class ScopedClock {
 public:
  explicit ScopedClock(std::shared_ptr<win::VirtualClock> clock = std::make_shared<win::VirtualClock>());
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

  const std::shared_ptr<win::VirtualClock>& Clock() const { return m_Clock; }

 private:
  std::shared_ptr<win::VirtualClock> m_Clock;
  std::shared_ptr<win::Clock> m_Before;
};

// A file version registered for a full path or a bare file name, dropped
// again afterwards.
class ScopedFileVersion {
 public:
  ScopedFileVersion(std::string path, std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d);
  ~ScopedFileVersion();
  ScopedFileVersion(const ScopedFileVersion&) = delete;
  ScopedFileVersion& operator=(const ScopedFileVersion&) = delete;

 private:
  std::string m_Path;
};

// Files of this process may grow to `bytes` at most: a write past that fails
// as on a full disk (EFBIG), and the signal it raises goes to `onExceeded`
// (by default ignored). The limit and the signal's handler before come back.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(std::uint64_t bytes, void (*onExceeded)(int) = nullptr);
  ~ScopedFileSizeLimit();
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  std::uint64_t m_Before;
  void (*m_HandlerBefore)(int);
};

// One part of the platform put in its first state when the guard starts
// and again when it ends.
class ScopedReset {
 public:
  explicit ScopedReset(void (*reset)()) : m_Reset(reset) { m_Reset(); }
  ~ScopedReset() { m_Reset(); }
  ScopedReset(const ScopedReset&) = delete;
  ScopedReset& operator=(const ScopedReset&) = delete;

 private:
  void (*m_Reset)();
};

// The system's own version and names, whatever a test says it reports.
class ScopedSystemInfo : public ScopedReset {
 public:
  ScopedSystemInfo();
};
// An empty registry with no denials.
class ScopedRegistry : public ScopedReset {
 public:
  ScopedRegistry();
};
// No message box shown and no answer waiting.
class ScopedMessageBoxes : public ScopedReset {
 public:
  ScopedMessageBoxes();
};
// The shell has been asked nothing and has no answer waiting.
class ScopedShell : public ScopedReset {
 public:
  ScopedShell();
};
// No event waiting in the message loop and no icon in the notification area.
class ScopedMessageLoop : public ScopedReset {
 public:
  ScopedMessageLoop();
};

}  // namespace testsupport
