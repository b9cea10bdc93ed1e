// The database engine: creates, opens and compacts database files. Each
// file is one SQLite database in rollback-journal mode (never write-ahead),
// so that it stays a single file that the standard command-line tool opens.
// Texts are kept as UTF-8, their sizes counted in characters, and compared
// without regard to letter case.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/dao/Database.h"

namespace dao {

struct EngineFaults;

class DBEngine {
 public:
  DBEngine();
  ~DBEngine();

  // A new, empty database, open, that only its owner may read and write.
  // Name is a full path; a file there already is refused (3204). Locale is
  // the engine's locale text (dbLangGeneral). The pages that its deletions
  // free can be given back in place, without a copy (CompactDatabase).
  std::shared_ptr<Database> CreateDatabase(const std::string& Name, const std::string& Locale,
                                           std::int32_t Options = 0);
  // Opens an existing database for shared reading and writing.
  std::shared_ptr<Database> OpenDatabase(const std::string& Name);
  // Writes a compacted copy of SrcName to DstName, which must not exist
  // (3204). Fails (3045) while another user has the source open for
  // writing.
  //
  // With DstName empty the source is compacted in place, under the
  // engine's lock on it against every other user, taken at once or refused
  // (3045): the pages its deletions freed go back to the disk, and what it
  // journals is what it moves, not a copy of the file (on a nearly full
  // disk a few pages at a time, each step saved). It stays the same
  // file, with its owner, group, mode and links, and every other user's
  // connection to it stays good. A file made without that ability is
  // rewritten whole, once (its journal as large as the file), and has it
  // from then on. No room for that fails as on a full disk (3026).
  void CompactDatabase(const std::string& SrcName, const std::string& DstName,
                       const std::string& DstLocale = {}, std::int32_t Options = 0);
  // Writes a copy of the database SrcName, page for page, to DstName,
  // which must not exist (3204) and is made without following a link
  // there, with the source's mode. The copy is the database as it stood
  // between two saves: it is read under the engine's shared lock, for which
  // it waits as an ordinary statement does (3045 beyond), and which keeps
  // other users' saves waiting until the copy is made. The copy reaches the
  // disk; whatever fails leaves nothing at DstName. The copy is not checked:
  // that is for the caller to do before it relies on it.
  void CopyDatabase(const std::string& SrcName, const std::string& DstName);
  // The room on its disk that compacting the file Name in place needs
  // beside it, in bytes, read from its header without opening it: none for
  // a file that gives the pages its deletions freed back in place (it does
  // so a few at a time, in whatever room there is); about its own size
  // again for a file made without that ability, which is rewritten whole,
  // its journal holding every page it had. Raises for a file that cannot be
  // read, or is no database.
  std::int64_t RoomToCompact(const std::string& Name) const;
  // The room left on the disk that holds the file Name, in bytes, as the
  // engine's writes find it: the small disk of SetDiskSpace while one is
  // set. -1 when it cannot be told.
  std::int64_t FreeSpace(const std::string& Name) const;

  // Test controls: the next `count` opens (also creations and the opens of a
  // compaction), writes (Update, Execute, table and query creation), saves
  // of what a deny-write set holds (as it closes) or compactions (after
  // `after` that succeed) fail; a page limit makes every database opened afterwards
  // full once it would grow past that many pages (0: no limit).
  void FailNextOpen(std::int32_t count = 1);
  void FailNextWrite(std::int32_t count = 1);
  void FailNextCommit(std::int32_t count = 1);
  void FailNextCompact(std::int32_t count = 1, std::int32_t after = 0);
  // Test control: the action runs once, inside the compaction that starts
  // after `after` more: as it starts, or, at Held, once an in-place
  // compaction holds the file against every other user, before it shrinks
  // it.
  enum class CompactStep { Start, Held };
  void DuringNextCompact(CompactStep step, std::function<void()> action, std::int32_t after = 0);
  // Test control: the action runs once, given the file's path, as the
  // CreateDatabase or OpenDatabase that starts after `after` more starts:
  // before anything of the file is looked at.
  void DuringNextOpen(std::function<void(const std::string& path)> action, std::int32_t after = 0);
  // Test control: the action runs once, the first time a connection of
  // this engine finds the file held by another user and is about to wait
  // for it; the lock is then asked for again at once.
  void DuringNextLockWait(std::function<void()> action);
  void SetMaxPageCount(std::int32_t pages);
  // Test control: every database opened afterwards, and the files it
  // writes, lie on a disk of `bytes` bytes (the files of its folder
  // together): a write that would take them past it fails as on a full disk.
  // 0: the disk as it is. For the whole process, whatever engine opens.
  void SetDiskSpace(std::int64_t bytes);
  void ResetFaults();

 private:
  void CompactInPlace(const std::string& path, const std::function<void()>& whenHeld);

  std::shared_ptr<EngineFaults> m_Faults;
};

// Paths may use "\" as well as "/" between folders.
std::string NormalisePath(std::string path);

}  // namespace dao
