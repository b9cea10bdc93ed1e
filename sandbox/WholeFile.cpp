#include "sandbox/WholeFile.h"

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

}  // namespace

void Write(const std::string& path, std::string_view text) {
  Writing(path, [&] { win::WriteFileAtomic(path, text); });
}

void CheckWritable(const std::string& path) {
  Writing(path, [&] { win::CheckWriteFileAtomic(path); });
}

}  // namespace sandbox::WholeFile
