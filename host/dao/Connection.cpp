#include "host/dao/Connection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iterator>
#include <mutex>
#include <string_view>
#include <thread>

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/dao/DaoEnums.h"
#include "host/dao/SmallDisk.h"
#include "host/dao/Statement.h"

namespace dao {

void RaiseDao(std::int32_t number, const char* source, std::string description) {
  com::Raise(number, source, std::move(description));
}

namespace {

// A database is named by a path and nothing else: no in-memory database, no
// temporary one, no URI with options of its own.
bool IsPlainPath(const std::string& path) {
  if (path.empty() || path.front() != '/') return false;
  if (path.find('\0') != std::string::npos) return false;
  if (path == ":memory:" || com::IEquals(path.substr(0, 5), "file:")) return false;
  return path.back() != '/';
}

// The files the engine keeps beside a database, by the ends of their names:
// the rollback journal, and the write-ahead log with its shared memory,
// which the engine reads whenever they are there, whatever mode the
// database is in.
struct Companion {
  std::string_view end;
  const char* what;
};
constexpr Companion kCompanions[] = {
    {"-journal", "journal"}, {"-wal", "write-ahead log"}, {"-shm", "shared-memory file"}};

// The companion whose name `name` has, or none.
const Companion* CompanionOf(std::string_view name) {
  for (const auto& companion : kCompanions)
    if (name.ends_with(companion.end)) return &companion;
  return nullptr;
}

// Whether the engine may read and write a file beside the database `path`:
// a plain file with no other name, of this user's own, or of the database's
// owner (the engine run by root gives its files to the owner of the
// database, who may read the database anyway).
bool TrustedCompanion(const struct stat& companion, std::string_view path) {
  if (!S_ISREG(companion.st_mode) || companion.st_nlink != 1) return false;
  if (companion.st_uid == geteuid()) return true;
  struct stat database {};
  return lstat(std::string(path).c_str(), &database) == 0 && database.st_uid == companion.st_uid;
}

// Raises, naming it, while a file beside the database is not one the engine
// may use: another user who made one there (in a folder shared by a team,
// say) would read the pages a write saves in it, could have the engine "roll
// back" the database to whatever a journal says, or have it read, and then
// copy into the database, the rows of a write-ahead log of their own.
void RefuseForeignCompanions(const std::string& path, const char* source) {
  for (const auto& companion : kCompanions) {
    const std::string file = path + std::string(companion.end);
    struct stat st {};
    if (lstat(file.c_str(), &st) != 0 || TrustedCompanion(st, path)) continue;
    const std::string what = S_ISLNK(st.st_mode)    ? "a link"
                             : !S_ISREG(st.st_mode) ? "no plain file"
                             : st.st_nlink != 1
                                 ? "a file with another name"
                                 : "a file of another user (" + std::to_string(st.st_uid) + ")";
    RaiseDao(daoErrCannotOpen, source,
             std::string("The ") + companion.what + " '" + file + "' beside the database is " + what +
                 ": the database is neither read nor written while it is there.");
  }
}

using SystemOpen = int (*)(const char*, int, int);
SystemOpen g_SystemOpen = nullptr;

// What the engine opened first while this thread opens a database: the
// database file itself.
struct Opening {
  bool seen = false;
  struct stat opened {};
};
thread_local Opening* t_Opening = nullptr;

// Every file the engine opens passes here, judged by what was opened, not
// by its name: a file beside a database that the engine may not use
// (TrustedCompanion) is closed unread and unwritten, however late it
// appeared; and the database file a Connection opens is told by its
// descriptor.
int OpenJudged(const char* name, int flags, int mode) {
  const std::string_view path(name);
  const Companion* companion = CompanionOf(path);
  // Without waiting: a pipe put where a file is expected would otherwise
  // hold the open until someone writes into it. It is judged like anything
  // else that is no plain file. A file beside a database is made there, in
  // the folder the database was opened in.
  const int fd = (flags & O_CREAT) && companion ? Connection::OpenWithoutLinksOnTheWay(
                                                      name, flags | O_NONBLOCK, static_cast<mode_t>(mode))
                                                : g_SystemOpen(name, flags | O_NONBLOCK, mode);
  if (fd < 0) return fd;
  if (!(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  struct stat st {};
  const bool known = fstat(fd, &st) == 0;
  if (companion && !(known && TrustedCompanion(st, path.substr(0, path.size() - companion->end.size())))) {
    close(fd);
    errno = EACCES;
    return -1;
  }
  if (t_Opening && !t_Opening->seen && known) {
    t_Opening->seen = true;
    t_Opening->opened = st;
  }
  return fd;
}

void JudgeTheEnginesOpens() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
    g_SystemOpen = reinterpret_cast<SystemOpen>(system->xGetSystemCall(system, "open"));
    system->xSetSystemCall(system, "open", reinterpret_cast<sqlite3_syscall_ptr>(&OpenJudged));
  });
}

[[noreturn]] void RaiseLinkRefused(const std::string& path, const char* source) {
  RaiseDao(daoErrCannotOpen, source,
           "Cannot open the file '" + path + "': a link is in its place or on its way, and is not followed.");
}

// Raises, naming it and whose it is, for a database of another user in a
// folder that every user may write to and that keeps each user's files for
// their own (sticky): whoever put it there would read every row written
// into it. As the system does for a file opened to be made there, only a
// file of this user's own, or of the folder's owner, is written. The file
// is judged as it was opened.
void RefuseOthersFileInASharedFolder(const std::string& path, const struct stat& opened, const char* source) {
  if (opened.st_uid == geteuid()) return;
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  if (!(st.st_mode & S_ISVTX) || !(st.st_mode & S_IWOTH) || opened.st_uid == st.st_uid) return;
  RaiseDao(daoErrCannotOpen, source,
           "The database '" + path + "' is a file of another user (" + std::to_string(opened.st_uid) +
               ") in a folder that every user may write to: it is not written.");
}

}  // namespace

