// One open handle on a database file, shared by a Database and its record
// sets. Internal to the stand-in.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "host/dao/EngineFaults.h"

struct sqlite3;

namespace dao {

class Statement;

// How long an ordinary statement waits for another user's lock before it
// fails, in milliseconds.
inline constexpr int kBusyWaitMs = 1000;

class Connection {
 public:
  // Opens an existing database file for reading and writing (or reading
  // only). Raises the engine's errors for a missing or unusable file. A link
  // at the path, or on its way, is not followed: the open fails, naming it.
  // Nor is a file beside it (its journal, a write-ahead log or its shared
  // memory) ever read or written unless it is a plain file with one name,
  // this user's own or the database owner's: the open, and every write,
  // fails naming it while it is there. For writing, a file of another user
  // in a sticky folder that every user may write to is refused, naming it
  // and its owner, unless it is the folder owner's.
  static std::shared_ptr<Connection> Open(const std::string& path, bool readOnly,
                                          std::shared_ptr<EngineFaults> faults);
  // Opens path (as open(2) does, with these flags and mode) in the folder
  // that it names with no link on its way: a folder swapped for a link by
  // whoever may rename it, between a look at the path and the open, would
  // have a file made wherever the link leads. -1 with errno set otherwise
  // (ENOTDIR or ELOOP for a link).
  static int OpenWithoutLinksOnTheWay(const std::string& path, int flags, mode_t mode);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  sqlite3* Handle() const { return m_Db; }
  const std::string& Path() const { return m_Path; }
  // The file the engine opened, by device and inode, as its descriptor told.
  std::pair<dev_t, ino_t> FileIdentity() const { return m_Identity; }
  bool IsOpen() const { return m_Db != nullptr; }
  void Close();

  // Runs one statement without results; errors raise with the given source.
  void Exec(std::string_view sql, const char* source);
  // The same without waiting for another user's lock: one in the way fails
  // it at once (3045).
  void ExecAtOnce(std::string_view sql, const char* source);
  Statement Prepare(std::string_view sql, const char* source);

  // Raises the engine error that matches the last failure on this handle.
  [[noreturn]] void Fail(int rc, const char* source) const;

  // Writes pass through here, so that tests can make them fail, and so that
  // none starts while a journal of another user lies beside the file.
  void CheckWriteFault(const char* source) const;

  // The lock that deny-read and deny-write record sets hold: a transaction,
  // which nested holders share. EndLocked commits when the last holder lets
  // go. TryBeginLocked takes it at once or is refused at once (false);
  // BeginLocked waits for it as an ordinary statement does, and raises 3262
  // beyond.
  bool TryBeginLocked(bool denyRead, const char* source);
  void BeginLocked(bool denyRead, const char* source, const std::string& table);
  void EndLocked(const char* source);
  // Lets the lock go at once, whatever its holders, saving nothing done
  // under it. Never raises.
  void AbandonLocked();

  // Checks that a database name is a plain absolute path to a file: not
  // empty, not ":memory:", not a URI. Raises "not a valid path" otherwise.
  static void CheckPath(const std::string& path, const char* source);

 private:
  Connection() = default;
  // The lock, waited for as long as waitMs at most.
  bool TakeLock(bool denyRead, const char* source, int waitMs);
  // The engine asks here whether to try again for a lock another user
  // holds: yes, until the connection's wait is over.
  static int WaitForLock(void* self, int tries);
  // A wait other than the ordinary one, for a scope.
  struct WaitingAtMost {
    WaitingAtMost(Connection& c, int ms) : conn(c), ordinary(std::exchange(c.m_WaitMs, ms)) {}
    ~WaitingAtMost() { conn.m_WaitMs = ordinary; }
    WaitingAtMost(const WaitingAtMost&) = delete;
    WaitingAtMost& operator=(const WaitingAtMost&) = delete;
    Connection& conn;
    int ordinary;
  };

  sqlite3* m_Db = nullptr;
  std::string m_Path;
  std::pair<dev_t, ino_t> m_Identity{};
  std::shared_ptr<EngineFaults> m_Faults;
  std::int32_t m_LockDepth = 0;
  int m_WaitMs = kBusyWaitMs;
  std::chrono::steady_clock::time_point m_WaitStarted;
};

// Raises an engine error with the given number and text.
[[noreturn]] void RaiseDao(std::int32_t number, const char* source, std::string description = {});

}  // namespace dao
