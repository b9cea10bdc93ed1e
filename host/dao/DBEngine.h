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
  // the engine's locale text (dbLangGeneral).
  std::shared_ptr<Database> CreateDatabase(const std::string& Name, const std::string& Locale,
                                           std::int32_t Options = 0);
  // Opens an existing database for shared reading and writing.
  std::shared_ptr<Database> OpenDatabase(const std::string& Name);
  // Writes a compacted copy of SrcName to DstName, which must not exist
  // (3204). Fails (3045) while another user has the source open for
  // writing. With dbReplaceSource the copy then replaces the source in one
  // step before the source's lock is let go.
  void CompactDatabase(const std::string& SrcName, const std::string& DstName,
                       const std::string& DstLocale = {}, std::int32_t Options = 0);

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
  // after `after` more: as it starts, or, at CopyMade, once the compacted copy
  // is made and before it replaces the source (the source is then held
  // against other writers).
  enum class CompactStep { Start, CopyMade };
  void DuringNextCompact(CompactStep step, std::function<void()> action, std::int32_t after = 0);
  void SetMaxPageCount(std::int32_t pages);
  // Test control: every database opened afterwards, and the files it
  // writes, lie on a disk of `bytes` bytes (the files of its folder
  // together): a write that would take them past it fails as on a full disk.
  // 0: the disk as it is. For the whole process, whatever engine opens.
  void SetDiskSpace(std::int64_t bytes);
  void ResetFaults();

 private:
  std::shared_ptr<EngineFaults> m_Faults;
};

// Paths may use "\" as well as "/" between folders.
std::string NormalisePath(std::string path);

}  // namespace dao
