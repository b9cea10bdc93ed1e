#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>

#include "host/com/Error.h"
#include "host/com/ErrorNumberOf.h"
#include "host/dao/Connection.h"
#include "host/dao/DBEngine.h"
#include "testsupport/ScratchFolder.h"

namespace {

using namespace dao;

// Asks the file itself, through the engine's own library, what it holds.
std::string Ask(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      if (!out.empty()) out += "|";
      const auto* t = sqlite3_column_text(st, 0);
      out += t ? reinterpret_cast<const char*>(t) : "NULL";
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

class DaoTest : public testsupport::ScratchFolderTest {
 protected:
  // A table "T" with one field of each kind.
  std::shared_ptr<Database> CreateSample() {
    auto db = m_Engine.CreateDatabase(m_Path, dbLangGeneral);
    auto t = db->CreateTableDef("T");
    t->Fields().Append(t->CreateField("ID", dbLong));
    t->Fields().Append(t->CreateField("When", dbDate));
    t->Fields().Append(t->CreateField("Name", dbText, 5));
    t->Fields().Append(t->CreateField("Notes", dbMemo));
    t->Fields().Append(t->CreateField("Flag", dbBoolean));
    for (const char* n : {"Name", "Notes"}) t->Fields().Item(n).SetAllowZeroLength(true);
    db->TableDefs().Append(t);
    return db;
  }

  void AddRow(Database& db, std::int32_t id, const std::string& notes = "n") {
    auto rs = db.OpenRecordset("T", dbOpenDynaset, dbAppendOnly);
    rs->AddNew();
    rs->Fields("ID").SetValue(id);
    rs->Fields("Notes").SetValue(notes);
    rs->Update();
    rs->Close();
  }

  // A file that `make` makes at `path` is refused (3204) where a file is,
  // or a link to where none is yet, which it leaves as it is.
  void ExpectMadeOnlyWhereNothingIs(const std::string& path, const std::function<void()>& make) {
    std::ofstream(path) << "";
    EXPECT_EQ(com::ErrorNumberOf(make), daoErrDatabaseExists);
    std::filesystem::remove(path);
    std::filesystem::create_symlink(m_Root + "/elsewhere.mdb", path);
    EXPECT_EQ(com::ErrorNumberOf(make), daoErrDatabaseExists);
    EXPECT_FALSE(std::filesystem::exists(m_Root + "/elsewhere.mdb"));
    std::filesystem::remove(path);
  }

  DBEngine m_Engine;
  const std::string m_Path = m_Root + "/test.mdb";
};

TEST_F(DaoTest, TableKeepsFieldsInOrderAndValuesRoundTripInOneRollbackFile) {
  auto db = CreateSample();
  auto rs = db->OpenRecordset("T", dbOpenDynaset, dbAppendOnly, dbOptimistic);
  rs->AddNew();
  rs->Fields("id").SetValue(std::int32_t{42});
  rs->Fields("When").SetValue(com::Date::FromParts(2011, 3, 5, 21, 7, 9));
  rs->Fields("Name").SetValue("héllo");  // five characters, six bytes
  rs->Fields("Notes").AppendChunk("ab");
  rs->Fields("Notes").AppendChunk("cd");
  rs->Fields("Flag").SetValue(true);
  rs->Update();
  rs->Close();
  db->Close();

  db = m_Engine.OpenDatabase(m_Path);
  auto snap = db->OpenRecordset("T", dbOpenSnapshot);
  snap->MoveFirst();
  EXPECT_EQ(snap->Fields("ID").Value().AsLong(), 42);
  EXPECT_EQ(snap->Fields("When").Value().AsString(), "2011-03-05 21:07:09");
  EXPECT_EQ(snap->Fields("Name").Value().AsString(), "héllo");
  EXPECT_EQ(snap->Fields("Name").Size(), 5);
  EXPECT_EQ(snap->Fields("Notes").Value().AsString(), "abcd");
  EXPECT_TRUE(snap->Fields("Flag").Value().AsBool());
  EXPECT_EQ(com::ErrorNumberOf([&] { snap->Edit(); }), daoErrReadOnly);
  EXPECT_EQ(com::ErrorNumberOf([&] { snap->Fields("Missing"); }), daoErrItemNotFound);
  db->Close();

  EXPECT_EQ(Ask(m_Path, "SELECT name FROM pragma_table_info('T')"), "ID|When|Name|Notes|Flag");
  EXPECT_EQ(Ask(m_Path, "PRAGMA journal_mode"), "delete");
  EXPECT_EQ(Ask(m_Path, "PRAGMA integrity_check"), "ok");
  EXPECT_FALSE(std::filesystem::exists(m_Path + "-journal"));
  EXPECT_FALSE(std::filesystem::exists(m_Path + "-wal"));
}

TEST_F(DaoTest, ValuesAreCheckedAgainstTheFieldsKindSizeAndSettings) {
  auto db = CreateSample();
  auto t = db->CreateTableDef("Strict");
  t->Fields().Append(t->CreateField("Code", dbText, 3));
  auto must = t->CreateField("Must", dbLong);
  must->SetRequired(true);
  t->Fields().Append(must);
  db->TableDefs().Append(t);

  struct Row {
    const char* table;
    const char* field;
    com::Variant value;
    int error;  // of SetValue, or of Update when the value itself is taken
  } rows[] = {
      {"T", "ID", "123", 0},
      {"T", "ID", " -7 ", 0},
      {"T", "ID", "-2147483648", 0},
      {"T", "ID", "2147483648", daoErrConversion},
      {"T", "ID", "12abc", daoErrConversion},
      {"T", "ID", "1.5", daoErrConversion},
      {"T", "ID", "", daoErrConversion},
      {"T", "ID", "0x10", daoErrConversion},
      {"T", "Name", "ééééé", 0},
      {"T", "Name", "éééééé", daoErrFieldTooSmall},
      {"T", "Name", "", 0},                      // zero length allowed there
      {"Strict", "Code", "", daoErrZeroLength},  // and not here
      {"Strict", "Must", com::Variant(), daoErrFieldRequired},
      {"T", "When", "2011-03-05 21:07:09", 0},
      {"T", "When", "yesterday", daoErrConversion},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.table) + "." + r.field + " = '" + r.value.AsString() + "'");
    auto rs = db->OpenRecordset(r.table, dbOpenDynaset, dbAppendOnly);
    rs->AddNew();
    if (std::string(r.table) == "Strict" && std::string(r.field) == "Code") rs->Fields("Must").SetValue(1);
    if (std::string(r.table) == "Strict" && std::string(r.field) == "Must") rs->Fields("Code").SetValue("x");
    EXPECT_EQ(com::ErrorNumberOf([&] {
                rs->Fields(r.field).SetValue(r.value);
                rs->Update();
              }),
              r.error);
  }
  auto rs = db->OpenRecordset("T");
  EXPECT_EQ(com::ErrorNumberOf([&] { rs->Update(); }), daoErrUpdateWithoutEdit);
  EXPECT_EQ(com::ErrorNumberOf([&] { rs->Fields("ID").SetValue(1); }), daoErrUpdateWithoutEdit);
}

