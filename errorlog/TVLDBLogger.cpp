#include "errorlog/TVLDBLogger.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "errorlog/ErrorSchema.h"
#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/dao/DBEngine.h"
#include "host/win/Clock.h"
#include "host/win/Files.h"
#include "support/DatabasePlace.h"
#include "support/TextLog.h"
#include "support/modErrorHandling.h"
#include "support/modUtils.h"

#ifndef PLH_VERSION_MAJOR
#error "The build defines PLH_VERSION_MAJOR, PLH_VERSION_MINOR and PLH_VERSION_REVISION"
#endif

namespace {

constexpr std::int16_t kDefaultMaxSizeKB = 15360;
constexpr std::size_t kChunkCharacters = 32768;
constexpr std::size_t kMessageCharacters = 255;

const char kSummarySql[] =
    "SELECT ProductName, ID, Date, Procedure, Line, Number, Message, PropogationTrail, Module, Source, "
    "MainFileVersion, CurrentUser, ComputerName FROM [Errors] UNION SELECT ProductName, ID, Date, "
    "IIF(IsWarning, 'WARNING', 'INFO'), NULL, NULL, Message, NULL, NULL, NULL, MainFileVersion,  "
    "CurrentUser, "
    "ComputerName FROM [Messages] ORDER BY ProductName, ComputerName, ID;";

const char kOldestSql[] =
    "SELECT ID, 'Errors' as TableName FROM Errors UNION SELECT ID, 'Messages' as TableName FROM Messages "
    "ORDER BY "
    "ID";

// The only tables the size limit ever deletes from.
const char* const kTrimmedTables[] = {"Errors", "Messages"};

// Each table the size limit deletes from has an index on ID, so that its
// oldest row is found, and deleted, without reading the whole table: each
// row that goes costs the same however many go. A file made without it gets
// it at its first trim.
void AddIdIndexes(dao::Database& db) {
  for (const std::string table : kTrimmedTables)
    db.Execute("CREATE INDEX IF NOT EXISTS [" + table + "_ID] ON [" + table + "] (ID)");
}

template <std::size_t N>
void AppendTable(dao::Database& db, const char* name, const ErrorSchema::FieldDef (&fields)[N]) {
  auto table = db.CreateTableDef(name);
  for (const auto& def : fields) table->Fields().Append(table->CreateField(def.name, def.type, def.size));
  bool first = true;
  for (const auto& f : table->Fields().All()) {
    if (first) {
      first = false;
      continue;
    }
    f->SetAllowZeroLength(true);
    f->SetRequired(false);
  }
  db.TableDefs().Append(table);
}

// Byte offset of the character that follows the first `count` characters.
std::size_t ByteOffsetOfCharacter(const std::string& text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (seen == count) return i;
      ++seen;
    }
  }
  return text.size();
}

double FileBytes(const std::string& path) {
  return static_cast<double>(win::FileLen(path));
}

// The files this process has read whole and found undamaged, by device and
// inode: a file is read once, and again when another takes its place.
std::set<std::pair<dev_t, ino_t>>& SoundFiles() {
  static std::set<std::pair<dev_t, ino_t>> files;
  return files;
}
std::optional<std::pair<dev_t, ino_t>> FileIdentity(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return std::make_pair(st.st_dev, st.st_ino);
}

// The tries at a name to make a new file beside the database under before
// it is given up.
constexpr int kMakingTries = 8;

// A name beside the database, `kind` telling what it is for, to make a file
// under: its computer and process number tell whose it is, and a random
// part keeps anyone from making it first, which would keep the file from
// being made.
std::string MakingName(const std::string& path, const char* kind) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string part(12, ' ');
  for (char& c : part) c = kLetters[pick(random)];
  return path + "." + kind + "-" + modUtils::ComputerName() + "-" + std::to_string(getpid()) + "-" + part;
}

// Whose the file at path is, in words.
std::string WhoseFile(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return "a file";
  if (st.st_uid == geteuid()) return "a file of this user";
  return "a file of another user (" + std::to_string(st.st_uid) + ")";
}

