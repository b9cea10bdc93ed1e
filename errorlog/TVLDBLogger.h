// The error-log server's one creatable class. Every error and diagnostic
// message that a deliverable reports arrives here, one call a record, and
// is appended to the error database; a record the database cannot take goes
// to the text log instead. The object knows nothing of how its calls reach
// it: the server hands each connection one object.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "support/TextLog.h"

namespace com {
class Error;
}

namespace dao {
class Database;
class DBEngine;
class Field;
class Recordset;
}  // namespace dao

class TVLDBLogger {
 public:
  TVLDBLogger();

  // Stores the database path, the size limit in kilobytes (0 stands for
  // 15360, a negative value switches the limit off) and whether LogError may
  // write the text log (default true). Opens nothing.
  void Initialize(const std::string& sDBPathAndName, std::int16_t iMaxSizeKB,
                  std::optional<bool> bFallbackToTextfile = std::nullopt);

  // Each of the two appends one row ("Errors", "Messages") and never fails
  // to its caller. Texts are stored as valid UTF-8: each sequence that is
  // not UTF-8 becomes U+FFFD, and a NUL is no part of the text.
  void LogError(const std::string& ProductName, const std::string& Message, const std::string& LastDLLError,
                std::int32_t Number, const std::string& Source, const std::string& Module,
                const std::string& Procedure, const std::string& Line, const std::string& PropogationTrail,
                const std::string& MainFileVersion, const std::string& File2Version,
                const std::string& File3Version, const std::string& File4Version,
                const std::string& File5Version, const std::string& ExtraDiagnostics);

  void LogMessage(const std::string& ProductName, const std::string& Message, bool IsWarning,
                  const std::string& MainFileVersion, const std::string& File2Version,
                  const std::string& File3Version, const std::string& File4Version,
                  const std::string& File5Version, const std::string& ExtraDiagnostics);

  // The server's own version, major.minor.revision, which every database
  // it writes carries.
  static std::string SchemaVersion();
  // The one database engine of the process, made on first use.
  static dao::DBEngine& DBEngine();

  // The names the file holds.
  static constexpr char kDatabaseFileName[] = "PLHERRORS.MDB";
  static constexpr char kSummaryQueryName[] = "Ordered Summary (Access XP Required)";
  // The product name of what the server itself logs.
  static constexpr char kOwnProductName[] = "Faultbook";

  // The share of the size limit that a trim leaves free for the records
  // after it.
  static constexpr double kRoomAfterTrim = 1.0 / 8;

 private:
  using RecordValues = TextLog::RecordValues;
  // Appends one record to Table: the fields every record has are set here,
  // Fill sets the table's own. True when the record is stored (and the size
  // limit kept); otherwise id and failure say how far it got.
  bool AppendRecord(const char* Table, const RecordValues& v,
                    const std::function<void(dao::Recordset&)>& Fill, std::int32_t& id,
                    TextLog::Reason& failure);
  // The database file that the path leads to, as the record's walk in
  // pOpenDB found it.
  std::string DatabaseFile() const;
  // Opens the database: a damaged one raises (3049), closed and untouched.
  void pOpenDB(std::shared_ptr<dao::Database>& db);
  // Reads the open file whole the first time this process opens it (and
  // again once it has been replaced): damage raises 3049.
  void CheckUndamaged(dao::Database& db, const std::string& path);
  // After the engine reported damage (3049), the file is read whole again
  // before the next record.
  void ForgetUndamaged(const com::Error& e);
  // Creates the database at path, the file DatabaseFile() gave before: it
  // appears there whole, unless another writer's has appeared first, which
  // is then left to be written into. Replacing, it takes the place of the
  // database there in one step.
  void pCreateDB(const std::string& path, bool replacing = false);
  // Draws the id; the counter stays open in `counter`, holding the file
  // against other users until it is closed, which saves the draw.
  std::int32_t pGetNextID(dao::Database& db, std::shared_ptr<dao::Recordset>& counter);
  static void pSetTextField(dao::Field& field, const std::string& value);
  static void pSetMemoField(dao::Field& field, const std::string& value);
  void pEnforceSizeLimit();
  // Whether the file is of the earlier layout: made before the engine gave
  // the pages its deletions free back in place, it shrinks only when
  // rewritten whole, which takes about its own size again beside it.
  static bool IsEarlierLayout(const std::string& path);
  // For a file of the earlier layout within its limit: it is rewritten
  // whole as soon as its disk has the room for that; until then its oldest
  // rows go, down to `after` bytes, once what it holds takes more than
  // `most`. Raises the engine's failures.
  void KeepRoomInside(const std::string& path, double most, double after);
  // Deletes the oldest rows of both tables until the open file, compacted,
  // would take no more than `size` bytes; whether any went.
  static bool DeleteOldestDownTo(dao::Database& db, double size);
  // Why the file is compacted: it is over its limit, or it is of the
  // earlier layout and is rewritten whole while there is room.
  enum class CompactReason { OverLimit, EarlierLayout };
  // What a failed compaction for that reason means for the file.
  static const char* WhatFollowsAFailedCompaction(CompactReason why);
  // pCompactDB, raising as it does; a failure (but another user's hold on
  // the file) is written to the text log the first time, saying what
  // follows for the file, and again only after a compaction of the file
  // has worked. False, without trying, while the last one failed for want
  // of room and neither the file nor the room on its disk has changed
  // since.
  bool Compact(CompactReason why);
  void pCompactDB();

  std::string m_DBPathAndName;
  std::int16_t m_MaxSizeKB = 0;
  bool m_FallbackToTextfile = false;
  std::string m_SchemaVersion;
  // The place the current record's walk reached, and the file it opened
  // there (by device and inode).
  std::string m_Place;
  std::optional<std::pair<dev_t, ino_t>> m_Opened;
};