int Connection::OpenWithoutLinksOnTheWay(const std::string& path, int flags, mode_t mode) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return open(path.c_str(), flags, mode);
  int folder = open(path.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  for (std::size_t start = 0; folder >= 0 && start < slash;) {
    const std::size_t end = path.find('/', start);
    const std::string part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    const int inner = openat(folder, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int error = errno;
    close(folder);
    folder = inner;
    errno = error;
  }
  if (folder < 0) return -1;
  const int fd = openat(folder, path.c_str() + slash + 1, flags, mode);
  const int error = errno;
  close(folder);
  errno = error;
  return fd;
}

void Connection::CheckPath(const std::string& path, const char* source) {
  if (!IsPlainPath(path)) RaiseDao(daoErrInvalidPath, source, "'" + path + "' is not a valid path.");
}

std::shared_ptr<Connection> Connection::Open(const std::string& path, bool readOnly,
                                             std::shared_ptr<EngineFaults> faults) {
  const char* source = "DAO.DBEngine";
  CheckPath(path, source);
  JudgeTheEnginesOpens();
  // What is there is looked at before it is opened: a device may act on
  // being opened.
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) RaiseDao(daoErrFileNotFound, source, "Could not find file '" + path + "'.");
    RaiseDao(daoErrCannotOpen, source, "Cannot open the file '" + path + "'. You may need permission.");
  }
  if (S_ISLNK(st.st_mode)) RaiseLinkRefused(path, source);
  if (!S_ISREG(st.st_mode)) RaiseDao(daoErrInvalidPath, source, "'" + path + "' is not a valid path.");
  RefuseForeignCompanions(path, source);
  if (faults && faults->Take(&EngineFaults::failOpens))
    RaiseDao(daoErrCannotOpen, source,
             "Cannot open the file '" + path + "'. It is in use or you need permission.");

  std::shared_ptr<Connection> c(new Connection());
  c->m_Path = path;
  c->m_Faults = std::move(faults);
  const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOFOLLOW;
  Opening opening;
  t_Opening = &opening;
  const int rc = sqlite3_open_v2(path.c_str(), &c->m_Db, flags, SmallDisk::LayerName());
  t_Opening = nullptr;
  if (rc != SQLITE_OK) {
    const int extended = sqlite3_extended_errcode(c->m_Db);
    // The handle exists even on failure and must be released.
    sqlite3_close(c->m_Db);
    c->m_Db = nullptr;
    // A link put in the file's place since it was looked at.
    if (extended == SQLITE_CANTOPEN_SYMLINK) RaiseLinkRefused(path, source);
    RaiseDao(daoErrCannotOpen, source,
             "Cannot open the file '" + path + "'. It is in use or you need permission.");
  }
  // The file the engine holds is what counts from here, whatever the name
  // leads to by now. An open that took up a descriptor this process had
  // kept of the file opened nothing: the look before it tells the file.
  if (opening.seen) st = opening.opened;
  c->m_Identity = {st.st_dev, st.st_ino};
  if (!S_ISREG(st.st_mode)) {
    c->Close();
    RaiseDao(daoErrInvalidPath, source, "'" + path + "' is not a valid path.");
  }
  if (!readOnly) {
    try {
      RefuseOthersFileInASharedFolder(path, st, source);
    } catch (...) {
      c->Close();
      throw;
    }
  }
  sqlite3_extended_result_codes(c->m_Db, 1);
  sqlite3_busy_handler(c->m_Db, &Connection::WaitForLock, c.get());
  // Reading the schema version reads the file's header: a file that is not a
  // database fails here, on opening, as the engine's callers expect.
  c->Exec("PRAGMA schema_version", source);
  if (!readOnly) {
    // A page that deletions free whole is not written over, which would
    // journal all of it: the compaction in place gives such pages back, or
    // writes over them, anyway.
    c->Exec("PRAGMA secure_delete=FAST", source);
    // The database stays one file: a file left in write-ahead mode by some
    // other program goes back to the rollback journal. The mode is read by a
    // statement of its own, done with before the switch, which the engine
    // refuses while a statement is under way.
    bool writeAhead = false;
    {
      auto mode = c->Prepare("PRAGMA journal_mode", source);
      writeAhead = mode.Step() && com::IEquals(mode.ColumnText(0), "wal");
    }
    if (writeAhead) c->Exec("PRAGMA journal_mode=DELETE", source);
  }
  if (c->m_Faults && c->m_Faults->maxPageCount > 0)
    c->Exec("PRAGMA max_page_count=" + std::to_string(c->m_Faults->maxPageCount), source);
  return c;
}