// Makes a file beside the database `path` with `make`, under a name of its
// own (MakingName), and returns the name. A name taken by chance is tried
// again under another; a file in the way at every try raises, naming it and
// whose it is. What else keeps the file from being made is told by the
// database's name, as it keeps the database from being made; a journal in
// its way is told by its own.
std::string MakeBeside(const std::string& path, const char* kind,
                       const std::function<void(const std::string&)>& make) {
  for (int attempt = 1;; ++attempt) {
    const std::string making = MakingName(path, kind);
    try {
      make(making);
      return making;
    } catch (...) {
      const com::Error e = com::CurrentError();
      if (e.Number() == dao::daoErrDatabaseExists && attempt < kMakingTries) continue;
      if (e.Number() == dao::daoErrDatabaseExists)
        com::Raise(dao::daoErrDatabaseExists, "TVLDBLogger",
                   "The error database " + path + " is not made: " + WhoseFile(making) +
                       " is in the way at '" + making + "'.");
      com::Raise(e.Number(), e.Source(),
                 com::ReplaceAll(e.Description(), "'" + making + "'", "'" + path + "'"));
    }
  }
}

// Gives the file `from` the name `to`, where nothing may be: false when
// something is there by then, which stays, as `from` does. Raises for what
// else keeps it from the name, `from` taken away.
bool PutInPlace(const std::string& from, const std::string& to) {
  const int error = win::RenameNoReplace(from, to);
  if (error == 0) return true;
  if (error == EEXIST) return false;
  unlink(from.c_str());
  com::Raise(dao::daoErrDiskError, "TVLDBLogger",
             "The error database " + to + " could not be made: " + std::strerror(error) + ".");
}

}  // namespace

TVLDBLogger::TVLDBLogger() : m_SchemaVersion(SchemaVersion()) {}

std::string TVLDBLogger::SchemaVersion() {
  return std::to_string(PLH_VERSION_MAJOR) + "." + std::to_string(PLH_VERSION_MINOR) + "." +
         std::to_string(PLH_VERSION_REVISION);
}

dao::DBEngine& TVLDBLogger::DBEngine() {
  static std::shared_ptr<dao::DBEngine> engine = std::make_shared<dao::DBEngine>();
  return *engine;
}

void TVLDBLogger::Initialize(const std::string& sDBPathAndName, std::int16_t iMaxSizeKB,
                             std::optional<bool> bFallbackToTextfile) {
  m_DBPathAndName = sDBPathAndName;
  m_MaxSizeKB = iMaxSizeKB == 0 ? kDefaultMaxSizeKB : iMaxSizeKB;
  m_FallbackToTextfile = bFallbackToTextfile.value_or(true);
}

void TVLDBLogger::LogError(const std::string& ProductName, const std::string& Message,
                           const std::string& LastDLLError, std::int32_t Number, const std::string& Source,
                           const std::string& Module, const std::string& Procedure, const std::string& Line,
                           const std::string& PropogationTrail, const std::string& MainFileVersion,
                           const std::string& File2Version, const std::string& File3Version,
                           const std::string& File4Version, const std::string& File5Version,
                           const std::string& ExtraDiagnostics) {
  using modUtils::ValidUtf8;
  const TextLog::ErrorRecord r{ValidUtf8(ProductName),      ValidUtf8(Message),
                               ValidUtf8(LastDLLError),     Number,
                               ValidUtf8(Source),           ValidUtf8(Module),
                               ValidUtf8(Procedure),        ValidUtf8(Line),
                               ValidUtf8(PropogationTrail), ValidUtf8(MainFileVersion),
                               ValidUtf8(File2Version),     ValidUtf8(File3Version),
                               ValidUtf8(File4Version),     ValidUtf8(File5Version),
                               ValidUtf8(ExtraDiagnostics)};
  std::int32_t id = 0;
  TextLog::Reason failure;
  const bool stored = AppendRecord(
      "Errors",
      {r.ProductName, r.Message, r.MainFileVersion, r.File2Version, r.File3Version, r.File4Version,
       r.File5Version, r.ExtraDiagnostics},
      [&](dao::Recordset& rs) {
        rs.Fields("LastDLLError").SetValue(r.LastDLLError);
        rs.Fields("Number").SetValue(r.Number);
        pSetTextField(rs.Fields("Source"), r.Source);
        pSetTextField(rs.Fields("Module"), r.Module);
        pSetTextField(rs.Fields("Procedure"), r.Procedure);
        rs.Fields("Line").SetValue(r.Line);
        pSetMemoField(rs.Fields("PropogationTrail"), r.PropogationTrail);
      },
      id, failure);
  if (stored || !m_FallbackToTextfile) return;
  TextLog::WriteError(id, failure, r);
}

