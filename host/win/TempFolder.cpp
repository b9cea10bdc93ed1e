#include "host/win/TempFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace win {

namespace {

std::string g_Parent;
bool g_Missing = false;

std::string ParentFolder() {
  std::string parent = g_Parent;
  if (parent.empty()) {
    const char* tmpdir = std::getenv("TMPDIR");
    parent = (tmpdir != nullptr && tmpdir[0] == '/') ? tmpdir : "/tmp";
  }
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  return parent == "/" ? std::string() : parent;
}

// Opens the folder without following a link, so that what is checked is what
// is used; another user's folder, or a file planted in its place, is refused.
bool MakePrivate(const std::string& folder) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
  // Our own folder left open to others by an earlier run is closed again.
  if (ok && (st.st_mode & 077) != 0) ok = fchmod(fd, 0700) == 0;
  close(fd);
  return ok;
}

}  // namespace

std::string TempFolder(const std::string& Prefix) {
  if (g_Missing) return {};
  const std::string folder = ParentFolder() + "/" + Prefix + "-" + std::to_string(geteuid());
  return MakePrivate(folder) ? folder + "/" : std::string();
}

void SetTempFolderParent(const std::string& parent) {
  g_Parent = parent;
}
void SetTempFolderMissing(bool missing) {
  g_Missing = missing;
}

}  // namespace win