TEST_F(DaoTest, EditChangesTheCurrentRowAndAnUnsavedRowIsDropped) {
  auto db = CreateSample();
  AddRow(*db, 1);
  auto rs = db->OpenRecordset("T", dbOpenDynaset);
  rs->MoveFirst();
  rs->Edit();
  rs->Fields("ID").SetValue(rs->Fields("ID").Value().AsLong() + 1);
  rs->Update();
  rs->AddNew();
  rs->Fields("ID").SetValue(99);
  rs->Close();  // never updated
  EXPECT_EQ(Ask(m_Path, "SELECT group_concat(ID) FROM T"), "2");
}

TEST_F(DaoTest, DenyReadAndWriteHoldsTheFileAgainstOthers) {
  auto db = CreateSample();
  AddRow(*db, 1);
  auto other = m_Engine.OpenDatabase(m_Path);

  auto held = db->OpenRecordset("T", dbOpenDynaset, dbDenyWrite | dbDenyRead);
  EXPECT_EQ(com::ErrorNumberOf([&] { other->OpenRecordset("T", dbOpenDynaset, dbDenyWrite | dbDenyRead); }),
            daoErrTableLocked);
  EXPECT_EQ(com::ErrorNumberOf([&] { other->OpenRecordset("T", dbOpenSnapshot); }), daoErrFileInUse);
  EXPECT_EQ(com::ErrorNumberOf([&] { m_Engine.CompactDatabase(m_Path, m_Root + "/c.mdb"); }),
            daoErrFileInUse);
  EXPECT_FALSE(std::filesystem::exists(m_Root + "/c.mdb"));
  EXPECT_EQ(com::ErrorNumberOf([&] { m_Engine.CompactDatabase(m_Path, ""); }), daoErrFileInUse);
  held->MoveFirst();
  held->Edit();
  held->Fields("ID").SetValue(5);
  held->Update();
  held->Close();

  auto rs = other->OpenRecordset("T", dbOpenDynaset, dbDenyWrite | dbDenyRead);
  EXPECT_EQ(rs->Fields("ID").Value().AsLong(), 5);
}