Connection::~Connection() {
  Close();
}

void Connection::Close() {
  if (!m_Db) return;
  if (m_LockDepth > 0) sqlite3_exec(m_Db, "COMMIT", nullptr, nullptr, nullptr);
  m_LockDepth = 0;
  sqlite3_close_v2(m_Db);
  m_Db = nullptr;
}

void Connection::Exec(std::string_view sql, const char* source) {
  auto st = Prepare(sql, source);
  while (st.Step()) {
  }
}

void Connection::ExecAtOnce(std::string_view sql, const char* source) {
  if (!m_Db) RaiseDao(daoErrObjectClosed, source, "Object invalid or no longer set.");
  const WaitingAtMost atOnce(*this, 0);
  Exec(sql, source);
}

int Connection::WaitForLock(void* self, int tries) {
  auto& c = *static_cast<Connection*>(self);
  if (c.m_WaitMs <= 0) return 0;  // at once, or not at all
  const auto now = std::chrono::steady_clock::now();
  if (tries == 0) {
    c.m_WaitStarted = now;
    if (c.m_Faults)
      if (const auto action = c.m_Faults->TakeLockWaitAction()) {
        action();
        return 1;  // and the lock is asked for again at once
      }
  }
  const auto left = std::chrono::milliseconds(c.m_WaitMs) - (now - c.m_WaitStarted);
  if (left <= std::chrono::milliseconds(0)) return 0;
  // Short steps at first: a reader or a record is done within a few
  // milliseconds.
  constexpr std::chrono::milliseconds kSteps[] = {std::chrono::milliseconds(1), std::chrono::milliseconds(2),
                                                  std::chrono::milliseconds(5), std::chrono::milliseconds(10),
                                                  std::chrono::milliseconds(25)};
  const auto step = kSteps[std::min<std::size_t>(static_cast<std::size_t>(tries), std::size(kSteps) - 1)];
  std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(step, left));
  return 1;
}

Statement Connection::Prepare(std::string_view sql, const char* source) {
  if (!m_Db) RaiseDao(daoErrObjectClosed, source, "Object invalid or no longer set.");
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(m_Db, sql.data(), static_cast<int>(sql.size()), &stmt, &tail);
  if (rc != SQLITE_OK) Fail(rc, source);
  Statement result(this, stmt, source);
  if (stmt == nullptr) RaiseDao(daoErrInvalidArgument, source, "Invalid argument.");
  // One statement per call: whatever follows the first must be blank.
  for (const char* p = tail; p && p < sql.data() + sql.size(); ++p) {
    if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';')
      RaiseDao(daoErrInvalidArgument, source, "Characters found after end of SQL statement.");
  }
  return result;
}