void TVLDBLogger::LogMessage(const std::string& ProductName, const std::string& Message, bool IsWarning,
                             const std::string& MainFileVersion, const std::string& File2Version,
                             const std::string& File3Version, const std::string& File4Version,
                             const std::string& File5Version, const std::string& ExtraDiagnostics) {
  using modUtils::ValidUtf8;
  const TextLog::MessageRecord r{
      ValidUtf8(ProductName),     ValidUtf8(Message),      IsWarning,
      ValidUtf8(MainFileVersion), ValidUtf8(File2Version), ValidUtf8(File3Version),
      ValidUtf8(File4Version),    ValidUtf8(File5Version), ValidUtf8(ExtraDiagnostics)};
  std::int32_t id = 0;
  TextLog::Reason failure;
  const bool stored = AppendRecord(
      "Messages",
      {r.ProductName, r.Message, r.MainFileVersion, r.File2Version, r.File3Version, r.File4Version,
       r.File5Version, r.ExtraDiagnostics},
      [&](dao::Recordset& rs) { rs.Fields("IsWarning").SetValue(r.IsWarning); }, id, failure);
  if (stored) return;
  TextLog::WriteMessage(id, failure, r);
}

bool TVLDBLogger::AppendRecord(const char* Table, const RecordValues& v,
                               const std::function<void(dao::Recordset&)>& Fill, std::int32_t& id,
                               TextLog::Reason& failure) {
  std::shared_ptr<dao::Database> db;
  std::shared_ptr<dao::Recordset> counter;
  // The id is used up once the counter's change is saved, whether the row
  // it was drawn for is saved with it or not.
  bool idSaved = false;
  const auto saveCounter = [&] {
    std::exchange(counter, nullptr)->Close();
    idSaved = true;
  };
  try {
    pOpenDB(db);
    auto rs = db->OpenRecordset(Table, dao::dbOpenDynaset, dao::dbAppendOnly, dao::dbOptimistic);
    rs->AddNew();
    id = pGetNextID(*db, counter);
    rs->Fields("ID").SetValue(id);
    rs->Fields("Date").SetValue(win::Now());
    pSetTextField(rs->Fields("ProductName"), v.ProductName);
    pSetTextField(rs->Fields("Message"), v.Message);
    Fill(*rs);
    pSetTextField(rs->Fields("MainFileVersion"), v.MainFileVersion);
    pSetTextField(rs->Fields("File2Version"), v.File2Version);
    pSetTextField(rs->Fields("File3Version"), v.File3Version);
    pSetTextField(rs->Fields("File4Version"), v.File4Version);
    pSetTextField(rs->Fields("File5Version"), v.File5Version);
    pSetTextField(rs->Fields("CurrentUser"), modUtils::UserName());
    pSetTextField(rs->Fields("ComputerName"), modUtils::ComputerName());
    if (dao::CharacterCount(v.Message) > kMessageCharacters)
      pSetMemoField(rs->Fields("MessageFull"), v.Message);
    pSetMemoField(rs->Fields("ExtraDiagnostics"), v.ExtraDiagnostics);
    rs->Update();
    rs->Close();
    // The row was saved inside the counter's transaction: closing the
    // counter saves both at once, one commit (and its syncs) a record.
    saveCounter();
    db->Close();
  } catch (...) {
    const com::Error e = com::CurrentError();
    failure = TextLog::Reason{0, e.Number(), e.Description()};
    ForgetUndamaged(e);
    if (counter) IgnoreErrors(saveCounter);
    // An id whose draw was not saved is given again: the record has none.
    if (!idSaved) id = 0;
    return false;
  }
  pEnforceSizeLimit();
  return true;
}

std::string TVLDBLogger::DatabaseFile() const {
  // Named by the place the record's one walk reached, so that nothing done
  // for the record (the size limit, a compaction, forgetting a damaged
  // file) walks the path again and meets a link planted since.
  return m_Place;
}