// A set that holds the file waits for another user who reads it, or saves a
// write, to let go, and then holds it; a hold that lasts refuses it (3262)
// as before, and the other user's work goes on.
TEST_F(DaoTest, ASetThatHoldsTheFileWaitsForAReaderOrAWriteToLetGo) {
  auto db = CreateSample();
  AddRow(*db, 1);
  struct Row {
    const char* what;
    const char* hold;  // what the other user holds
    bool letsGo;       // as the set starts to wait
  } rows[] = {
      {"a reader", "BEGIN; SELECT count(*) FROM T", true},
      {"a writer saving", "BEGIN IMMEDIATE; INSERT INTO T (ID) VALUES (2)", true},
      {"a reader that stays", "BEGIN; SELECT count(*) FROM T", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(m_Path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, r.hold, nullptr, nullptr, nullptr), SQLITE_OK);
    if (r.letsGo)
      m_Engine.DuringNextLockWait(
          [&] { EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK); });
    const auto hold = [&] {
      auto held = db->OpenRecordset("T", dbOpenDynaset, dbDenyWrite | dbDenyRead);
      held->AddNew();
      held->Fields("ID").SetValue(std::int32_t{3});
      held->Update();
      held->Close();
    };
    EXPECT_EQ(com::ErrorNumberOf(hold), r.letsGo ? 0 : daoErrTableLocked);
    m_Engine.ResetFaults();
    EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), r.letsGo ? SQLITE_ERROR : SQLITE_OK)
        << "the other user's work goes on";
    sqlite3_close(other);
  }
  EXPECT_EQ(Ask(m_Path, "SELECT group_concat(ID) FROM T"), "1,3,2,3");
}

// A compaction in place takes its lock on the file at once or is refused
// (3045): it never waits for another user to let go, as an ordinary
// statement does, so a server that trims holds up none of its clients, and
// the other user's work is not disturbed.
TEST_F(DaoTest, ACompactionsLockIsTakenAtOnceOrRefused) {
  struct Row {
    const char* what;
    const char* layout;  // run on the file before it is filled
    const char* hold;    // what the other user holds
  } rows[] = {
      {"a reader, a file made here", "", "BEGIN; SELECT count(*) FROM T"},
      {"a writer, a file made here", "", "BEGIN IMMEDIATE; INSERT INTO T (ID) VALUES (99)"},
      {"a reader, a file made without the means", "PRAGMA auto_vacuum = NONE; VACUUM",
       "BEGIN; SELECT count(*) FROM T"},
      {"a writer, a file made without the means", "PRAGMA auto_vacuum = NONE; VACUUM",
       "BEGIN IMMEDIATE; INSERT INTO T (ID) VALUES (99)"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    std::filesystem::remove(m_Path);
    auto db = CreateSample();
    db->Close();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(m_Path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, r.layout, nullptr, nullptr, nullptr), SQLITE_OK);
    db = m_Engine.OpenDatabase(m_Path);
    for (int i = 1; i <= 40; ++i) AddRow(*db, i, std::string(2000, 'x'));
    db->Execute("DELETE FROM T WHERE ID < 39");
    db->Close();
    const auto size = std::filesystem::file_size(m_Path);
    ASSERT_EQ(sqlite3_exec(other, r.hold, nullptr, nullptr, nullptr), SQLITE_OK);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(com::ErrorNumberOf([&] { m_Engine.CompactDatabase(m_Path, ""); }), daoErrFileInUse);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kBusyWaitMs))
        << "refused at once, not after waiting";
    EXPECT_EQ(std::filesystem::file_size(m_Path), size);
    EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK)
        << "the other user's work goes on";
    sqlite3_close(other);
    m_Engine.CompactDatabase(m_Path, "");
    EXPECT_LT(std::filesystem::file_size(m_Path), size) << "and once it has let go, it is compacted";
  }
}

