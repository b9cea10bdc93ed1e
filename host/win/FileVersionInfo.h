// File version information: the fixed version block of a file.
//
// Files here carry no version resources, so the versions live in a table,
// and a file has no version unless it is registered. A full path answers
// only while a file exists there. A bare file name answers in any folder and
// in any letter case: libraries and programs register their own file that
// way when they load, since their files here do not lie where callers look
// for them.
#pragma once

#include <cstdint>
#include <string>

namespace win {

// As the platform hands it over: the most significant half holds the first
// two parts of the version (high and low word), the least significant half
// the other two.
struct FixedFileVersion {
  std::uint32_t FileVersionMS = 0;
  std::uint32_t FileVersionLS = 0;
};

// False when the file has no version information or does not exist.
bool GetFileVersion(const std::string& path, FixedFileVersion& out);

// Registers version a.b.c.d for a full path or a bare file name, replacing an
// earlier entry; RemoveFileVersion drops the entry again.
void SetFileVersion(const std::string& path, std::uint16_t a, std::uint16_t b, std::uint16_t c,
                    std::uint16_t d);
void RemoveFileVersion(const std::string& path);

}  // namespace win