void TVLDBLogger::pOpenDB(std::shared_ptr<dao::Database>& db) {
  auto& engine = DBEngine();
  m_Place.clear();
  m_Opened.reset();
  // The engine takes a backslash between folders as well as "/"; the file
  // checks and copies must name the same file, or every record after the
  // first would try to create the database again. A link is followed, so
  // that a replaced database takes the place of the file it leads to, not
  // of the link; and a link to a file not made yet leads where it is made.
  const DatabasePlace walked = DatabasePlace::Walk(m_DBPathAndName);
  const std::string path = m_Place = walked.end.place;
  if (!walked.end.exists) {
    walked.RefuseNew();
    pCreateDB(path);
  }
  db = engine.OpenDatabase(path);
  m_Opened = db->FileIdentity();
  CheckUndamaged(*db, path);
  std::string stored;
  {
    auto rs = db->OpenRecordset("DB_Management", dao::dbOpenSnapshot);
    rs->MoveFirst();
    stored = rs->Fields("ErrorDBVersion").Value().AsString();
    rs->Close();
  }
  if (stored == m_SchemaVersion) return;

  // A database of another version is kept aside under ".old" and replaced.
  walked.RefuseNew();
  const std::string old = path + ".old";
  IgnoreErrors([&] { win::DeleteFile(old); });
  {
    // Another server writing into it waits, or goes to its text log, until
    // it is gone: a record saved into it after the copy would be lost with
    // it. The copy is made by the engine, whole, under its lock, and under a
    // name of its own, as a new database is.
    auto writers = db->OpenRecordset("DB_Management", dao::dbOpenDynaset, dao::dbDenyWrite);
    // Without a copy aside, the database stays as it is: the record goes to
    // the text log rather than the old records being lost.
    const std::string aside =
        MakeBeside(path, "old", [&](const std::string& making) { engine.CopyDatabase(path, making); });
    // A file that stayed at ".old" (another user's, in a shared folder) is
    // not replaced: the copy keeps its own name, and says so.
    if (!PutInPlace(aside, old))
      TextLog::WriteMessage(0, {},
                            {kOwnProductName,
                             "The error database " + path + " of another version is kept aside as " + aside +
                                 ": " + WhoseFile(old) + " is in the way at '" + old + "'.",
                             true, SchemaVersion(), "", "", "", "", ""});
    // The new database takes the old one's place in one step: a reader of
    // the file (a viewer, the options page's report) never finds none.
    pCreateDB(path, true);
    db->Close();
  }
  db.reset();
  db = engine.OpenDatabase(path);
  m_Opened = db->FileIdentity();
}

void TVLDBLogger::CheckUndamaged(dao::Database& db, const std::string& path) {
  const auto identity = db.FileIdentity();
  if (SoundFiles().count(identity)) return;
  const std::string damage = db.Damage();
  if (damage.empty()) {
    SoundFiles().insert(identity);
    return;
  }
  // Records would still go in, but every full read of the file fails, and
  // so would every compaction: it would grow without bound. It is left as it
  // is for its owner to rescue, and records go to the text log.
  db.Close();
  com::Raise(dao::daoErrNotADatabase, "TVLDBLogger",
             "The error database " + path + " is damaged (" + damage + "); it is left as it is.");
}

void TVLDBLogger::ForgetUndamaged(const com::Error& e) {
  if (e.Number() != dao::daoErrNotADatabase) return;
  // The file is read whole again before the next record: the one this record
  // opened, or, where opening it found it no database, the file at the place
  // the record's walk reached (forgetting one file too many costs one read).
  if (const auto identity = m_Opened ? m_Opened : FileIdentity(m_Place)) SoundFiles().erase(*identity);
}

void TVLDBLogger::pCreateDB(const std::string& path, bool replacing) {
  // The database is made whole under a name of this process's own, and only
  // then put in its place, where nothing may be by then: another server
  // making it at the same moment would otherwise open a file whose tables
  // are not made yet, and its record would fail for that. Whoever comes
  // second finds the first one's database there, and writes into it.
  std::shared_ptr<dao::Database> db;
  const std::string making = MakeBeside(path, "new", [&](const std::string& name) {
    db = DBEngine().CreateDatabase(name, dao::dbLangGeneral);
  });
  try {
    AppendTable(*db, "Errors", ErrorSchema::kErrorsFields);
    AppendTable(*db, "Messages", ErrorSchema::kMessagesFields);
    AddIdIndexes(*db);
    auto management = db->CreateTableDef("DB_Management");
    management->Fields().Append(management->CreateField("NextID", dao::dbLong));
    management->Fields().Append(management->CreateField("ErrorDBVersion", dao::dbText, 20));
    db->TableDefs().Append(management);

    auto rs = db->OpenRecordset("DB_Management", dao::dbOpenDynaset, dao::dbAppendOnly, dao::dbOptimistic);
    rs->AddNew();
    rs->Fields("NextID").SetValue(std::int32_t{1});
    rs->Fields("ErrorDBVersion").SetValue(m_SchemaVersion);
    rs->Update();
    rs->Close();

    db->CreateQueryDef(kSummaryQueryName, kSummarySql)->Close();
    db->Close();
  } catch (...) {
    // A file left half made would only take room: it goes again.
    db->Close();
    IgnoreErrors([&] { win::DeleteFile(making); });
    throw;
  }
  if (replacing) {
    try {
      win::RenameFile(making, path);
    } catch (...) {
      IgnoreErrors([&] { win::DeleteFile(making); });
      throw;
    }
    return;
  }
  // Whoever comes second leaves the first one's database in place.
  if (!PutInPlace(making, path)) unlink(making.c_str());
}

