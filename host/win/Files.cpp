#include "host/win/Files.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "host/com/Error.h"

namespace win {

namespace {

std::string FolderPart(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NamePart(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The run time's number for a failed file operation on path.
[[noreturn]] void RaiseFor(int error, const std::string& path) {
  com::Raise(FileErrorNumber(error, path));
}

class Fd {
 public:
  explicit Fd(int fd) : m_fd(fd) {}
  ~Fd() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    std::swap(m_fd, other.m_fd);
    return *this;
  }
  int get() const { return m_fd; }
  // Closes now, so that a failed close is seen.
  int close() {
    const int r = ::close(m_fd);
    m_fd = -1;
    return r;
  }

 private:
  int m_fd;
};

std::mutex g_StepLock;
std::function<void(const std::string&)> g_Steps[2];

// Runs what a test has armed for this step, once.
void AtStep(FileStep step, const std::string& path) {
  std::function<void(const std::string&)> action;
  {
    std::lock_guard lock(g_StepLock);
    action = std::exchange(g_Steps[static_cast<int>(step)], nullptr);
  }
  if (action) action(path);
}

FileIdentity FileIdentityOf(const struct stat& st) {
  return {st.st_dev, st.st_ino};
}

// The rest of an open file, from where it stands; path names it in errors.
std::string ReadOpened(int fd, const std::string& path, std::size_t expected) {
  std::string contents;
  contents.reserve(expected);
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) RaiseFor(errno, path);
    if (n == 0) break;
    contents.append(buffer, static_cast<std::size_t>(n));
  }
  AtStep(FileStep::Read, path);
  return contents;
}

struct OpenFile {
  std::string contents;
  mode_t mode = 0;
};

OpenFile ReadWhole(const std::string& path) {
  // Only a file is opened: opening a pipe would wait for a writer, and a
  // device may act on being opened. Not blocking either, should something
  // else take the name in between.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) RaiseFor(errno, path);
  if (!S_ISREG(st.st_mode)) com::Raise(com::errPathFileAccess);
  Fd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) RaiseFor(errno, path);
  if (fstat(fd.get(), &st) != 0) RaiseFor(errno, path);
  if (!S_ISREG(st.st_mode)) com::Raise(com::errPathFileAccess);
  return {ReadOpened(fd.get(), path, static_cast<std::size_t>(st.st_size)),
          static_cast<mode_t>(st.st_mode & 07777)};
}

// 0, or the error that stopped the write.
int WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// What a replacement keeps of the file it replaces: its mode, and its owner
// and group where this user may give them away.
struct Identity {
  mode_t mode = 0;
  struct Owners {
    uid_t user;
    gid_t group;
  };
  std::optional<Owners> owners;
};