TEST_F(DaoTest, QueriesAndSavedQueriesReadButDoNotWrite) {
  auto db = CreateSample();
  auto union_ = "SELECT ID, 'T' as TableName FROM T UNION SELECT ID + 100, 'U' FROM T ORDER BY ID";
  EXPECT_EQ(com::ErrorNumberOf([&] { db->OpenRecordset(union_)->MoveFirst(); }), daoErrNoCurrentRecord);
  auto rs = db->OpenRecordset(union_);
  EXPECT_TRUE(rs->IsEOF());
  AddRow(*db, 7);
  AddRow(*db, 3);
  EXPECT_TRUE(rs->IsEOF()) << "until the query runs again";
  rs->Requery();
  EXPECT_FALSE(rs->IsEOF());
  EXPECT_EQ(rs->Fields("ID").Value().AsLong(), 3);
  rs->MoveFirst();
  EXPECT_EQ(rs->Fields("ID").Value().AsLong(), 3);
  EXPECT_EQ(rs->Fields("TableName").Value().AsString(), "T");
  EXPECT_EQ(com::ErrorNumberOf([&] { rs->AddNew(); }), daoErrReadOnly);

  auto q = db->CreateQueryDef("Ordered (Both)",
                              "SELECT ID, IIF(Flag, 'YES', 'NO') AS F FROM [T] ORDER BY ID DESC;");
  q->Close();
  EXPECT_EQ(com::ErrorNumberOf([&] { db->CreateQueryDef("ordered (both)", "SELECT 1"); }),
            daoErrObjectExists);
  auto v = db->OpenRecordset("Ordered (Both)");
  EXPECT_EQ(v->Fields("ID").Value().AsLong(), 7);
  EXPECT_EQ(v->Fields("F").Value().AsString(), "NO");

  db->Execute("DELETE FROM T WHERE ID = 3");
  EXPECT_EQ(Ask(m_Path, "SELECT group_concat(ID) FROM T"), "7");
  EXPECT_EQ(com::ErrorNumberOf([&] { db->Execute("DELETE FROM T; DELETE FROM T"); }), daoErrInvalidArgument);
  EXPECT_EQ(com::ErrorNumberOf([&] { db->OpenRecordset("Nothing"); }), daoErrInputNotFound);
  db->Close();
  EXPECT_EQ(com::ErrorNumberOf([&] { rs->MoveFirst(); }), daoErrObjectClosed)
      << "closing a database closes its sets";
}

TEST_F(DaoTest, NamesArePathsOnly) {
  struct Row {
    std::string name;
    int error;
  } rows[] = {
      {"", daoErrInvalidPath},
      {":memory:", daoErrInvalidPath},
      {"file:" + m_Path + "?mode=memory", daoErrInvalidPath},
      {"FILE:" + m_Path, daoErrInvalidPath},
      {"relative.mdb", daoErrInvalidPath},
      {m_Root + "/", daoErrInvalidPath},
      {m_Root + "/missing/x.mdb", daoErrFileNotFound},
      {m_Root + "/absent.mdb", daoErrFileNotFound},
      {m_Root, daoErrInvalidPath},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(com::ErrorNumberOf([&] { m_Engine.OpenDatabase(r.name); }), r.error);
  }
  EXPECT_EQ(com::ErrorNumberOf([&] { m_Engine.CreateDatabase(":memory:", dbLangGeneral); }),
            daoErrInvalidPath);
  EXPECT_EQ(com::ErrorNumberOf([&] { m_Engine.CreateDatabase(m_Root + "/missing/x.mdb", dbLangGeneral); }),
            daoErrInvalidPath);
  CreateSample()->Close();
  EXPECT_EQ(com::ErrorNumberOf([&] { m_Engine.CreateDatabase(m_Path, dbLangGeneral); }),
            daoErrDatabaseExists);
  EXPECT_NO_THROW(m_Engine.OpenDatabase(m_Root + "\\test.mdb")) << "either separator";

  const std::string text = m_Root + "/text.mdb";
  std::ofstream(text) << "not a database at all, just some text that is long enough to hold a header";
  EXPECT_EQ(com::ErrorNumberOf([&] { m_Engine.OpenDatabase(text); }), daoErrNotADatabase);
  EXPECT_EQ(com::ErrorNumberOf([&] { m_Engine.RoomToCompact(text); }), daoErrNotADatabase);
}