std::int32_t TVLDBLogger::pGetNextID(dao::Database& db, std::shared_ptr<dao::Recordset>& counter) {
  counter = db.OpenRecordset("DB_Management", dao::dbOpenDynaset, dao::dbDenyWrite | dao::dbDenyRead,
                             dao::dbOptimistic);
  counter->MoveFirst();
  counter->Edit();
  const std::int32_t id = counter->Fields("NextID").Value().AsLong();
  if (id == INT32_MAX) com::Raise(com::errOverflow);
  counter->Fields("NextID").SetValue(id + 1);
  counter->Update();
  return id;
}

void TVLDBLogger::pSetTextField(dao::Field& field, const std::string& value) {
  field.SetValue(value.substr(0, ByteOffsetOfCharacter(value, static_cast<std::size_t>(field.Size()))));
}

void TVLDBLogger::pSetMemoField(dao::Field& field, const std::string& value) {
  field.SetValue(std::string());
  std::size_t start = 0;
  do {
    const std::size_t end = start + ByteOffsetOfCharacter(value.substr(start), kChunkCharacters);
    field.AppendChunk(std::string_view(value).substr(start, end - start));
    start = end;
  } while (start < value.size());
}

void TVLDBLogger::pEnforceSizeLimit() {
  // Any failure ends the trim quietly: the record that called it is saved.
  IgnoreErrors([&] {
    if (m_MaxSizeKB < 0) return;
    const double limit = 1024.0 * m_MaxSizeKB;
    const double lowWater = limit * (1 - kRoomAfterTrim);
    const std::string path = DatabaseFile();
    const double bytes = FileBytes(path);
    if (bytes <= limit) {
      // A file that gives pages back in place shrinks when it is compacted
      // over its limit; one of the earlier layout needs room for that first.
      if (bytes > lowWater && IsEarlierLayout(path))
        KeepRoomInside(path, lowWater, lowWater - limit * kRoomAfterTrim);
      return;
    }
    // The oldest rows go first, and then the file is compacted once. Rows
    // go until the file, compacted, would be down to the low-water mark:
    // the records after it fill the room left under the limit before the
    // next trim, instead of each record compacting the whole file. The
    // engine tells how large the file will be once compacted, so all the
    // rows that must go are deleted before it is compacted, which then only
    // gives their pages back to the disk, needing little room beside the
    // file; and when it cannot run at all, the pages the rows left take the
    // next records, so the file grows no further.
    for (bool firstPass = true;; firstPass = false) {
      auto db = DBEngine().OpenDatabase(path);
      AddIdIndexes(*db);
      // A file that compaction alone brings within the limit keeps its rows.
      const bool deleted =
          static_cast<double>(db->CompactedSize()) > limit && DeleteOldestDownTo(*db, lowWater);
      db->Close();
      // A pass that found nothing to delete after one that compacted leaves
      // nothing for another compaction to gain.
      if (!firstPass && !deleted) return;
      if (!Compact(CompactReason::OverLimit) || FileBytes(path) <= limit) return;
    }
  });
}

void TVLDBLogger::KeepRoomInside(const std::string& path, double most, double after) {
  const std::int64_t room = DBEngine().RoomToCompact(path);
  // Rewriting it whole, once, is what lets it shrink: that is done as soon
  // as its disk has the room. A rewrite that fails anyway has been told,
  // and the file is kept as if there were no room.
  bool rewritten = false;
  if (DBEngine().FreeSpace(path) >= room)
    IgnoreErrors("TVLDBLogger.KeepRoomInside", [&] { rewritten = Compact(CompactReason::EarlierLayout); });
  if (rewritten) return;
  // Until then the file can only grow, and once over its limit it would
  // stay there: while what it holds is more than `most`, which leaves room
  // inside it for a record, the oldest rows go, down to `after`, and the
  // records that follow fill the pages they left.
  auto db = DBEngine().OpenDatabase(path);
  AddIdIndexes(*db);
  if (static_cast<double>(db->CompactedSize()) > most) DeleteOldestDownTo(*db, after);
  db->Close();
}

