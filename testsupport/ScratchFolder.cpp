#include "testsupport/ScratchFolder.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// Memory-backed when the machine has such a folder: databases and settings
// files sync every write to disk, which costs the tests time and proves
// nothing more.
fs::path Parent() {
  std::error_code ec;
  if (fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
  return fs::temp_directory_path();
}

}  // namespace

ScratchFolder::ScratchFolder() {
  std::string pattern = (Parent() / "plh-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder in " + pattern);
  m_Root = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  const auto owner = fs::perms::owner_all;
  fs::permissions(m_Root, owner, fs::perm_options::add, ec);
  // Each folder gets its rights back before the walk goes into it.
  for (auto it = fs::recursive_directory_iterator(m_Root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), owner, fs::perm_options::add, ec);
    ec.clear();
  }
  fs::remove_all(m_Root, ec);
}

std::string ScratchFolder::Make(const std::string& name, const std::string& contents) const {
  std::ofstream(Path(name), std::ios::binary) << contents;
  return Path(name);
}

}  // namespace testsupport