TEST_F(DaoTest, CompactionShrinksIntoANewFile) {
  auto db = CreateSample();
  for (int i = 1; i <= 40; ++i) AddRow(*db, i, std::string(2000, 'x'));
  db->Execute("DELETE FROM T WHERE ID > 2");
  const std::int64_t reckoned = db->CompactedSize();
  db->Close();
  const auto before = std::filesystem::file_size(m_Path);
  const std::string copy = m_Root + "/copy.mdb";

  ExpectMadeOnlyWhereNothingIs(copy, [&] { m_Engine.CompactDatabase(m_Path, copy); });

  m_Engine.CompactDatabase(m_Path, copy);
  EXPECT_LT(std::filesystem::file_size(copy), before);
  EXPECT_EQ(std::filesystem::file_size(copy), static_cast<std::uintmax_t>(reckoned))
      << "the compacted size is known before compacting";
  EXPECT_EQ(std::filesystem::file_size(m_Path), before);
  EXPECT_EQ(Ask(copy, "SELECT group_concat(ID) FROM T"), "1,2");
  EXPECT_EQ(Ask(copy, "SELECT sql FROM sqlite_master WHERE name = 'T'"),
            Ask(m_Path, "SELECT sql FROM sqlite_master WHERE name = 'T'"));
  struct stat st {};
  ASSERT_EQ(stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u) << "a new compacted copy is private";
}

