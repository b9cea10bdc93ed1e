/*
 * Answers version queries from an in-memory table keyed by KeyOf. A full path first tries its
 * exact key, which counts only while a regular file exists there; otherwise it falls back to the
 * bare name in lower case. SetFileVersion packs the four parts into the two halves.
 */
#include "host/win/FileVersionInfo.h"

#include <sys/stat.h>

#include <map>

#include "host/com/Text.h"

namespace win {

namespace {

// Separators normalised to "/"; a bare name in lower case, since names match
// without regard to letter case; a full path as it is.
std::string KeyOf(const std::string& path) {
  std::string key = com::ReplaceAll(path, "\\", "/");
  // Only keys without a separator are lowered: "C:\Dir\App.exe" becomes "C:/Dir/App.exe" with its
  // case kept, while "App.exe" becomes "app.exe".
  if (key.find('/') == std::string::npos) key = com::LCase(key);
  return key;
}

std::map<std::string, FixedFileVersion>& Table() {
  static std::map<std::string, FixedFileVersion> table;
  return table;
}

bool IsFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool GetFileVersion(const std::string& path, FixedFileVersion& out) {
  const std::string key = KeyOf(path);
  if (key.empty() || key.back() == '/') return false;
  auto& table = Table();
  if (key.find('/') != std::string::npos) {
    auto it = table.find(key);
    if (it != table.end()) {
      // A registered full path whose file has gone fails here, without trying the bare name.
      if (!IsFile(key)) return false;
      out = it->second;
      return true;
    }
  }
  // For "a/B.dll", rfind finds the slash, so the bare key is "b.dll"; for a key with no slash,
  // rfind returns npos, npos + 1 wraps to 0, and the whole key is used.
  auto it = table.find(KeyOf(key.substr(key.rfind('/') + 1)));
  if (it == table.end()) return false;
  out = it->second;
  return true;
}

void SetFileVersion(const std::string& path, std::uint16_t a, std::uint16_t b, std::uint16_t c,
                    std::uint16_t d) {
  Table()[KeyOf(path)] = FixedFileVersion{(std::uint32_t{a} << 16) | b, (std::uint32_t{c} << 16) | d};
}

void RemoveFileVersion(const std::string& path) {
  Table().erase(KeyOf(path));
}

}  // namespace win
