// What the platform tells about itself: its version, the user the process
// runs as and the computer's name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace win {

struct WindowsVersion {
  std::int32_t Major = 0;
  std::int32_t Minor = 0;
  std::int32_t Build = 0;
};

// False when the platform cannot report its version. Reports 6.1 unless a
// test says otherwise.
bool GetWindowsVersion(WindowsVersion& out);

// The name of the user the process runs as; none when the system cannot tell.
std::optional<std::string> UserName();
// The computer's name; none when the system cannot tell.
std::optional<std::string> ComputerName();

// Test controls. SetUserName and SetComputerName replace what the system
// reports (std::nullopt: the system cannot tell); ResetSystemInfo returns to
// the system's own names and version 6.1.
void SetWindowsVersion(std::int32_t major, std::int32_t minor);
void SetWindowsVersionFails(bool fails);
void SetUserName(std::optional<std::string> name);
void SetComputerName(std::optional<std::string> name);
void ResetSystemInfo();

}  // namespace win
