#include "sandbox/WholeFile.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string_view>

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

}  // namespace

namespace {

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The staging files that an earlier writer of the file left behind when it
// was stopped before it could take them away (by a signal, a crash): named
// as the host's writer names them, ".NAME.PID.N.tmp" beside the file, plain
// files of this user, of a process that is no longer running.
void SweepStaging(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path file(path);
  const std::string prefix = "." + file.filename().string() + ".";
  std::error_code ec;
  // A folder that cannot be read keeps what it holds: the write says why it fails.
  for (fs::directory_iterator at(file.has_parent_path() ? file.parent_path() : ".", ec), end;
       !ec && at != end; at.increment(ec)) {
    const fs::directory_entry& entry = *at;
    const std::string name = entry.path().filename().string();
    if (name.size() <= prefix.size() + 4 || !name.starts_with(prefix) || !name.ends_with(".tmp")) continue;
    const std::string_view middle =
        std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - 4);
    const auto dot = middle.find('.');
    if (dot == std::string_view::npos || !AllDigits(middle.substr(0, dot)) ||
        !AllDigits(middle.substr(dot + 1)) || dot > 9)
      continue;
    const auto pid = static_cast<pid_t>(std::stol(std::string(middle.substr(0, dot))));
    // A running writer's, or one this user may not ask about, is left alone.
    if (pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    if (lstat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
      unlink(entry.path().c_str());
  }
}

}  // namespace

void Write(const std::string& path, std::string_view text) {
  SweepStaging(path);
  Writing(path, [&] { win::WriteFileAtomic(path, text); });
}

void CheckWritable(const std::string& path) {
  Writing(path, [&] { win::CheckWriteFileAtomic(path); });
}

}  // namespace sandbox::WholeFile