// A copy is the database as it stood at its last save, page for page: a
// save under way is not in it, one that holds the file against every
// reader is waited for as an ordinary statement waits, then refused (3045),
// and a copy that is not made leaves nothing. It is made only where nothing
// is, never through a link, and keeps the source's mode.
TEST_F(DaoTest, ACopyIsTheDatabaseAsOfItsLastSave) {
  auto db = CreateSample();
  for (int i = 1; i <= 40; ++i) AddRow(*db, i, std::string(2000, 'x'));
  db->Execute("DELETE FROM T WHERE ID > 2");
  db->Close();
  chmod(m_Path.c_str(), 0640);
  const std::string copy = m_Root + "/copy.mdb";

  ExpectMadeOnlyWhereNothingIs(copy, [&] { m_Engine.CopyDatabase(m_Path, copy); });

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(m_Path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; INSERT INTO T (ID) VALUES (99)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_EQ(com::ErrorNumberOf([&] { m_Engine.CopyDatabase(m_Path, copy); }), daoErrFileInUse);
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_FALSE(std::filesystem::exists(copy + "-journal"));
  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK; BEGIN IMMEDIATE; INSERT INTO T (ID) VALUES (99)", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);

  m_Engine.CopyDatabase(m_Path, copy);
  EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK)
      << "the other user's save goes on once the copy is made";
  sqlite3_close(other);
  EXPECT_EQ(Ask(copy, "SELECT group_concat(ID) FROM T"), "1,2") << "without the save under way";
  EXPECT_EQ(Ask(m_Path, "SELECT group_concat(ID) FROM T"), "1,2,99");
  EXPECT_EQ(Ask(copy, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(Ask(copy, "PRAGMA page_count"), Ask(m_Path, "PRAGMA page_count")) << "page for page";
  EXPECT_EQ(m_Engine.RoomToCompact(copy), 0) << "it gives pages back in place, as the source does";
  EXPECT_FALSE(std::filesystem::exists(copy + "-journal"));
  struct stat st {};
  ASSERT_EQ(stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// In place, the file shrinks to what it reckoned and stays the same file:
// its mode and links are kept, and a user who had it open before goes on
// reading and writing it. A file made without the means to give pages back
// in place (by an older engine, say) is rewritten whole once, and has them
// from then on.
TEST_F(DaoTest, CompactionInPlaceKeepsTheFileAndItsUsers) {
  struct Row {
    const char* name;
    const char* before;  // run on the file before it is filled
    int mapPages;        // what the means take in pages, on top of what was reckoned
  } rows[] = {
      {"a file made here", "", 0},
      {"a file made without the means", "PRAGMA auto_vacuum = NONE; VACUUM", 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    std::filesystem::remove(m_Path);
    std::filesystem::remove(m_Root + "/linked.mdb");
    CreateSample()->Close();
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(m_Path.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, r.before, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    auto db = m_Engine.OpenDatabase(m_Path);
    for (int i = 1; i <= 40; ++i) AddRow(*db, i, std::string(2000, 'x'));
    db->Execute("DELETE FROM T WHERE ID < 39");
    const std::int64_t reckoned = db->CompactedSize();
    chmod(m_Path.c_str(), 0640);
    std::filesystem::create_hard_link(m_Path, m_Root + "/linked.mdb");
    struct stat st {};
    ASSERT_EQ(stat(m_Path.c_str(), &st), 0);
    const ino_t inode = st.st_ino;
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(m_Path));
    if (r.mapPages == 0) {
      EXPECT_EQ(m_Engine.RoomToCompact(m_Path), 0) << "a few pages at a time, in whatever room there is";
    } else {
      EXPECT_GT(m_Engine.RoomToCompact(m_Path), size) << "a journal of the whole file";
    }

    m_Engine.CompactDatabase(m_Path, "");
    EXPECT_EQ(
        std::filesystem::file_size(m_Path),
        static_cast<std::uintmax_t>(reckoned) + r.mapPages * std::stoul(Ask(m_Path, "PRAGMA page_size")));
    ASSERT_EQ(stat(m_Path.c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, inode);
    EXPECT_EQ(st.st_nlink, 2u);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Ask(m_Path, "PRAGMA auto_vacuum"), "2") << "it gives pages back in place from now on";
    EXPECT_EQ(m_Engine.RoomToCompact(m_Path), 0);
    AddRow(*db, 41);
    db->Close();
    EXPECT_EQ(Ask(m_Path, "SELECT group_concat(ID) FROM T"), "39,40,41");
    EXPECT_EQ(Ask(m_Path, "PRAGMA integrity_check"), "ok");
    EXPECT_FALSE(std::filesystem::exists(m_Path + "-journal"));
  }
}

// A set left open holds its rows until it is closed: closing the database
// closes it, and when its rows cannot be saved the caller is told once the
// file is closed, rather than the rows going in silence.
TEST_F(DaoTest, CloseReportsASetThatCouldNotSaveItsRowsOnceTheFileIsClosed) {
  auto db = CreateSample();
  auto held = db->OpenRecordset("T", dbOpenDynaset, dbDenyWrite);
  held->AddNew();
  held->Fields("ID").SetValue(std::int32_t{1});
  held->Update();
  m_Engine.FailNextCommit();
  EXPECT_EQ(com::ErrorNumberOf([&] { db->Close(); }), daoErrDiskError);
  EXPECT_EQ(com::ErrorNumberOf([&] { db->OpenRecordset("T"); }), daoErrObjectClosed);
  EXPECT_EQ(Ask(m_Path, "SELECT count(*) FROM T"), "0");
  // The file is free for the next user.
  db = m_Engine.OpenDatabase(m_Path);
  AddRow(*db, 2);
  db->Close();
  EXPECT_EQ(Ask(m_Path, "SELECT group_concat(ID) FROM T"), "2");
}

// On a small disk the files of a database's folder share its room: a row
// that would take them past it fails as on a full disk, and so does a
// compaction whose copy finds no room beside the source.
TEST_F(DaoTest, OnASmallDiskWhatDoesNotFitFailsAsOnAFullDisk) {
  auto db = CreateSample();
  for (int i = 1; i <= 20; ++i) AddRow(*db, i, std::string(2000, 'x'));
  db->Close();
  const auto size = static_cast<std::int64_t>(std::filesystem::file_size(m_Path));
  const std::string copy = m_Root + "/copy.mdb";
  struct ScopedDisk {
    DBEngine& engine;
    ~ScopedDisk() { engine.ResetFaults(); }
  } disk{m_Engine};
  m_Engine.SetDiskSpace(size + 32 * 1024);
  db = m_Engine.OpenDatabase(m_Path);
  EXPECT_EQ(com::ErrorNumberOf([&] { AddRow(*db, 21, std::string(60000, 'y')); }), daoErrDiskFull);
  AddRow(*db, 22, "fits");
  db->Close();
  EXPECT_EQ(com::ErrorNumberOf([&] { m_Engine.CompactDatabase(m_Path, copy); }), daoErrDiskFull);
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_LE(static_cast<std::int64_t>(std::filesystem::file_size(m_Path)), size + 32 * 1024);
  // In place, only what moves is journaled: that fits.
  db = m_Engine.OpenDatabase(m_Path);
  db->Execute("DELETE FROM T WHERE ID <= 4");
  db->Close();
  m_Engine.CompactDatabase(m_Path, "");
  EXPECT_LT(static_cast<std::int64_t>(std::filesystem::file_size(m_Path)), size);
  EXPECT_EQ(m_Engine.FreeSpace(m_Path),
            size + 32 * 1024 - static_cast<std::int64_t>(std::filesystem::file_size(m_Path)))
      << "the room left on the small disk";

  m_Engine.SetDiskSpace(3 * size);
  m_Engine.CompactDatabase(m_Path, copy);
  EXPECT_EQ(Ask(copy, "SELECT count(*) FROM T"), "17");
}

// A database is opened without following a link, in its place or on its
// way, and a journal beside it that is not a plain file of this user's with
// one name is never used: the open, or the write, fails naming it. One that
// appears after every look is still neither read nor written: the
// library's own open of it is refused, whoever opens the file.
TEST_F(DaoTest, NeitherALinkNorAJournalOfAnotherKindIsFollowedOrUsed) {
  auto db = CreateSample();
  AddRow(*db, 1);
  db->Close();
  const std::string journal = m_Path + "-journal";
  const std::string other = Make("other.txt", "mine");
  const auto contents = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  std::filesystem::create_symlink(m_Path, Path("link.mdb"));
  std::filesystem::create_directory_symlink(m_Root, Path("folder"));
  for (const std::string& link :
       {Path("link.mdb"), Path("folder/") + std::filesystem::path(m_Path).filename().string()}) {
    SCOPED_TRACE(link);
    try {
      m_Engine.OpenDatabase(link);
      ADD_FAILURE() << "opened through a link";
    } catch (const com::Error& e) {
      EXPECT_EQ(e.Number(), daoErrCannotOpen);
      EXPECT_NE(e.Description().find("a link is in its place or on its way"), std::string::npos)
          << e.Description();
    }
  }

  auto open = m_Engine.OpenDatabase(m_Path);
  std::filesystem::create_hard_link(other, journal);
  try {
    open->Execute("INSERT INTO T (ID) VALUES (2)");
    ADD_FAILURE() << "written beside another name of a file";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Description(), "The journal '" + journal +
                                   "' beside the database is a file with another name: the database is "
                                   "neither read nor written while it is there.");
  }
  // Straight through the library, past every look of the engine's.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(m_Path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  EXPECT_NE(sqlite3_exec(raw, "INSERT INTO T (ID) VALUES (3)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
  EXPECT_EQ(contents(other), "mine");
  open->Close();
  std::filesystem::remove(journal);
  EXPECT_EQ(Ask(m_Path, "SELECT group_concat(ID) FROM T"), "1");
}

// A pipe that another user makes at the journal's name once the database
// is open keeps no read waiting for a writer that never comes: the read
// fails, naming it. A read left waiting is let go when the test gives up.
TEST_F(DaoTest, APipeAtTheJournalKeepsNoReadWaiting) {
  auto made = CreateSample();
  AddRow(*made, 1);
  made->Close();
  const std::string journal = m_Path + "-journal";
  auto db = m_Engine.OpenDatabase(m_Path);
  ASSERT_EQ(mkfifo(journal.c_str(), 0666), 0);
  auto read = std::async(std::launch::async, [&]() -> std::string {
    try {
      db->OpenRecordset("SELECT count(*) AS N FROM T", dbOpenSnapshot);
      return "read";
    } catch (const com::Error& e) {
      return e.Description();
    }
  });
  int writer = -1;
  if (read.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ADD_FAILURE() << "the read waits for a writer at the pipe";
    writer = open(journal.c_str(), O_RDWR);
  }
  EXPECT_EQ(read.get(), "The journal '" + journal +
                            "' beside the database is no plain file: the database is neither read nor "
                            "written while it is there.");
  if (writer >= 0) close(writer);
  db->Close();
  std::filesystem::remove(journal);
  EXPECT_EQ(Ask(m_Path, "SELECT group_concat(ID) FROM T"), "1");
}

// A folder that is swapped for a link while files are made in it (by
// whoever may rename it) has none made where the link leads: each new file
// is made in the folder its path names without a link, or not at all, and
// so is the journal of a write into it.
TEST_F(DaoTest, NoFileIsMadeThroughAFolderSwappedForALink) {
  constexpr int kTries = 1500;
  CreateSample()->Close();
  const std::string team = Path("team");
  const std::string elsewhere = Path("elsewhere");
  std::filesystem::create_directories(team);
  std::filesystem::create_directories(elsewhere);
  struct Row {
    const char* what;
    std::function<void(const std::string&)> make;
  } rows[] = {
      {"a new database",
       [&](const std::string& path) { m_Engine.CreateDatabase(path, dbLangGeneral)->Close(); }},
      {"a copy", [&](const std::string& path) { m_Engine.CopyDatabase(m_Path, path); }},
      {"records in a database made there",
       [&](const std::string& path) {
         auto db = m_Engine.CreateDatabase(path, dbLangGeneral);
         db->Execute("CREATE TABLE R (ID INTEGER)");
         for (int i = 0; i < 20; ++i) db->Execute("INSERT INTO R VALUES (1)");
         db->Close();
       }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    int stop[2];
    ASSERT_EQ(pipe2(stop, O_CLOEXEC | O_NONBLOCK), 0);
    const pid_t swapper = fork();
    if (swapper == 0) {
      close(stop[1]);
      char c;
      while (read(stop[0], &c, 1) < 0) {
        if (rename(team.c_str(), (team + ".real").c_str()) != 0) continue;
        (void)!symlink(elsewhere.c_str(), team.c_str());
        unlink(team.c_str());
        rename((team + ".real").c_str(), team.c_str());
      }
      _exit(0);
    }
    ASSERT_GT(swapper, 0);
    close(stop[0]);
    for (int i = 0; i < kTries && std::filesystem::is_empty(elsewhere); ++i) {
      try {
        r.make(team + "/made" + std::to_string(i) + ".mdb");
      } catch (const com::Error&) {
        // The folder was away, or a link, at that moment.
      }
    }
    close(stop[1]);
    ASSERT_EQ(waitpid(swapper, nullptr, 0), swapper);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere))
        << std::filesystem::directory_iterator(elsewhere)->path().string() << " was made there";
    std::filesystem::remove_all(elsewhere);
    std::filesystem::create_directories(elsewhere);
    std::filesystem::remove_all(team);
    std::filesystem::create_directories(team);
  }
}

// Once the folder of an open database is swapped for a link to another
// folder (here one holding another name of the same file, so that the file
// seems not to have moved), a write makes no journal where the link leads:
// it fails, and the database is as it was.
TEST_F(DaoTest, AJournalIsNeverMadeThroughAFolderSwappedForALink) {
  const std::string team = Path("team");
  const std::string elsewhere = Path("elsewhere");
  std::filesystem::create_directories(team);
  std::filesystem::create_directories(elsewhere);
  auto db = m_Engine.CreateDatabase(team + "/x.mdb", dbLangGeneral);
  db->Execute("CREATE TABLE R (ID INTEGER)");
  std::filesystem::create_hard_link(team + "/x.mdb", elsewhere + "/x.mdb");
  std::filesystem::rename(team, team + ".real");
  std::filesystem::create_directory_symlink(elsewhere, team);
  EXPECT_NE(com::ErrorNumberOf([&] { db->Execute("INSERT INTO R VALUES (1)"); }), 0);
  db->Close();
  EXPECT_FALSE(std::filesystem::exists(elsewhere + "/x.mdb-journal"));
  EXPECT_EQ(Ask(elsewhere + "/x.mdb", "SELECT count(*) FROM R"), "0");
}

TEST_F(DaoTest, InjectedFailuresAreReportedOnceEach) {
  CreateSample()->Close();
  m_Engine.FailNextOpen();
  EXPECT_EQ(com::ErrorNumberOf([&] { m_Engine.OpenDatabase(m_Path); }), daoErrCannotOpen);
  auto db = m_Engine.OpenDatabase(m_Path);

  m_Engine.FailNextWrite();
  EXPECT_EQ(com::ErrorNumberOf([&] { AddRow(*db, 1); }), daoErrDiskError);
  AddRow(*db, 2);
  EXPECT_EQ(Ask(m_Path, "SELECT group_concat(ID) FROM T"), "2");
  db->Close();

  m_Engine.FailNextCompact();
  EXPECT_EQ(com::ErrorNumberOf([&] { m_Engine.CompactDatabase(m_Path, m_Root + "/c.mdb"); }),
            daoErrDiskError);

  m_Engine.SetMaxPageCount(1);  // no page more than the file has now
  db = m_Engine.OpenDatabase(m_Path);
  EXPECT_EQ(com::ErrorNumberOf([&] { AddRow(*db, 3, std::string(20000, 'y')); }), daoErrDiskFull);
  db->Close();
  m_Engine.ResetFaults();
  db = m_Engine.OpenDatabase(m_Path);
  AddRow(*db, 4, std::string(20000, 'y'));
  EXPECT_EQ(Ask(m_Path, "SELECT group_concat(ID) FROM T"), "2,4");
}

}  // namespace
