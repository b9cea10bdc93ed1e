/*
 * Answers the version, user and computer name from one static State, where test overrides win. The
 * version is the stored one unless marked failing. Names come from the override when set,
 * otherwise from the password database and gethostname.
 */
#include "host/win/SystemInfo.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace win {

namespace {

struct State {
  // SetWindowsVersion changes only major and minor, so the build stays 7601.
  WindowsVersion version{6, 1, 7601};
  bool versionFails = false;
  // Outer optional: overridden or not; inner: what the override reports.
  std::optional<std::optional<std::string>> userName;
  std::optional<std::optional<std::string>> computerName;
};

State& S() {
  static State state;
  return state;
}

std::optional<std::string> SystemUserName() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // When sysconf reports no limit, 16384 bytes are used for the entry's strings.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A lookup error and a missing entry both give none.
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_name == nullptr) {
    return std::nullopt;
  }
  return std::string(found->pw_name);
}

std::optional<std::string> SystemComputerName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name) != 0) return std::nullopt;
  // A truncated name need not be terminated, so the last byte is forced to zero.
  name[HOST_NAME_MAX] = '\0';
  return std::string(name);
}

}  // namespace

bool GetWindowsVersion(WindowsVersion& out) {
  if (S().versionFails) return false;
  out = S().version;
  return true;
}

std::optional<std::string> UserName() {
  return S().userName ? *S().userName : SystemUserName();
}

std::optional<std::string> ComputerName() {
  return S().computerName ? *S().computerName : SystemComputerName();
}

void SetWindowsVersion(std::int32_t major, std::int32_t minor) {
  S().version.Major = major;
  S().version.Minor = minor;
}

void SetWindowsVersionFails(bool fails) {
  S().versionFails = fails;
}
void SetUserName(std::optional<std::string> name) {
  S().userName.emplace(std::move(name));
}
void SetComputerName(std::optional<std::string> name) {
  S().computerName.emplace(std::move(name));
}
void ResetSystemInfo() {
  // Replaces the whole state, dropping both overrides and the failing switch.
  S() = State{};
}

}  // namespace win