// Whether this user may write the file at path (from the folder `dir`),
// without changing it: 0 with the file's identity, 0 without one when there
// is no file, or the error that refuses it (ELOOP for a link, which a
// replace would cut). `which`, when asked for, is the file opened.
int CheckWritable(int dir, const std::string& path, std::optional<Identity>& identity,
                  std::optional<FileIdentity>* which = nullptr) {
  identity.reset();
  // What is there is looked at before it is opened: opening a device may
  // act on it, and a pipe that someone reads takes a writer.
  if (struct stat seen{}; fstatat(dir, path.c_str(), &seen, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(seen.st_mode)) return ELOOP;
    if (!S_ISREG(seen.st_mode)) return EISDIR;
  }
  // Not blocking: a pipe without a reader is refused, not waited on.
  Fd fd(openat(dir, path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return errno == ENOENT ? 0 : errno;
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EISDIR;
  identity = Identity{static_cast<mode_t>(st.st_mode & 07777), Identity::Owners{st.st_uid, st.st_gid}};
  if (which) *which = FileIdentityOf(st);
  return 0;
}

// CheckWritable, raising what refuses the file; `named` names it in errors.
std::optional<Identity> RequireWritable(int dir, const std::string& path, const std::string& named,
                                        std::optional<FileIdentity>* which = nullptr) {
  std::optional<Identity> identity;
  if (const int error = CheckWritable(dir, path, identity, which); error != 0) {
    if (error == ELOOP || error == EISDIR) com::Raise(com::errPathFileAccess);
    RaiseFor(error, named);
  }
  return identity;
}
std::optional<Identity> RequireWritable(const std::string& path) {
  return RequireWritable(AT_FDCWD, path, path);
}

// A hidden name beside path for a file staged to replace it, another each time.
std::string StagingName(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  const std::string folder = FolderPart(path);
  return (folder == "/" ? std::string() : folder) + "/." + NamePart(path) + "." + std::to_string(getpid()) +
         "." + std::to_string(counter++) + ".tmp";
}

// A new hidden file beside path (from the folder `dir`), open for writing
// and made with `mode` (as narrowed by the umask); -1 with errno set when
// the folder takes none.
int CreateBeside(int dir, const std::string& path, std::string& temp, mode_t mode) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = StagingName(path);
    const int fd = openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

std::atomic<bool> g_UnnamedFilesMissing{false};

// A new file without a name in the folder of path (from the folder `dir`),
// open for writing and made with `mode`; -1 where the file system makes none
// (or refuses it: the named way then says why).
int CreateUnnamedBeside(int dir, const std::string& path, mode_t mode) {
  if (g_UnnamedFilesMissing) return -1;
  return openat(dir, FolderPart(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

// The mode a file is made with that becomes `keep`'s (none: what a new file
// gets), so that its contents are never open to more users than they will be.
mode_t CreationMode(const std::optional<Identity>& keep) {
  return keep ? keep->mode & 0777 : 0666;
}

// Writes the contents into a file just made with CreationMode(keep), gives
// it what it keeps of another (none: what a new file gets) and flushes it to
// the disk: 0, or the error that stopped it.
int FillNewFile(Fd& fd, std::string_view contents, const std::optional<Identity>& keep) {
  // Only a privileged user may give a file away, and only to a group it is
  // in; what cannot be kept is the writer's own, as for any new file. Before
  // the contents: the group bits are meant for the kept group.
  if (keep)
    if (const auto& o = keep->owners; o && fchown(fd.get(), o->user, o->group) != 0)
      (void)fchown(fd.get(), static_cast<uid_t>(-1), o->group);
  int error = WriteAll(fd.get(), contents);
  // Last: changing the owner or writing clears the set-id bits, and the
  // umask may have narrowed the mode the file was made with.
  if (error == 0 && keep && fchmod(fd.get(), keep->mode) != 0) error = errno;
  if (error == 0 && fsync(fd.get()) != 0) error = errno;
  return error;
}

// FillNewFile, then closes the file: 0, or the error that stopped it.
int WriteNewFile(Fd& fd, std::string_view contents, const std::optional<Identity>& keep) {
  int error = FillNewFile(fd, contents, keep);
  if (fd.close() != 0 && error == 0) error = errno;
  return error;
}

// Where the file system allows it, the new file has no name while it is
// written, so a write stopped by a signal or a crash leaves nothing beside
// path; once whole, it takes a hidden name (temp) only to be renamed over
// path. 0 with temp named, the error that stopped it (nothing left), or -1
// where no file without a name could be made or named: nothing is left then.
int WriteUnnamedBeside(int dir, const std::string& path, std::string_view contents,
                       const std::optional<Identity>& keep, std::string& temp) {
  Fd fd(CreateUnnamedBeside(dir, path, CreationMode(keep)));
  if (fd.get() < 0) return -1;
  if (const int error = FillNewFile(fd, contents, keep); error != 0) return error;
  const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = StagingName(path);
    if (linkat(AT_FDCWD, self.c_str(), dir, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      if (fd.close() == 0) return 0;
      const int error = errno;
      unlinkat(dir, temp.c_str(), 0);
      return error;
    }
    if (errno != EEXIST) break;
  }
  // No /proc to name it through, say: the named way is taken.
  temp.clear();
  return -1;
}

// Writes contents to a new file beside path (from the folder `dir`; without
// a name while it is written, where the file system allows it), flushed to
// the disk, and returns the hidden name it has then. Raises (naming `named`)
// what stopped it, and leaves nothing then.
std::string StageBeside(int dir, const std::string& path, const std::string& named, std::string_view contents,
                        const std::optional<Identity>& keep) {
  std::string temp;
  int error = WriteUnnamedBeside(dir, path, contents, keep, temp);
  if (error < 0) {
    const int raw = CreateBeside(dir, path, temp, CreationMode(keep));
    if (raw < 0) RaiseFor(errno == EEXIST ? EIO : errno, named);
    Fd fd(raw);
    error = WriteNewFile(fd, contents, keep);
    if (error != 0) unlinkat(dir, temp.c_str(), 0);
  }
  if (error != 0) RaiseFor(error, named);
  return temp;
}

// A new or renamed name reaches the disk with its folder (`at` from `dir`).
void SyncFolder(int dir, const std::string& at) {
  Fd folder(openat(dir, at.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) fsync(folder.get());
}
void SyncFolder(const std::string& folder) {
  SyncFolder(AT_FDCWD, folder);
}

// Writes to a new file beside path (without a name while it is written,
// where the file system allows it), flushes it to the disk and renames it
// over path. keep: what the new file takes of the one it replaces; none
// leaves what a new file gets.
void WriteReplacing(const std::string& path, std::string_view contents, const std::optional<Identity>& keep) {
  if (NamePart(path).empty()) com::Raise(com::errPathFileAccess);
  const std::string temp = StageBeside(AT_FDCWD, path, path, contents, keep);
  AtStep(FileStep::Replace, path);
  if (rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(temp.c_str());
    RaiseFor(error, path);
  }
  SyncFolder(FolderPart(path));
}

std::atomic<bool> g_HardLinksMissing{false};

int MakeHardLink(const std::string& from, const std::string& to) {
  if (g_HardLinksMissing) {
    errno = EPERM;
    return -1;
  }
  return link(from.c_str(), to.c_str());
}

// RenameNoReplace from and to folders, without syncing: 0 or the error.
int RenameNoReplaceAt(int fromDir, const std::string& from, int toDir, const std::string& to) {
  int rc = renameat2(fromDir, from.c_str(), toDir, to.c_str(), RENAME_NOREPLACE);
  if (rc != 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
    // A file system that cannot be told not to replace: the place is looked
    // at just before.
    if (struct stat st{}; fstatat(toDir, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    rc = renameat(fromDir, from.c_str(), toDir, to.c_str());
  }
  return rc != 0 ? errno : 0;
}

// Whether a link that failed so says that the file system makes none, rather
// than that this one may not be made.
bool NoHardLinksHere(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
}

}  // namespace

std::int32_t FileErrorNumber(int error, const std::string& path) {
  switch (error) {
    case ENOENT:
      return FolderExists(FolderPart(path)) ? com::errFileNotFound : com::errPathNotFound;
    case ENOTDIR:
      return com::errPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return com::errPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return com::errDiskFull;
    default:
      return com::errPathFileAccess;
  }
}

bool FolderExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(const std::string& path) {
  const std::string name = NamePart(path);
  if (name.empty() || name.front() == '.') return false;
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void CopyFile(const std::string& from, const std::string& to) {
  const OpenFile source = ReadWhole(from);
  WriteReplacing(to, source.contents, Identity{source.mode, std::nullopt});
}

void DeleteFile(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) com::Raise(com::errPathFileAccess);
  if (unlink(path.c_str()) != 0) RaiseFor(errno, path);
}

void RemoveFolder(const std::string& path) {
  if (rmdir(path.c_str()) == 0) return;
  if (errno == ENOTEMPTY || errno == EEXIST || errno == ENOTDIR) com::Raise(com::errPathFileAccess);
  if (errno == ENOENT) com::Raise(com::errPathNotFound);
  RaiseFor(errno, path);
}

std::string MakeUniqueFolder(const std::string& parent, const std::string& prefix) {
  if (parent.empty()) com::Raise(com::errPathNotFound);
  std::string folder = parent;
  if (folder.empty() || folder.back() != '/') folder += '/';
  folder += prefix + "XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) RaiseFor(errno, folder);
  return folder + "/";
}

int RenameNoReplace(const std::string& from, const std::string& to) {
  if (const int error = RenameNoReplaceAt(AT_FDCWD, from, AT_FDCWD, to); error != 0) return error;
  SyncFolder(FolderPart(to));
  return 0;
}

void RenameFile(const std::string& from, const std::string& to) {
  struct stat st {};
  if (lstat(from.c_str(), &st) != 0) RaiseFor(errno, from);
  if (S_ISDIR(st.st_mode)) com::Raise(com::errPathFileAccess);
  if (rename(from.c_str(), to.c_str()) == 0) return;
  if (errno != EXDEV) RaiseFor(errno, to);
  // Another file system: copy, then remove the original.
  CopyFile(from, to);
  DeleteFile(from);
}

std::string LinkTarget(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return path;
  std::string target(resolved);
  std::free(resolved);
  return target;
}

std::string ReadFile(const std::string& path) {
  return ReadWhole(path).contents;
}

std::int64_t FileLen(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) RaiseFor(errno, path);
  if (!S_ISREG(st.st_mode)) com::Raise(com::errPathFileAccess);
  return st.st_size;
}

void WriteFileAtomic(const std::string& path, std::string_view contents) {
  WriteReplacing(path, contents, RequireWritable(path));
}

void CheckWriteFileAtomic(const std::string& path) {
  if (NamePart(path).empty()) com::Raise(com::errPathFileAccess);
  RequireWritable(path);
  if (Fd unnamed(CreateUnnamedBeside(AT_FDCWD, path, 0600)); unnamed.get() >= 0) return;
  std::string temp;
  Fd fd(CreateBeside(AT_FDCWD, path, temp, 0600));
  if (fd.get() < 0) RaiseFor(errno == EEXIST ? EIO : errno, path);
  unlink(temp.c_str());
}

bool CanWriteFileAtomic(const std::string& path) {
  try {
    CheckWriteFileAtomic(path);
    return true;
  } catch (const com::Error&) {
    return false;  // the answer asked for
  }
}

bool CopyFileNoReplace(const std::string& from, const std::string& to) {
  const OpenFile source = ReadWhole(from);
  const Identity mode{source.mode, std::nullopt};
  const std::string staging = FolderPart(to) + "/.copying-" + std::to_string(getpid()) + "-" + NamePart(to);
  WriteReplacing(staging, source.contents, mode);
  const int linked = MakeHardLink(staging, to) == 0 ? 0 : errno;
  unlink(staging.c_str());
  if (linked == 0) return true;
  if (linked == EEXIST) return false;
  if (!NoHardLinksHere(linked)) RaiseFor(linked, to);

  // Without hard links the target is made only where nothing is, and the
  // copy is written into it; a copy that fails is taken away again.
  Fd fd(open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) {
    if (errno == EEXIST) return false;
    RaiseFor(errno, to);
  }
  if (const int error = WriteNewFile(fd, source.contents, mode); error != 0) {
    unlink(to.c_str());
    RaiseFor(error, to);
  }
  SyncFolder(FolderPart(to));
  return true;
}

void SetHardLinksMissing(bool missing) {
  g_HardLinksMissing = missing;
}

void SetUnnamedFilesMissing(bool missing) {
  g_UnnamedFilesMissing = missing;
}

void DuringNextStep(FileStep step, std::function<void(const std::string& path)> action) {
  std::lock_guard lock(g_StepLock);
  g_Steps[static_cast<int>(step)] = std::move(action);
}

namespace {

// Raises, naming the part of the path that the walk found changed.
[[noreturn]] void RaiseChanged(const std::string& part) {
  com::Raise(com::errPathFileAccess, "Files",
             "The path changed at '" + part + "' while it was followed, and is not followed further.");
}

bool SameObject(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The parts of a path pushed onto `left`, the first one last, to be taken
// from its back.
void PushParts(std::vector<std::string>& left, const std::string& path) {
  std::vector<std::string> parts;
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    if (std::string part = path.substr(start, slash - start); !part.empty() && part != ".")
      parts.push_back(std::move(part));
    start = slash + 1;
  }
  left.insert(left.end(), parts.rbegin(), parts.rend());
}

// `at` followed by the parts still left, as they were given.
std::string WithRest(std::string at, const std::vector<std::string>& left) {
  for (auto it = left.rbegin(); it != left.rend(); ++it) at += "/" + *it;
  return at;
}

// The nearest file or folder on the way to a place that is there, by its
// identity, and the names after it that are not made yet.
struct PlaceIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::string rest;
  bool operator==(const PlaceIdentity&) const = default;
};

PlaceIdentity IdentityOf(const std::string& place) {
  namespace fs = std::filesystem;
  const fs::path plain = fs::path(place).lexically_normal();
  for (fs::path there = plain;; there = there.parent_path()) {
    struct stat st {};
    if (stat(there.c_str(), &st) == 0)
      return {st.st_dev, st.st_ino, plain.lexically_relative(there).string()};
    if (there == there.parent_path()) return {0, 0, plain.string()};
  }
}

}  // namespace

WalkEnd WalkPath(const std::string& path, const std::function<void(const LinkOnTheWay&)>& onLink) {
  std::vector<std::string> left;  // the parts still to walk, the next one last
  if (path.empty() || path.front() != '/') {
    std::error_code ec;
    PushParts(left, std::filesystem::current_path(ec).string() + "/" + path);
  } else {
    PushParts(left, path);
  }
  // The folder the walk is in, held open so that each step is taken from the
  // folder the step before looked into, and its path (without links; empty
  // at the top).
  Fd folder(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::string at;
  int links = 0;
  // Whether the path's last part was a link: all walked after it is where
  // it leads.
  bool linked = false;
  while (!left.empty()) {
    const std::string part = std::move(left.back());
    left.pop_back();
    if (part == "..") {
      // The folder above the one reached, not above a link's name.
      if (at.empty()) continue;
      folder = Fd(openat(folder.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
      at.erase(at.rfind('/'));
      if (folder.get() < 0) RaiseChanged(at.empty() ? "/" : at);
      continue;
    }
    const std::string next = at + "/" + part;
    struct stat seen {};
    // What cannot be looked at is not there for this user: the system's own
    // walk fails at the same part.
    if (fstatat(folder.get(), part.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0)
      return {WithRest(next, left), false, linked};
    if (S_ISLNK(seen.st_mode)) {
      // The link is read through a handle on the link looked at, so that what
      // it says and whose it is belong to one link.
      Fd link(openat(folder.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
      struct stat st {};
      if (link.get() < 0 || fstat(link.get(), &st) != 0 || !SameObject(st, seen) || !S_ISLNK(st.st_mode))
        RaiseChanged(next);
      std::string target(static_cast<std::size_t>(PATH_MAX), '\0');
      const ssize_t n = readlinkat(link.get(), "", target.data(), target.size());
      if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) RaiseChanged(next);
      target.resize(static_cast<std::size_t>(n));
      if (++links > kMostLinksFollowed)
        com::Raise(com::errPathFileAccess, "Files",
                   "The path '" + path + "' leads through more links than are followed.");
      struct stat owner {};
      if (fstat(folder.get(), &owner) != 0) RaiseChanged(at.empty() ? "/" : at);
      if (onLink) onLink({next, target, st.st_uid, owner.st_uid});
      if (left.empty()) linked = true;
      if (target.front() == '/') {
        folder = Fd(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        at.clear();
      }
      PushParts(left, target);
      continue;
    }
    if (left.empty()) return {next, true, linked};
    if (!S_ISDIR(seen.st_mode)) return {WithRest(next, left), false, linked};
    Fd inner(openat(folder.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (inner.get() < 0 || fstat(inner.get(), &st) != 0 || !SameObject(st, seen)) RaiseChanged(next);
    folder = std::move(inner);
    at = next;
  }
  return {at.empty() ? "/" : at, true, linked};
}

bool SameFile(const std::string& a, const std::string& b) {
  try {
    return IdentityOf(WalkPath(a).place) == IdentityOf(WalkPath(b).place);
  } catch (const com::Error&) {
    return false;  // the answer: a path the system would refuse names no file
  }
}

void RefuseForeignLink(const LinkOnTheWay& link) {
  if (link.owner == geteuid() || link.owner == link.folderOwner) return;
  com::Raise(com::errPathFileAccess, "Files",
             "Cannot open the file '" + link.path + "': it is a link of another user (" +
                 std::to_string(link.owner) + ") in a folder that is not theirs, and is not followed.");
}

WalkedFile ReadWalkedFile(const std::string& path, const std::function<void(const LinkOnTheWay&)>& onLink) {
  const WalkEnd end = WalkPath(path, onLink);
  WalkedFile read;
  read.place = end.place;
  read.linked = end.linked;
  const std::string name = NamePart(end.place);
  if (name.empty()) com::Raise(com::errPathFileAccess);
  Fd folder(open(FolderPart(end.place).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return read;
    RaiseFor(errno, end.place);
  }
  struct stat seen {};
  if (fstat(folder.get(), &seen) != 0) RaiseFor(errno, end.place);
  read.folder = FileIdentityOf(seen);
  if (fstatat(folder.get(), name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return read;
    RaiseFor(errno, end.place);
  }
  if (!S_ISREG(seen.st_mode)) com::Raise(com::errPathFileAccess);
  Fd fd(openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (fd.get() < 0 || fstat(fd.get(), &st) != 0) RaiseFor(errno, end.place);
  if (!S_ISREG(st.st_mode) || !SameObject(st, seen)) com::Raise(com::errPathFileAccess);
  read.file = FileIdentityOf(st);
  read.contents = ReadOpened(fd.get(), end.place, static_cast<std::size_t>(st.st_size));
  return read;
}

namespace {

// Raises for a replace that found another file, or none, where `read` found
// its own, or a file where it found none.
[[noreturn]] void RaiseNotAsRead(const WalkedFile& read, std::string why = {}) {
  if (why.empty())
    why = read.file ? "The file '" + read.place + "' is no longer the one that was read"
                    : "A file came to '" + read.place + "' after none was found there";
  com::Raise(com::errPathFileAccess, "Files", why + "; nothing was put in its place.");
}

// The folder of the file that `read` found, open, while path, walked again,
// still leads to that very file there (or, where there was none, still to
// none); raises otherwise, naming the last link on the way where the path
// now leads elsewhere.
Fd FindAgain(const std::string& path, const std::function<void(const LinkOnTheWay&)>& onLink,
             const WalkedFile& read) {
  std::optional<std::string> last;
  const WalkEnd end = WalkPath(path, [&](const LinkOnTheWay& link) {
    if (onLink) onLink(link);
    last = link.path;
  });
  const std::string name = NamePart(end.place);
  Fd folder(open(FolderPart(end.place).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat st {};
  if (folder.get() < 0 || fstat(folder.get(), &st) != 0 || FileIdentityOf(st) != read.folder ||
      name != NamePart(read.place))
    RaiseNotAsRead(read,
                   last ? "The link '" + *last + "' no longer leads to '" + read.place +
                              "', as it did when the file was read"
                        : "The folder '" + FolderPart(read.place) + "' is no longer the one it was read in");
  const bool there = fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (there ? FileIdentityOf(st) != read.file : errno != ENOENT || read.file) RaiseNotAsRead(read);
  return folder;
}

}  // namespace

void ReplaceWalkedFile(const std::string& path, const std::function<void(const LinkOnTheWay&)>& onLink,
                       const WalkedFile& read, std::string_view contents) {
  if (!read.folder) RaiseFor(ENOENT, read.place);
  if (!read.file && read.linked)
    com::Raise(com::errPathFileAccess, "Files",
               "No file is made at '" + read.place + "', where a link leads that leads to no file.");
  const std::string name = NamePart(read.place);
  Fd folder = FindAgain(path, onLink, read);
  std::optional<FileIdentity> opened;
  const std::optional<Identity> keep = RequireWritable(folder.get(), name, read.place, &opened);
  if (opened != read.file) RaiseNotAsRead(read);

  const std::string temp = StageBeside(folder.get(), name, read.place, contents, keep);
  AtStep(FileStep::Replace, read.place);
  int error = 0;
  try {
    // Looked at again last: the name may have turned while the text was written.
    FindAgain(path, onLink, read);
    if (read.file)
      error = renameat(folder.get(), temp.c_str(), folder.get(), name.c_str()) == 0 ? 0 : errno;
    else
      error = RenameNoReplaceAt(folder.get(), temp, folder.get(), name);
  } catch (const com::Error&) {
    unlinkat(folder.get(), temp.c_str(), 0);
    throw;
  }
  if (error != 0) {
    unlinkat(folder.get(), temp.c_str(), 0);
    if (error == EEXIST) RaiseNotAsRead(read);
    RaiseFor(error, read.place);
  }
  SyncFolder(folder.get(), ".");
}

}  // namespace win
