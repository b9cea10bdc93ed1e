#include "host/dao/DBEngine.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/com/Text.h"
#include "host/dao/Connection.h"
#include "host/dao/EngineFaults.h"
#include "host/dao/SmallDisk.h"
#include "host/dao/Statement.h"

namespace dao {

namespace {
const char kSource[] = "DAO.DBEngine";
// What "PRAGMA auto_vacuum" says of a file whose freed pages can be given
// back in place.
constexpr std::int64_t kIncrementalVacuum = 2;

std::string FolderOfPath(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

[[noreturn]] void RaiseCreateError(int err, const std::string& path) {
  if (err == EEXIST) RaiseDao(daoErrDatabaseExists, kSource, "Database already exists.");
  if (err == ENOENT || err == ENOTDIR || err == ELOOP)
    RaiseDao(daoErrInvalidPath, kSource, "'" + path + "' is not a valid path.");
  if (err == EACCES || err == EPERM || err == EROFS)
    RaiseDao(daoErrCannotOpen, kSource, "Cannot open the file '" + path + "'. You may need permission.");
  if (err == ENOSPC) RaiseDao(daoErrDiskFull, kSource, "Not enough space on disk.");
  RaiseDao(daoErrDiskError, kSource, "Disk or network error.");
}

// Makes the file at path for its owner alone, only where nothing is yet,
// and only in the folder that the path names with no link on its way.
int CreateNew(const std::string& path) {
  return Connection::OpenWithoutLinksOnTheWay(path, O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC,
                                              0600);
}

// Takes away a file being made unless it was made whole.
struct RemoveUnlessDone {
  const std::string& path;
  const bool& done;
  ~RemoveUnlessDone() {
    if (!done) unlink(path.c_str());
  }
};

void SyncPath(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) RaiseDao(daoErrDiskError, kSource, "Disk or network error.");
  const int rc = fsync(fd);
  close(fd);
  if (rc != 0) RaiseDao(daoErrDiskError, kSource, "Disk or network error.");
}
}  // namespace

std::string NormalisePath(std::string path) {
  return com::ReplaceAll(std::move(path), "\\", "/");
}

DBEngine::DBEngine() : m_Faults(std::make_shared<EngineFaults>()) {}
DBEngine::~DBEngine() = default;

std::shared_ptr<Database> DBEngine::CreateDatabase(const std::string& Name, const std::string& /*Locale*/,
                                                   std::int32_t /*Options*/) {
  const std::string path = NormalisePath(Name);
  Connection::CheckPath(path, kSource);
  if (const auto action = m_Faults->TakeOpenAction()) action(path);
  if (m_Faults->Take(&EngineFaults::failOpens))
    RaiseDao(daoErrCannotOpen, kSource,
             "Cannot open the file '" + path + "'. It is in use or you need permission.");
  // The file is made here, only when nothing is there yet, and for its
  // owner alone: others are let in by whoever decides so, never by default.
  const int fd = CreateNew(path);
  if (fd < 0) RaiseCreateError(errno, path);
  close(fd);
  try {
    auto conn = Connection::Open(path, false, m_Faults);
    conn->Exec("PRAGMA auto_vacuum=INCREMENTAL", kSource);
    return std::shared_ptr<Database>(new Database(std::move(conn), path));
  } catch (...) {
    unlink(path.c_str());
    throw;
  }
}

std::shared_ptr<Database> DBEngine::OpenDatabase(const std::string& Name) {
  const std::string path = NormalisePath(Name);
  if (const auto action = m_Faults->TakeOpenAction()) action(path);
  return std::shared_ptr<Database>(new Database(Connection::Open(path, false, m_Faults), path));
}

void DBEngine::CompactDatabase(const std::string& SrcName, const std::string& DstName,
                               const std::string& /*DstLocale*/, std::int32_t /*Options*/) {
  const std::string src = NormalisePath(SrcName);
  Connection::CheckPath(src, kSource);
  const bool inPlace = DstName.empty();
  const std::string dst = inPlace ? std::string() : NormalisePath(DstName);
  if (!inPlace) Connection::CheckPath(dst, kSource);
  bool actionWhenHeld = false;
  const auto action = m_Faults->TakeCompactAction(&actionWhenHeld);
  if (action && !actionWhenHeld) action();
  if (m_Faults->TakeCompact()) RaiseDao(daoErrDiskError, kSource, "Disk or network error.");
  if (inPlace) {
    CompactInPlace(src, actionWhenHeld ? action : nullptr);
    return;
  }
  struct stat st {};
  if (lstat(dst.c_str(), &st) == 0) RaiseDao(daoErrDatabaseExists, kSource, "Database already exists.");

  // While the copy is made no other user writes the source; readers may go on.
  auto lock = Connection::Open(src, false, m_Faults);
  if (!lock->TryBeginLocked(false, kSource))
    RaiseDao(daoErrFileInUse, kSource, "Could not use '" + src + "'; file already in use.");

  // The copy starts as a private file of ours, never one that someone put there.
  const int fd = CreateNew(dst);
  if (fd < 0) RaiseCreateError(errno, dst);
  close(fd);
  bool done = false;
  const RemoveUnlessDone cleanup{dst, done};
  {
    auto reader = Connection::Open(src, true, nullptr);
    auto vacuum = reader->Prepare("VACUUM INTO ?1", kSource);
    vacuum.BindText(1, dst);
    vacuum.Step();
  }
  SyncPath(dst, O_RDONLY | O_NOFOLLOW);
  done = true;
  lock->EndLocked(kSource);
}

void DBEngine::CopyDatabase(const std::string& SrcName, const std::string& DstName) {
  const std::string src = NormalisePath(SrcName);
  const std::string dst = NormalisePath(DstName);
  Connection::CheckPath(src, kSource);
  Connection::CheckPath(dst, kSource);
  auto source = Connection::Open(src, true, m_Faults);
  // The first read takes the engine's shared lock, kept until the copy is
  // made: a save under way is waited for, and the next one waits for the
  // copy, so that it never holds pages from both sides of a save.
  source->Exec("BEGIN", kSource);
  source->Exec("SELECT count(*) FROM sqlite_master", kSource);
  struct stat st {};
  if (stat(src.c_str(), &st) != 0) RaiseCreateError(errno, src);

  // The copy starts as a private file of ours, never one that someone put there.
  const int made = CreateNew(dst);
  if (made < 0) RaiseCreateError(errno, dst);
  struct CloseAtEnd {
    int fd;
    ~CloseAtEnd() { close(fd); }
  } file{made};
  bool done = false;
  const RemoveUnlessDone cleanup{dst, done};
  {
    auto copy = Connection::Open(dst, false, nullptr);
    // A copy that fails is taken away whole: it needs no journal.
    copy->Exec("PRAGMA journal_mode=OFF", kSource);
    // Page for page, so that it keeps the source's layout.
    sqlite3_backup* backup = sqlite3_backup_init(copy->Handle(), "main", source->Handle(), "main");
    if (!backup) copy->Fail(sqlite3_extended_errcode(copy->Handle()), kSource);
    sqlite3_backup_step(backup, -1);
    if (const int rc = sqlite3_backup_finish(backup); rc != SQLITE_OK) copy->Fail(rc, kSource);
    copy->Close();
  }
  if (fchmod(file.fd, st.st_mode & 0777) != 0 || fsync(file.fd) != 0)
    RaiseDao(daoErrDiskError, kSource, "Disk or network error.");
  done = true;
}

void DBEngine::CompactInPlace(const std::string& path, const std::function<void()>& whenHeld) {
  auto conn = Connection::Open(path, false, m_Faults);
  const auto pragma = [&](const char* name) {
    auto st = conn->Prepare(std::string("PRAGMA ") + name, kSource);
    return st.Step() ? st.ColumnInt(0) : 0;
  };
  // A whole rewrite is built in memory: the only file it writes beside the
  // database is the journal.
  conn->Exec("PRAGMA temp_store=MEMORY", kSource);
  if (!conn->TryBeginLocked(true, kSource))
    RaiseDao(daoErrFileInUse, kSource, "Could not use '" + path + "'; file already in use.");
  bool incremental = false;
  try {
    incremental = pragma("auto_vacuum") == kIncrementalVacuum;
    if (whenHeld) whenHeld();
    if (incremental) {
      // Each page given back journals about one more (the page moved into
      // its place, the page that points to it), so on a nearly full disk
      // the pages go back a few at a time, each step saved before the next:
      // the journal never needs more than the room there is.
      const std::int64_t page = pragma("page_size");
      const std::int64_t room = SmallDisk::FreeBytes(FolderOfPath(path));
      const std::int64_t perStep = room < 0 ? 0 : std::max<std::int64_t>(1, room / (2 * page) - 1);
      for (;;) {
        conn->Exec("PRAGMA incremental_vacuum(" + std::to_string(perStep) + ")", kSource);
        conn->EndLocked(kSource);
        if (pragma("freelist_count") == 0) return;
        if (!conn->TryBeginLocked(true, kSource))
          RaiseDao(daoErrFileInUse, kSource, "Could not use '" + path + "'; file already in use.");
      }
    }
  } catch (...) {
    conn->AbandonLocked();
    throw;
  }
  conn->EndLocked(kSource);
  // The rewrite cannot run inside a transaction; it takes the same lock
  // itself, at once or not at all.
  conn->Exec("PRAGMA auto_vacuum=INCREMENTAL", kSource);
  conn->ExecAtOnce("VACUUM", kSource);
}

std::int64_t DBEngine::RoomToCompact(const std::string& Name) const {
  const std::string path = NormalisePath(Name);
  Connection::CheckPath(path, kSource);
  // What the file's first 100 bytes say, its numbers big-endian. The fields
  // read here are set when the file is made and change only when it is
  // rewritten whole, so they are read as they lie rather than asked of an
  // open database, which would wait on another user's lock after a record.
  constexpr char kFormatName[] = "SQLite format 3";  // with its closing NUL, 16 bytes
  constexpr int kPageSizeAt = 16;                    // two bytes; 1 stands for 65536
  constexpr int kLargestRootPageAt = 52;             // not 0: freed pages can be given back in place
  constexpr int kIncrementalAt = 64;                 // not 0: a few at a time, when asked
  unsigned char header[100] = {};
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    RaiseDao(daoErrCannotOpen, kSource, "Cannot open the file '" + path + "'. You may need permission.");
  struct stat st {};
  const bool whole =
      fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && pread(fd, header, sizeof header, 0) == sizeof header;
  close(fd);
  const std::int64_t pageField = (header[kPageSizeAt] << 8) | header[kPageSizeAt + 1];
  const std::int64_t page = pageField == 1 ? 65536 : pageField;
  if (!whole || std::memcmp(header, kFormatName, sizeof kFormatName) != 0 || page < 512)
    RaiseDao(daoErrNotADatabase, kSource,
             "Cannot open database '" + path + "'. It may not be a database, or the file may be corrupt.");
  const auto number = [&](int at) {
    return (std::int64_t{header[at]} << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
  };
  if (number(kLargestRootPageAt) != 0 && number(kIncrementalAt) != 0) return 0;
  // Each page journaled with its number and checksum, after the journal's
  // header, which takes a page at most.
  return st.st_size / page * (page + 8) + page;
}

std::int64_t DBEngine::FreeSpace(const std::string& Name) const {
  return SmallDisk::FreeBytes(FolderOfPath(NormalisePath(Name)));
}

void DBEngine::FailNextOpen(std::int32_t count) {
  std::lock_guard g(m_Faults->lock);
  m_Faults->failOpens = count;
}
void DBEngine::FailNextWrite(std::int32_t count) {
  std::lock_guard g(m_Faults->lock);
  m_Faults->failWrites = count;
}
void DBEngine::FailNextCommit(std::int32_t count) {
  std::lock_guard g(m_Faults->lock);
  m_Faults->failCommits = count;
}
void DBEngine::FailNextCompact(std::int32_t count, std::int32_t after) {
  std::lock_guard g(m_Faults->lock);
  m_Faults->failCompacts = count;
  m_Faults->compactsBeforeFailing = after;
}
void DBEngine::DuringNextCompact(CompactStep step, std::function<void()> action, std::int32_t after) {
  std::lock_guard g(m_Faults->lock);
  m_Faults->compactAction = std::move(action);
  m_Faults->compactsBeforeAction = after;
  m_Faults->actionWhenHeld = step == CompactStep::Held;
}
void DBEngine::DuringNextOpen(std::function<void(const std::string& path)> action, std::int32_t after) {
  std::lock_guard g(m_Faults->lock);
  m_Faults->openAction = std::move(action);
  m_Faults->opensBeforeAction = after;
}
void DBEngine::DuringNextLockWait(std::function<void()> action) {
  std::lock_guard g(m_Faults->lock);
  m_Faults->lockWaitAction = std::move(action);
}
void DBEngine::SetMaxPageCount(std::int32_t pages) {
  std::lock_guard g(m_Faults->lock);
  m_Faults->maxPageCount = pages;
}
void DBEngine::SetDiskSpace(std::int64_t bytes) {
  SmallDisk::SetBytes(bytes);
}
void DBEngine::ResetFaults() {
  SmallDisk::SetBytes(0);
  std::lock_guard g(m_Faults->lock);
  m_Faults->failOpens = m_Faults->failWrites = m_Faults->failCommits = m_Faults->failCompacts =
      m_Faults->maxPageCount = 0;
  m_Faults->compactsBeforeFailing = 0;
  m_Faults->compactAction = nullptr;
  m_Faults->compactsBeforeAction = 0;
  m_Faults->openAction = nullptr;
  m_Faults->opensBeforeAction = 0;
  m_Faults->lockWaitAction = nullptr;
}

}  // namespace dao