bool TVLDBLogger::DeleteOldestDownTo(dao::Database& db, double size) {
  // What goes is journaled until it is saved, with the pages that lead to
  // it, its index entries and the file's header: on a nearly full disk the
  // rows go a part at a time, each a quarter of the room left, saved before
  // the next, so that the journal never needs more than the room there is.
  const std::int64_t room = DBEngine().FreeSpace(db.Name());
  const double part = room < 0 ? std::numeric_limits<double>::infinity() : room / 4.0;
  bool deleted = false;
  for (bool more = true; more;) {
    more = false;
    const double until = std::max(size, static_cast<double>(db.CompactedSize()) - part);
    // The set on the oldest rows keeps other writers out while rows go;
    // closing it saves the deletions.
    auto rs = db.OpenRecordset(kOldestSql, dao::dbOpenDynaset, dao::dbDenyWrite);
    while (!rs->IsEOF() && static_cast<double>(db.CompactedSize()) > until) {
      const std::int32_t id = rs->Fields("ID").Value().AsLong();
      const std::string tableName = rs->Fields("TableName").Value().AsString();
      const char* table = nullptr;
      for (const char* t : kTrimmedTables)
        if (tableName == t) table = t;
      if (!table) break;
      db.Execute(std::string("DELETE FROM ") + table + " WHERE ID = " + std::to_string(id));
      deleted = more = true;
      rs->Requery();
    }
    rs->Close();
    more = more && static_cast<double>(db.CompactedSize()) > size;
  }
  return deleted;
}

bool TVLDBLogger::IsEarlierLayout(const std::string& path) {
  return DBEngine().RoomToCompact(path) != 0;
}

const char* TVLDBLogger::WhatFollowsAFailedCompaction(CompactReason why) {
  switch (why) {
    case CompactReason::OverLimit:
      return "it stays over its size limit, and the room its oldest records left takes the next ones.";
    case CompactReason::EarlierLayout:
      return "its oldest records go before it reaches its size limit, and the room they leave takes the "
             "next ones.";
  }
  return "";
}

bool TVLDBLogger::Compact(CompactReason why) {
  // The databases whose failed compaction has been told, until a
  // compaction of theirs works.
  static std::set<std::string> logged;
  // Where a compaction failed for want of room: the file and the room on
  // its disk then. It would only fail again, at the cost of a pass over the
  // file each record, so it waits until the file or the room has changed.
  struct Room {
    std::optional<std::pair<dev_t, ino_t>> file;
    std::int64_t bytes, free;
  };
  static std::map<std::string, Room> noRoom;
  const std::string path = DatabaseFile();
  const Room now{FileIdentity(path), win::FileLen(path), DBEngine().FreeSpace(path)};
  if (const auto it = noRoom.find(path); it != noRoom.end()) {
    if (it->second.file == now.file && it->second.bytes == now.bytes && it->second.free >= now.free)
      return false;
    noRoom.erase(it);
  }
  try {
    pCompactDB();
    logged.erase(path);
    return true;
  } catch (...) {
    const com::Error e = com::CurrentError();
    ForgetUndamaged(e);
    if (e.Number() == dao::daoErrDiskFull) noRoom[path] = now;
    // Another user's hold on the file only puts the compaction off to the
    // next record. Anything else is told once: the file keeps its size
    // until a compaction works.
    if (e.Number() != dao::daoErrFileInUse && logged.insert(path).second)
      TextLog::WriteMessage(
          0, {0, e.Number(), e.Description()},
          {kOwnProductName,
           "The error database " + path + " could not be compacted: " + WhatFollowsAFailedCompaction(why),
           true, SchemaVersion(), "", "", "", "", ""});
    throw;
  }
}

void TVLDBLogger::pCompactDB() {
  // In place, under the engine's lock: the file stays the one that other
  // servers have open, with its owner, group, mode and links, a record
  // written meanwhile is not lost, and nothing is made beside it but the
  // journal of what moves.
  DBEngine().CompactDatabase(DatabaseFile(), {});
}
