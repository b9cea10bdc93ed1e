#include "host/win/TempFolder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace win {

namespace {

std::string g_Parent;
bool g_Missing = false;

// The folder's path with Name inside it.
std::string Inside(std::string folder, const std::string& Name) {
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  return folder + "/" + Name;
}

std::string ParentFolder() {
  std::string parent = g_Parent;
  if (parent.empty()) {
    const char* tmpdir = std::getenv("TMPDIR");
    parent = (tmpdir != nullptr && tmpdir[0] == '/') ? tmpdir : "/tmp";
  }
  return parent;
}

// The user's home, when it is the user's own folder that nobody else may
// write into; empty otherwise.
std::string HomeFolder() {
  std::string home;
  if (const char* env = std::getenv("HOME"); env != nullptr && env[0] == '/') {
    home = env;
  } else if (const passwd* pw = getpwuid(geteuid()); pw != nullptr && pw->pw_dir != nullptr) {
    home = pw->pw_dir;
  }
  struct stat st {};
  if (home.empty() || stat(home.c_str(), &st) != 0) return {};
  const bool own = S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 022) == 0;
  return own ? home : std::string();
}

// Opens the folder without following a link, so that what is checked is what
// is used. Only a folder of the user's own that nobody else can reach is
// taken: another user's, one open to others (files planted meanwhile stay
// planted), or a file in its place is refused, and left as it is.
bool MakePrivate(const std::string& folder) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool ok =
      fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 0777) == 0700;
  close(fd);
  return ok;
}

}  // namespace

std::string TempFolder(const std::string& Prefix) {
  if (g_Missing) return {};
  const std::string name = Prefix + "-" + std::to_string(geteuid());
  if (const std::string folder = Inside(ParentFolder(), name); MakePrivate(folder)) return folder + "/";
  if (const std::string home = HomeFolder(); !home.empty()) {
    const std::string folder = Inside(home, "." + name);
    if (MakePrivate(folder)) return folder + "/";
  }
  return {};
}

void SetTempFolderParent(const std::string& parent) {
  g_Parent = parent;
}
void SetTempFolderMissing(bool missing) {
  g_Missing = missing;
}

}  // namespace win
