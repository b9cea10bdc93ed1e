#include "sandbox/WholeFile.h"

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "host/com/Error.h"
#include "host/win/Files.h"

namespace sandbox::WholeFile {

namespace {

// Why a file could not be read or written, from the run time's error.
std::string Reason(const com::Error& e) {
  switch (e.Number()) {
    case com::errDiskFull:
      return "the disk is full";
    case com::errFileNotFound:
      return "there is no such file";
    case com::errPathNotFound:
      return "there is no such folder";
    case com::errPermissionDenied:
      return "permission denied";
    case com::errPathFileAccess:
      return "it is not a plain file";
    default:
      return e.Description();
  }
}

}  // namespace

std::string Read(const std::string& path) {
  try {
    return win::ReadFile(path);
  } catch (const com::Error& e) {
    throw std::runtime_error(path + ": the file cannot be opened: " + Reason(e));
  }
}

namespace {

// Runs a write, or the check of one, saying which file could not be written, and why.
template <class F>
void Writing(const std::string& path, F write) {
  try {
    write();
  } catch (const com::Error& e) {
    throw std::runtime_error(path + ": the file cannot be written: " + Reason(e));
  }
}

// The one spelling of the place a name leads to.
std::filesystem::path Place(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path place = fs::absolute(name, ec);
  if (ec) return fs::path(name).lexically_normal();
  // As many hops as the system follows before it gives up on a loop.
  for (int hop = 0; hop < 40; ++hop) {
    const fs::path whole = fs::weakly_canonical(place, ec);
    if (ec) return place.lexically_normal();
    place = whole;
    // What is there has been followed to the end: only a link to nothing is left.
    if (!fs::is_symlink(fs::symlink_status(place, ec))) return place;
    const fs::path target = fs::read_symlink(place, ec);
    if (ec) return place;
    place = target.is_absolute() ? target : place.parent_path() / target;
  }
  return place;
}

// The place as one value: the nearest file or folder on its way that is
// there, by its identity, and the names after it that are not made yet. A
// folder that two spellings reach (through a link, mounted in two places)
// is one folder.
struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  std::string rest;
  bool operator==(const Identity&) const = default;
};

Identity IdentityOf(const std::filesystem::path& place) {
  for (std::filesystem::path there = place;; there = there.parent_path()) {
    struct stat st {};
    if (stat(there.c_str(), &st) == 0)
      return {st.st_dev, st.st_ino, place.lexically_relative(there).string()};
    // Nothing on the way can be seen: the spelling is all there is.
    if (there == there.parent_path()) return {0, 0, place.string()};
  }
}

}  // namespace

void Write(const std::string& path, std::string_view text) {
  Writing(path, [&] { win::WriteFileAtomic(path, text); });
}

void CheckWritable(const std::string& path) {
  Writing(path, [&] { win::CheckWriteFileAtomic(path); });
}

bool SameFile(const std::string& a, const std::string& b) {
  return win::SameFile(a, b) || IdentityOf(Place(a)) == IdentityOf(Place(b));
}

}  // namespace sandbox::WholeFile