void Connection::Fail(int rc, const char* source) const {
  const std::string message = m_Db ? sqlite3_errmsg(m_Db) : "";
  // A journal that appeared since the last look is why the engine could not
  // open or write it.
  if (const int primary = rc & 0xff; primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR)
    RefuseForeignCompanions(m_Path, source);
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      RaiseDao(daoErrFileInUse, source, "Could not use '" + m_Path + "'; file already in use.");
    case SQLITE_FULL:
      RaiseDao(daoErrDiskFull, source, "Not enough space on disk.");
    case SQLITE_IOERR:
      RaiseDao(daoErrDiskError, source, "Disk or network error.");
    case SQLITE_READONLY:
      if (rc == SQLITE_READONLY_DBMOVED)
        RaiseDao(daoErrCannotOpen, source, "The file '" + m_Path + "' was replaced while it was open.");
      RaiseDao(daoErrCannotOpen, source, "Cannot write the file '" + m_Path + "'. You may need permission.");
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      RaiseDao(daoErrCannotOpen, source,
               "Cannot open the file '" + m_Path + "'. It is in use or you need permission.");
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      RaiseDao(
          daoErrNotADatabase, source,
          "Cannot open database '" + m_Path + "'. It may not be a database, or the file may be corrupt.");
    case SQLITE_CONSTRAINT:
      if (rc == SQLITE_CONSTRAINT_NOTNULL)
        RaiseDao(daoErrFieldRequired, source, "A required field cannot contain a Null value.");
      if (rc == SQLITE_CONSTRAINT_CHECK)
        RaiseDao(daoErrZeroLength, source, "A field cannot be a zero-length string.");
      RaiseDao(daoErrEngine, source, message);
    case SQLITE_TOOBIG:
      RaiseDao(daoErrFieldTooSmall, source,
               "The field is too small to accept the amount of data you attempted to add.");
    case SQLITE_NOMEM:
      com::Raise(com::errOutOfMemory, source);
    default:
      RaiseDao(daoErrEngine, source, message.empty() ? "The database engine failed." : message);
  }
}

void Connection::CheckWriteFault(const char* source) const {
  RefuseForeignCompanions(m_Path, source);
  if (m_Faults && m_Faults->Take(&EngineFaults::failWrites))
    RaiseDao(daoErrDiskError, source, "Disk or network error.");
}

bool Connection::TakeLock(bool denyRead, const char* source, int waitMs) {
  if (!m_Db) RaiseDao(daoErrObjectClosed, source, "Object invalid or no longer set.");
  if (m_LockDepth == 0) {
    RefuseForeignCompanions(m_Path, source);
    const WaitingAtMost wait(*this, waitMs);
    const int rc =
        sqlite3_exec(m_Db, denyRead ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) return false;
    if (rc != SQLITE_OK) Fail(rc, source);
  }
  ++m_LockDepth;
  return true;
}

bool Connection::TryBeginLocked(bool denyRead, const char* source) {
  return TakeLock(denyRead, source, 0);
}

void Connection::BeginLocked(bool denyRead, const char* source, const std::string& table) {
  // A reader, or another writer saving a record, lets go within moments:
  // that is waited for, as an ordinary statement waits. A lock held longer
  // is another user's hold on the table.
  if (!TakeLock(denyRead, source, kBusyWaitMs))
    RaiseDao(daoErrTableLocked, source,
             "Could not lock table '" + table + "'; it is in use by another user.");
}

void Connection::EndLocked(const char* source) {
  if (m_LockDepth <= 0 || !m_Db) return;
  if (--m_LockDepth > 0) return;
  if (m_Faults && m_Faults->Take(&EngineFaults::failCommits)) {
    sqlite3_exec(m_Db, "ROLLBACK", nullptr, nullptr, nullptr);
    RaiseDao(daoErrDiskError, source, "Disk or network error.");
  }
  const int rc = sqlite3_exec(m_Db, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_exec(m_Db, "ROLLBACK", nullptr, nullptr, nullptr);
    Fail(rc, source);
  }
}

void Connection::AbandonLocked() {
  if (m_LockDepth <= 0 || !m_Db) return;
  m_LockDepth = 0;
  sqlite3_exec(m_Db, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace dao
