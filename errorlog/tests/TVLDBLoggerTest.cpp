#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "Probe.h"
#include "errorlog/TVLDBLogger.h"
#include "host/dao/DBEngine.h"
#include "host/win/Clock.h"
#include "host/win/SystemInfo.h"
#include "host/win/TempFolder.h"
#include "host/win/VirtualClock.h"
#include "testsupport/HostState.h"
#include "testsupport/OrdinaryUser.h"
#include "testsupport/ScratchFolder.h"

namespace {

class TVLDBLoggerTest : public testsupport::ScratchFolderTest {
 protected:
  void SetUp() override {
    win::SetUserName("jdoe");
    win::SetComputerName("DESK1");
    m_Clock->SetNow(com::Date::FromParts(2011, 3, 5, 21, 7, 9));
    std::filesystem::create_directory(m_Root + "/logs");
    m_Db = m_Root + "/logs/PLHERRORS.MDB";
    m_Logger.Initialize(m_Db, -1);
  }
  void TearDown() override { TVLDBLogger::DBEngine().ResetFaults(); }

  testsupport::ScopedTempFolder m_TempFolder{m_Root};
  testsupport::ScopedSystemInfo m_SystemInfo;
  testsupport::ScopedClock m_ClockGuard;

  std::string TextLogPath() const { return m_Root + "/plh-" + std::to_string(geteuid()) + "/TVLLogging.log"; }
  std::string TextLog() const { return ReadAll(TextLogPath()); }

  void Error(TVLDBLogger& logger, const std::string& message = "boom", std::int32_t number = 5,
             const std::string& extra = "extra") {
    logger.LogError("PLH3", message, "0", number, "src", "Mod", "Proc", "12", "Mod.Proc-->Outer.Run",
                    "3.0.12", "3.0.0.12 (PARLEYVIEW.OCX)", "11.0 (OUTLOOK)", " (OLPROD)",
                    " (TVLREDEMPTION.DLL)", extra);
  }
  void Message(TVLDBLogger& logger, const std::string& message = "note", bool warning = false,
               const std::string& extra = "extra", const std::string& version = "3.0.12") {
    logger.LogMessage("PLH3", message, warning, version, "f2", "f3", "f4", "f5", extra);
  }
  std::string Q(const std::string& sql) const { return Ask(m_Db, sql); }

  std::shared_ptr<win::VirtualClock> m_Clock = m_ClockGuard.Clock();
  std::string m_Db;
  TVLDBLogger m_Logger;
};

TEST_F(TVLDBLoggerTest, FirstRecordCreatesTheDatabaseWithItsSchemaAndSummary) {
  Error(m_Logger);
  Message(m_Logger, "note", false);
  Message(m_Logger, "careful", true);

  EXPECT_EQ(Q("SELECT group_concat(name) FROM pragma_table_info('Errors')"),
            "ID,Date,ProductName,Message,MessageFull,LastDLLError,Number,Source,Module,Procedure,Line,"
            "MainFileVersion,File2Version,File3Version,File4Version,File5Version,CurrentUser,ComputerName,"
            "PropogationTrail,ExtraDiagnostics");
  EXPECT_EQ(Q("SELECT group_concat(name) FROM pragma_table_info('Messages')"),
            "ID,Date,ProductName,Message,MessageFull,IsWarning,MainFileVersion,File2Version,File3Version,"
            "File4Version,File5Version,CurrentUser,ComputerName,ExtraDiagnostics");
  EXPECT_EQ(
      Q("SELECT group_concat(tbl_name || '.' || name, ' ') FROM (SELECT * FROM sqlite_master WHERE type = "
        "'index' ORDER BY name)"),
      "Errors.Errors_ID Messages.Messages_ID");
  EXPECT_EQ(Q("SELECT group_concat(name) FROM pragma_index_info('Errors_ID')"), "ID");
  EXPECT_EQ(Q("SELECT group_concat(name) FROM pragma_index_info('Messages_ID')"), "ID");
  EXPECT_EQ(Q("SELECT NextID, ErrorDBVersion FROM DB_Management"), "4," + TVLDBLogger::SchemaVersion());
  EXPECT_EQ(TVLDBLogger::SchemaVersion(), "3.0.12");
  EXPECT_EQ(
      Q("SELECT ID, Date, ProductName, Message, MessageFull, typeof(LastDLLError), Number, Source, Module, "
        "Procedure, Line, typeof(Line), MainFileVersion, File2Version, File3Version, File4Version, "
        "File5Version, CurrentUser, ComputerName, PropogationTrail, ExtraDiagnostics FROM Errors"),
      "1,2011-03-05 21:07:09,PLH3,boom,NULL,integer,5,src,Mod,Proc,12,integer,3.0.12,3.0.0.12 "
      "(PARLEYVIEW.OCX),"
      "11.0 (OUTLOOK), (OLPROD), (TVLREDEMPTION.DLL),jdoe,DESK1,Mod.Proc-->Outer.Run,extra");
  EXPECT_EQ(Q("SELECT ID, IsWarning, MainFileVersion, File5Version, MessageFull FROM Messages ORDER BY ID"),
            "2,0,3.0.12,f5,NULL|3,1,3.0.12,f5,NULL");
  EXPECT_EQ(Q("SELECT ID, Procedure, Line, Number FROM [Ordered Summary (Access XP Required)]"),
            "1,Proc,12,5|2,INFO,NULL,NULL|3,WARNING,NULL,NULL");
  EXPECT_EQ(Q("PRAGMA integrity_check"), "ok");
  EXPECT_FALSE(std::filesystem::exists(TextLogPath()));
}

// What went wrong on the user's machine is the user's: a new database, and
// the one that replaces another version's, are for their owner only,
// whatever the process's mask for new files would allow.
TEST_F(TVLDBLoggerTest, ANewDatabaseIsForItsOwnerOnly) {
  struct MaskGuard {
    mode_t old = umask(022);
    ~MaskGuard() { umask(old); }
  } mask;
  Message(m_Logger, "first");
  Exec(m_Db, "UPDATE DB_Management SET ErrorDBVersion = '1.0.200'");
  Message(m_Logger, "after another version");
  EXPECT_EQ(Q("SELECT Message FROM Messages"), "after another version");
  for (const std::string& path : {m_Db, m_Db + ".old"}) {
    SCOPED_TRACE(path);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
}

TEST_F(TVLDBLoggerTest, TextsAreCutToTheirFieldsInCharactersAndMemosKeptWhole) {
  const std::string e255(255, 'e');
  const std::string accented = std::string(254, 'a') + "éz";  // 256 characters, 257 bytes
  const std::string memo(32769, 'm');
  struct Row {
    std::string message, extra;
    std::string expect;  // Message length, MessageFull length (or NULL), ExtraDiagnostics length and type
  } rows[] = {
      {e255, "", "255,NULL,0,text"},
      {e255 + "f", std::string(32768, 'x'), "255,256,32768,text"},
      {accented, memo, "255,256,32769,text"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.expect);
    std::filesystem::remove(m_Db);
    Error(m_Logger, r.message, 5, r.extra);
    EXPECT_EQ(
        Q("SELECT length(Message), length(MessageFull), length(ExtraDiagnostics), typeof(ExtraDiagnostics) "
          "FROM Errors"),
        r.expect);
  }
  EXPECT_EQ(Q("SELECT substr(Message, 254), MessageFull = '" + accented + "' FROM Errors"), "aé,1");

  m_Logger.LogError(std::string(200, 'p'), "m", "0", 1, std::string(101, 's'), "", "", "0", "",
                    std::string(30, 'v'), std::string(51, '2'), "", "", "", "");
  m_Logger.LogMessage(std::string(200, 'p'), "m", false, std::string(30, 'v'), std::string(51, '2'), "", "",
                      "", "");
  EXPECT_EQ(Q("SELECT length(ProductName), length(Source), length(MainFileVersion), length(File2Version), "
              "typeof(Module) FROM Errors WHERE ID = 2"),
            "150,100,30,50,text");
  EXPECT_EQ(Q("SELECT length(ProductName), length(MainFileVersion), length(File2Version) FROM Messages"),
            "150,20,50");
}

TEST_F(TVLDBLoggerTest, InitializeDecidesPathLimitAndFallback) {
  TVLDBLogger fresh;
  Error(fresh, "before any path");
  Message(fresh, "message before any path");
  EXPECT_EQ(CountOf(TextLog(), "before any path"), 1u)
      << "no path, and the error's fallback is off until Initialize";
  EXPECT_EQ(CountOf(TextLog(), "message before any path"), 1u);
  EXPECT_NE(TextLog().find("ID:  0 \r\n"), std::string::npos);

  fresh.Initialize("", 0, false);
  Error(fresh, "dropped");
  Message(fresh, "kept anyway");
  EXPECT_EQ(CountOf(TextLog(), "dropped"), 0u);
  EXPECT_EQ(CountOf(TextLog(), "kept anyway"), 1u);

  fresh.Initialize(m_Db, 0);  // the default limit is far above this file
  Error(fresh, "first");
  const std::string second = m_Root + "/logs/second.mdb";
  fresh.Initialize(second, 1);
  Error(fresh, "second");
  EXPECT_EQ(Q("SELECT Message FROM Errors"), "first");
  EXPECT_EQ(Ask(second, "SELECT count(*) FROM Errors"), "0")
      << "a limit under the empty file's size trims all";
  EXPECT_EQ(Ask(second, "SELECT NextID FROM DB_Management"), "2");

  // A path with a backslash between folders names the same file on every record.
  fresh.Initialize(m_Root + "/logs\\third.mdb", -1);
  Error(fresh, "third one");
  Error(fresh, "third two");
  EXPECT_EQ(Ask(m_Root + "/logs/third.mdb", "SELECT group_concat(ID || Message) FROM Errors"),
            "1third one,2third two");
  EXPECT_EQ(CountOf(TextLog(), "third"), 0u);
}

// A database path that is a link to a file not made yet gets its database
// where the link leads, and stays a link; a link into a folder that is
// missing sends the record to the text log with the true reason. A link is
// followed only where the system would follow it: when it is the user's own,
// or that of the owner of its folder. Another user's link, planted in a
// folder that a team shares, is refused, whether what it leads to exists or
// not: the file there is neither made nor written, and the record goes to
// the text log, saying why. The folder owner's link leads to a database that
// exists, but no new one is made through it.
TEST_F(TVLDBLoggerTest, ALinkIsFollowedOnlyWhereTheSystemWouldFollowIt) {
  std::filesystem::create_directory(m_Root + "/shared");
  const std::string logs = m_Root + "/logs/";
  const std::string shared = m_Root + "/shared/";
  const std::string team = m_Root + "/team/";  // sticky, and anyone may write to it
  const std::string theirs = m_Root + "/theirs/";
  for (const auto& folder : {team, theirs}) std::filesystem::create_directory(folder);
  ASSERT_EQ(chmod(team.c_str(), 01777), 0);
  const std::string keys = Make("shared/authorized_keys", "ssh-ed25519 AAAA me@desk\n");
  std::filesystem::create_symlink("../shared/c.mdb", logs + "c-next.mdb");
  // Only root can give a link, or a folder, to another user.
  const bool root = geteuid() == 0;
  const uid_t other = 65534;
  if (root) {
    ASSERT_EQ(chown(theirs.c_str(), other, static_cast<gid_t>(-1)), 0);
    // Links of another user in the team's folder, that the user's own lead to.
    for (const auto& [link, target] :
         {std::pair{team + "j-next.mdb", shared + "j.mdb"}, std::pair{team + "k.mdb", shared + "k.mdb"}}) {
      std::filesystem::create_symlink(target, link);
      ASSERT_EQ(lchown(link.c_str(), other, static_cast<gid_t>(-1)), 0);
    }
  }
  const auto refused = [&](const std::string& link) {
    return "  ErrNumber: 3051\r\n  ErrDesc: Cannot open the file '" + link +
           "': it is a link of another user (65534) in a folder that is not theirs, and is not followed.\r\n";
  };
  struct Row {
    const char* name;
    std::string link, target;
    std::optional<uid_t> owner;  // of the link, when not the user
    std::string made;            // empty when nothing is
    std::string reason;          // in the text log, when the record goes there
    std::string below = "";      // the path's rest after the link, when the link is a folder
    bool exists = false;         // the database is there before, holding "earlier"
  } rows[] = {
      {"a link by its full path", logs + "a.mdb", shared + "a.mdb", {}, shared + "a.mdb", ""},
      {"a link relative to its folder", logs + "b.mdb", "../shared/b.mdb", {}, shared + "b.mdb", ""},
      {"a link to a link", logs + "c.mdb", logs + "c-next.mdb", {}, shared + "c.mdb", ""},
      {"a link into a missing folder",
       logs + "d.mdb",
       m_Root + "/missing/d.mdb",
       {},
       "",
       "  ErrNumber: 3044\r\n  ErrDesc: '" + m_Root + "/missing/d.mdb' is not a valid path.\r\n"},
      {"the user's own link in the team's folder",
       team + "e.mdb",
       shared + "e.mdb",
       {},
       shared + "e.mdb",
       ""},
      {"another user's link in the team's folder", team + "f.mdb", shared + "f.mdb", other, "",
       refused(team + "f.mdb")},
      {"another user's link to a file that exists", team + "g.mdb", keys, other, "", refused(team + "g.mdb")},
      {"a link of the folder's owner to a database", theirs + "h.mdb", shared + "h.mdb", other,
       shared + "h.mdb", "", "", true},
      {"a dangling link of the folder's owner", theirs + "l.mdb", shared + "l.mdb", other, "",
       "  ErrNumber: 3051\r\n  ErrDesc: The error database " + shared + "l.mdb is not made: the link '" +
           theirs +
           "l.mdb' on its way is another user's (65534), and a new database is made only through this user's "
           "own links.\r\n"},
      {"a link of the folder's owner to a folder, above a new database", theirs + "above", m_Root + "/shared",
       other, "",
       "ErrDesc: The error database " + shared + "m.mdb is not made: the link '" + theirs +
           "above' on its way",
       "/m.mdb"},
      {"another user's link to a folder, above the database", team + "above", m_Root + "/shared", other, "",
       refused(team + "above"), "/i.mdb"},
      {"the user's own link to another user's link",
       logs + "j.mdb",
       team + "j-next.mdb",
       {},
       "",
       refused(team + "j-next.mdb")},
      {"another user's link in a folder that the user's own link leads to",
       logs + "team",
       m_Root + "/team",
       {},
       "",
       refused(team + "k.mdb"),
       "/k.mdb"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Another user's links are root's to make.
    if (!root && (r.owner || r.reason.find("a link of another user") != std::string::npos)) continue;
    std::filesystem::create_symlink(r.target, r.link);
    if (r.owner) {
      ASSERT_EQ(lchown(r.link.c_str(), *r.owner, static_cast<gid_t>(-1)), 0);
    }
    if (r.exists) {
      TVLDBLogger maker;
      maker.Initialize(r.made, -1);
      Message(maker, "earlier");
    }
    const std::string log = TextLog();
    TVLDBLogger logger;
    logger.Initialize(r.link + r.below, -1);
    Message(logger, "through the link");
    EXPECT_TRUE(std::filesystem::is_symlink(r.link));
    const std::string added = TextLog().substr(log.size());
    if (!r.made.empty()) {
      EXPECT_EQ(Ask(r.made, "SELECT group_concat(Message) FROM Messages"),
                r.exists ? "earlier,through the link" : "through the link");
      EXPECT_EQ(added, "");
    } else {
      EXPECT_EQ(CountOf(added, r.reason), 1u) << added;
      EXPECT_EQ(CountOf(added, "<TVLMessage>\r\nthrough the link\r\n"), 1u);
    }
  }
  for (const char* name : {"f.mdb", "i.mdb", "j.mdb", "k.mdb", "l.mdb", "m.mdb"})
    EXPECT_FALSE(std::filesystem::exists(shared + name));
  EXPECT_EQ(ReadAll(keys), "ssh-ed25519 AAAA me@desk\n");
}

// Plants a link at `at`, leading to `target`: another user's where root can
// give it away, the user's own otherwise.
void PlantLink(const std::string& target, const std::string& at) {
  std::error_code ec;
  std::filesystem::remove(at, ec);
  std::filesystem::create_symlink(target, at);
  if (geteuid() == 0) {
    EXPECT_EQ(lchown(at.c_str(), 65534, static_cast<gid_t>(-1)), 0);
  }
}

// Replacing a database of another version makes a new one: through the
// folder owner's link the old one stays as it is, and the record goes to
// the text log saying why.
TEST_F(TVLDBLoggerTest, ADatabaseOfAnotherVersionIsNotReplacedThroughAnotherUsersLink) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder and a link to another user";
  const std::string theirs = m_Root + "/theirs/";
  std::filesystem::create_directory(theirs);
  ASSERT_EQ(chown(theirs.c_str(), 65534, static_cast<gid_t>(-1)), 0);
  Message(m_Logger, "earlier");
  Exec(m_Db, "UPDATE DB_Management SET ErrorDBVersion = '1.0.200'");
  const std::string before = ReadAll(m_Db);
  PlantLink(m_Db, theirs + "PLHERRORS.MDB");
  TVLDBLogger logger;
  logger.Initialize(theirs + "PLHERRORS.MDB", -1);
  Message(logger, "through the link");
  EXPECT_EQ(ReadAll(m_Db), before);
  EXPECT_FALSE(std::filesystem::exists(m_Db + ".old"));
  EXPECT_EQ(CountOf(TextLog(), "ErrDesc: The error database " + m_Db + " is not made: the link '" + theirs +
                                   "PLHERRORS.MDB' on its way is another user's (65534)"),
            1u)
      << TextLog();
}

// A link that appears at the database's name after the walk that found the
// name free, or in place of the database itself, is not followed: the open
// fails saying so, the record goes to the text log, and where the link leads
// nothing is made or written. So too when it appears before the size limit
// opens the file again.
TEST_F(TVLDBLoggerTest, ALinkPlantedAfterTheWalkIsNotFollowed) {
  const std::string team = m_Root + "/team/";
  std::filesystem::create_directory(team);
  ASSERT_EQ(chmod(team.c_str(), 01777), 0);
  const std::string db = team + "PLHERRORS.MDB";
  const std::string keys = m_Root + "/keys";  // a file of the user's, not made yet
  const std::string other = m_Root + "/other.mdb";
  {
    TVLDBLogger maker;
    maker.Initialize(other, -1);
    Message(maker, "kept");
  }
  const std::string otherBefore = ReadAll(other);
  const std::string refused = "  ErrDesc: Cannot open the file '" + db +
                              "': a link is in its place or on its way, and is not followed.\r\n";
  struct Row {
    const char* name;
    bool exists;  // the database is there before the record
    std::string target;
    std::int32_t after;  // the opens before the one as which the link appears
    std::int16_t limitKB;
  } rows[] = {
      {"as a new database is put in place, leading to a file not made yet", false, keys, 0, -1},
      {"as a new database is put in place, leading to another database", false, other, 0, -1},
      {"in place of the database as it is opened", true, other, 0, -1},
      {"in place of the database before the size limit opens it again", true, other, 1, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    std::error_code ec;
    std::filesystem::remove(db, ec);
    TVLDBLogger logger;
    logger.Initialize(db, r.limitKB);
    if (r.exists) Message(logger, "earlier");
    const std::string log = TextLog();
    TVLDBLogger::DBEngine().DuringNextOpen([&](const std::string&) { PlantLink(r.target, db); }, r.after);
    Message(logger, "through the link");
    const std::string added = TextLog().substr(log.size());
    EXPECT_TRUE(std::filesystem::is_symlink(db));
    EXPECT_FALSE(std::filesystem::exists(keys));
    EXPECT_EQ(ReadAll(other), otherBefore);
    // The size limit's failures are quiet: the record was stored by then.
    EXPECT_EQ(CountOf(added, refused), r.limitKB < 0 ? 1u : 0u) << added;
  }
}

// Another user keeps putting a link at the database's name in the team's
// folder and taking it away again, while records that each make the
// database anew are logged: whether the walk met the link or it came after,
// no file is ever made where it leads.
TEST_F(TVLDBLoggerTest, AnotherUsersLinkThatComesAndGoesNeverMakesAFileWhereItLeads) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  const std::string team = m_Root + "/team/";
  std::filesystem::create_directory(team);
  ASSERT_EQ(chmod(team.c_str(), 01777), 0);
  const std::string db = team + "PLHERRORS.MDB";
  const std::string keys = m_Root + "/keys";
  std::atomic<bool> stop{false};
  std::thread other([&] {
    const std::string staged = team + "staged";
    while (!stop) {
      if (symlink(keys.c_str(), staged.c_str()) != 0 ||
          lchown(staged.c_str(), 65534, static_cast<gid_t>(-1)) != 0)
        continue;
      if (renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, db.c_str(), RENAME_NOREPLACE) != 0)
        unlink(staged.c_str());
      struct stat st {};
      if (lstat(db.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) unlink(db.c_str());
    }
  });
  TVLDBLogger logger;
  logger.Initialize(db, -1);
  for (int run = 0; run < 300 && !std::filesystem::exists(keys); ++run) {
    Message(logger, "run " + std::to_string(run));
    EXPECT_FALSE(std::filesystem::exists(keys)) << "run " << run;
    struct stat st {};
    if (lstat(db.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) unlink(db.c_str());
  }
  stop = true;
  other.join();
}

// Switches the database at path to write-ahead mode and runs sql on it:
// the log it leaves, as a program that stopped before the log was copied
// into the database leaves it.
std::string WriteAheadLogOf(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string log;
  if (sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
      sqlite3_exec(db, ("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; " + sql).c_str(), nullptr,
                   nullptr, nullptr) == SQLITE_OK)
    log = ReadAll(path + "-wal");
  sqlite3_close(db);
  return log;
}

// A write-ahead log that another user made of a database of their own
// (two forged rows not yet copied into it), put beside the user's database
// in a folder that every user may write to: the engine would read the
// database through it, and copy it into the database on closing. Planted
// beside the database, or before the first record makes one, it is never
// read: the record goes to the text log naming it, and the database is as
// it was, byte for byte, or made without a forged row. Another user's
// shared memory beside the database is refused the same way.
TEST_F(TVLDBLoggerTest, AWriteAheadLogOfAnotherUserIsNeverRead) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  // Their log: of a database of the same layout, with its rows replaced.
  Message(m_Logger, "template");
  const std::string theirs = Path("theirs.mdb");
  std::filesystem::copy_file(m_Db, theirs);
  const std::string forged = WriteAheadLogOf(
      theirs, "DELETE FROM Messages; INSERT INTO Messages (ID, Message) VALUES (1, 'forged'), (2, 'forged')");
  ASSERT_FALSE(forged.empty());
  const std::string team = m_Root + "/team/";
  std::filesystem::create_directory(team);
  ASSERT_EQ(chmod(team.c_str(), 01777), 0);
  const std::string db = team + "PLHERRORS.MDB";
  struct Row {
    const char* name;
    const char* end;
    const char* what;
    bool exists;  // the database is there before the plant
  } rows[] = {
      {"a write-ahead log beside the database", "-wal", "write-ahead log", true},
      {"a write-ahead log before the database is made", "-wal", "write-ahead log", false},
      {"shared memory beside the database", "-shm", "shared-memory file", true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    std::filesystem::remove(db);
    TVLDBLogger logger;
    logger.Initialize(db, -1);
    for (int i = 0; r.exists && i < 5; ++i) Message(logger, "mine");
    const std::string before = r.exists ? ReadAll(db) : "";
    const std::string planted = db + r.end;
    Make("team/PLHERRORS.MDB" + std::string(r.end), std::string(r.end) == "-wal" ? forged : "");
    ASSERT_EQ(chown(planted.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(planted.c_str(), 0666), 0);
    const std::string log = TextLog();
    Message(logger, "after the plant");
    const std::string added = TextLog().substr(log.size());
    EXPECT_EQ(CountOf(added, "  ErrDesc: The " + std::string(r.what) + " '" + planted +
                                 "' beside the database is a file of another user (65534): the database is "
                                 "neither read nor written while it is there.\r\n"),
              1u)
        << added;
    EXPECT_EQ(CountOf(added, "<TVLMessage>\r\nafter the plant\r\n"), 1u);
    if (r.exists) {
      EXPECT_EQ(ReadAll(db), before);
    }
    std::filesystem::remove(planted);
    EXPECT_EQ(Ask(db, "SELECT count(*) FROM Messages WHERE Message = 'forged'"), "0");
    EXPECT_EQ(Ask(db, "SELECT count(*) FROM Messages WHERE Message = 'mine'"), r.exists ? "5" : "0");
  }
}

// The user's own database left in write-ahead mode (by a viewer of the
// user's, say), with a row of the user's not yet copied into it from its
// log, goes back to the rollback journal as it is opened: the row is kept,
// the next record is stored, and the database is one file again.
TEST_F(TVLDBLoggerTest, TheUsersOwnDatabaseLeftInWriteAheadModeIsSwitchedBack) {
  Message(m_Logger, "before");
  const std::string log =
      WriteAheadLogOf(m_Db, "INSERT INTO Messages (ID, Message) VALUES (100, 'the viewer''s')");
  Make("logs/PLHERRORS.MDB-wal", log);
  Message(m_Logger, "after");
  EXPECT_EQ(Q("SELECT group_concat(Message) FROM (SELECT Message FROM Messages ORDER BY ID)"),
            "before,after,the viewer's");
  EXPECT_EQ(Q("PRAGMA journal_mode"), "delete");
  EXPECT_FALSE(std::filesystem::exists(m_Db + "-wal"));
  EXPECT_FALSE(std::filesystem::exists(TextLogPath()));
}

// In a folder that every user may write to and that keeps each user's
// files for their own, a database at the name that another user made there
// (a valid error database, open to all) takes none of the user's records:
// they go to the text log, naming the file and its owner. The user's own
// database there, and one of the folder's owner, take them.
TEST_F(TVLDBLoggerTest, InASharedFolderOnlyADatabaseOfTheUserOrTheFolderOwnerIsWritten) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file and a folder to another user";
  const uid_t other = 65534;
  struct Row {
    const char* name;
    uid_t folderOwner;
    std::optional<uid_t> databaseOwner;  // another user's, when given
    bool stored;
  } rows[] = {
      {"another user's database", 0, other, false},
      {"the user's own database", 0, std::nullopt, true},
      {"the folder owner's database", other, other, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string folder = m_Root + "/" + std::to_string(&r - rows) + "/";
    std::filesystem::create_directory(folder);
    ASSERT_EQ(chown(folder.c_str(), r.folderOwner, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
    const std::string db = folder + "PLHERRORS.MDB";
    {
      TVLDBLogger maker;
      maker.Initialize(db, -1);
      Message(maker, "theirs");
    }
    if (r.databaseOwner) {
      ASSERT_EQ(chown(db.c_str(), *r.databaseOwner, *r.databaseOwner), 0);
      ASSERT_EQ(chmod(db.c_str(), 0666), 0);
    }
    const std::string log = TextLog();
    TVLDBLogger logger;
    logger.Initialize(db, -1);
    Error(logger, "the user's");
    Message(logger, "the user's");
    const std::string added = TextLog().substr(log.size());
    EXPECT_EQ(Ask(db, "SELECT (SELECT count(*) FROM Errors) + (SELECT count(*) FROM Messages)"),
              r.stored ? "3" : "1");
    if (!r.stored) {
      EXPECT_EQ(CountOf(added, "  ErrDesc: The database '" + db +
                                   "' is a file of another user (65534) in a "
                                   "folder that every user may write to: it is not written.\r\n"),
                2u)
          << added;
    } else {
      EXPECT_EQ(added, "");
    }
  }
}

// A reader of the database (a viewer, the options page's report) holds it
// for a moment as a record is written: the record waits for it and is
// stored. A hold that lasts is another user's lock: the record then goes to
// the text log, saying so.
TEST_F(TVLDBLoggerTest, ARecordWaitsForAReaderAndIsStored) {
  Message(m_Logger, "first");
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open_v2(m_Db.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  const auto read = [&] {
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM Messages", nullptr, nullptr, nullptr),
              SQLITE_OK);
  };
  read();
  // The reader is done as the record starts to wait for it.
  TVLDBLogger::DBEngine().DuringNextLockWait(
      [&] { EXPECT_EQ(sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK); });
  Message(m_Logger, "while read");
  EXPECT_EQ(Q("SELECT group_concat(Message) FROM Messages"), "first,while read");
  EXPECT_FALSE(std::filesystem::exists(TextLogPath()));

  read();
  Message(m_Logger, "while held");
  ASSERT_EQ(sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(reader);
  EXPECT_EQ(CountOf(TextLog(),
                    "  ErrDesc: Could not lock table 'DB_Management'; it is in use by another "
                    "user.\r\n"),
            1u)
      << TextLog();
  EXPECT_EQ(CountOf(TextLog(), "while held"), 1u);
  EXPECT_EQ(Q("SELECT group_concat(Message) FROM Messages"), "first,while read");
}

// A journal beside the database that is not the user's own plain file with
// one name (another user's, made empty and open to all in a shared folder; a
// link; another name of a file of the user's) is never taken as the
// database's: the record goes to the text log naming it, nothing is written
// into it, and the database is left as it was.
TEST_F(TVLDBLoggerTest, AJournalThatIsNotTheUsersOwnIsNeverUsed) {
  Message(m_Logger, "before");
  const std::string journal = m_Db + "-journal";
  const std::string mine = Make("mine.txt", "mine");
  const bool root = geteuid() == 0;
  struct Row {
    const char* name;
    std::function<void()> plant;
    std::string what;
  } rows[] = {
      {"another user's, open to all",
       [&] {
         Make("logs/PLHERRORS.MDB-journal", "");
         ASSERT_EQ(chmod(journal.c_str(), 0666), 0);
         ASSERT_EQ(chown(journal.c_str(), 65534, 65534), 0);
       },
       "a file of another user (65534)"},
      {"a link to a file of the user's", [&] { std::filesystem::create_symlink(mine, journal); }, "a link"},
      {"another name of a file of the user's", [&] { std::filesystem::create_hard_link(mine, journal); },
       "a file with another name"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    if (!root && r.what.starts_with("a file of another user")) continue;  // root's to give away
    r.plant();
    const std::string before = ReadAll(m_Db);
    const std::string log = TextLog();
    Message(m_Logger, "refused");
    const std::string added = TextLog().substr(log.size());
    EXPECT_EQ(CountOf(added, "  ErrDesc: The journal '" + journal + "' beside the database is " + r.what +
                                 ": the database is neither read nor written while it is there.\r\n"),
              1u)
        << added;
    EXPECT_EQ(CountOf(added, "<TVLMessage>\r\nrefused\r\n"), 1u);
    EXPECT_EQ(ReadAll(m_Db), before);
    EXPECT_EQ(ReadAll(mine), "mine");
    if (r.what.starts_with("a file of another user")) {
      EXPECT_EQ(ReadAll(journal), "");
    }
    std::filesystem::remove(journal);
  }
  Message(m_Logger, "after");
  EXPECT_EQ(Q("SELECT group_concat(Message) FROM Messages"), "before,after");
}

// A new database is made under a name beside it that no one can foresee,
// so that no one takes it first; a name taken all the same is tried again
// under another, and a file in the way at every try, or a journal planted
// at the name once it is seen, is named in the text log.
TEST_F(TVLDBLoggerTest, ANewDatabaseIsMadeUnderANameNoOneForesees) {
  std::vector<std::string> names;
  for (int i = 0; i < 2; ++i) {
    std::filesystem::remove(m_Db);
    TVLDBLogger::DBEngine().DuringNextOpen([&](const std::string& path) { names.push_back(path); });
    Message(m_Logger, "made");
  }
  ASSERT_EQ(names.size(), 2u);
  const std::string start = m_Db + ".new-DESK1-" + std::to_string(getpid()) + "-";
  for (const auto& name : names) {
    EXPECT_TRUE(name.starts_with(start)) << name;
    EXPECT_EQ(name.size(), start.size() + 12) << name;
  }
  EXPECT_NE(names[0], names[1]);

  // What another user plants: their file where root can give it away, a
  // link otherwise.
  const bool root = geteuid() == 0;
  const auto plant = [&](const std::string& at) {
    if (!root) return std::filesystem::create_symlink(m_Root + "/elsewhere", at);
    Make(at.substr(m_Root.size() + 1), "theirs");
    EXPECT_EQ(chown(at.c_str(), 65534, 65534), 0);
  };
  const std::string whose = root ? "a file of another user (65534)" : "a link";
  std::string planted;
  std::function<void(const std::string&)> everyTry = [&](const std::string& path) {
    plant(planted = path);
    TVLDBLogger::DBEngine().DuringNextOpen(everyTry);
  };
  struct Row {
    const char* name;
    std::function<void(const std::string&)> action;  // as the database is made
    bool stored;
    std::function<std::string()> reason;
  } rows[] = {
      {"a file at the name", [&](const std::string& path) { plant(planted = path); }, true, {}},
      {"a file at every name tried", everyTry, false,
       [&] {
         return "The error database " + m_Db + " is not made: " + (root ? whose : "a file of this user") +
                " is in the way at '" + planted + "'.";
       }},
      {"a journal at the name", [&](const std::string& path) { plant(planted = path + "-journal"); }, false,
       [&] {
         return "The journal '" + planted + "' beside the database is " + whose +
                ": the database is neither read nor written while it is there.";
       }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    std::filesystem::remove(m_Db);
    const std::string log = TextLog();
    TVLDBLogger::DBEngine().DuringNextOpen(r.action);
    Message(m_Logger, r.name);
    TVLDBLogger::DBEngine().ResetFaults();
    const std::string added = TextLog().substr(log.size());
    EXPECT_EQ(std::filesystem::exists(m_Db), r.stored);
    if (r.stored) {
      EXPECT_EQ(Q("SELECT Message FROM Messages"), r.name);
    } else {
      EXPECT_EQ(CountOf(added, "  ErrDesc: " + r.reason() + "\r\n"), 1u) << added;
    }
    EXPECT_TRUE(std::filesystem::is_symlink(planted) || ReadAll(planted) == "theirs");
    // Nothing of the server's own is left beside the database.
    for (const auto& entry : std::filesystem::directory_iterator(m_Root + "/logs")) {
      const std::string name = entry.path().string();
      if (name == m_Db || name == planted) continue;
      EXPECT_TRUE(std::filesystem::is_symlink(name) || ReadAll(name) == "theirs") << name;
    }
  }
}

TEST_F(TVLDBLoggerTest, AnotherVersionsDatabaseIsKeptAsideAndReplaced) {
  Error(m_Logger, "old one");
  Exec(m_Db, "UPDATE DB_Management SET ErrorDBVersion = '1.0.200', NextID = 50");
  std::ofstream(m_Db + ".old") << "an older copy";
  // A reader finds a database there all along: the old one still, as the
  // new one is made.
  std::string read;
  TVLDBLogger::DBEngine().DuringNextOpen(
      [&](const std::string&) { read = Ask(m_Db, "SELECT ErrorDBVersion FROM DB_Management"); }, 1);
  Message(m_Logger, "new one");
  EXPECT_EQ(read, "1.0.200");
  EXPECT_EQ(Q("SELECT ID, Message FROM Messages"), "1,new one");
  EXPECT_EQ(Q("SELECT NextID, ErrorDBVersion FROM DB_Management"), "2," + TVLDBLogger::SchemaVersion());
  EXPECT_EQ(Ask(m_Db + ".old", "SELECT Message FROM Errors"), "old one");

  // When nothing can be kept aside (its disk has no room for the copy), the
  // database stays as it is, the record goes to the text log, and nothing
  // is left beside the database.
  Exec(m_Db, "UPDATE DB_Management SET ErrorDBVersion = '1.0.200'");
  std::filesystem::remove(m_Db + ".old");
  TVLDBLogger::DBEngine().SetDiskSpace(static_cast<std::int64_t>(std::filesystem::file_size(m_Db)) + 1024);
  Message(m_Logger, "not replaced");
  TVLDBLogger::DBEngine().SetDiskSpace(0);
  EXPECT_EQ(Q("SELECT Message FROM Messages"), "new one");
  EXPECT_EQ(Q("SELECT ErrorDBVersion FROM DB_Management"), "1.0.200");
  EXPECT_EQ(CountOf(TextLog(), "not replaced"), 1u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_Root + "/logs"), {}), 1);
}

// Another user's file at the ".old" name, in a folder that every user may
// write to and that keeps each user's files for their own, cannot be
// deleted: it keeps no database of another version from being replaced.
// The copy aside is made under a name no one foresees and keeps it, the
// text log names the file in the way and whose it is, and the record is
// stored in the new database. Run as an ordinary user, whom the folder's
// rule binds.
TEST_F(TVLDBLoggerTest, AnotherUsersFileAtTheOldNameKeepsNoDatabaseFromBeingReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  const std::string team = m_Root + "/team/";
  std::filesystem::create_directory(team);
  ASSERT_EQ(chmod(team.c_str(), 01777), 0);
  testsupport::OrdinaryUser::Give(m_Root, 0700);
  const std::string db = team + "PLHERRORS.MDB";
  const std::string old = db + ".old";
  TVLDBLogger logger;
  logger.Initialize(db, -1);
  {
    testsupport::OrdinaryUser user;
    Message(logger, "old one");
  }
  Exec(db, "UPDATE DB_Management SET ErrorDBVersion = '1.0.200'");
  const uid_t other = 1;
  Make("team/PLHERRORS.MDB.old", "");
  ASSERT_EQ(chown(old.c_str(), other, other), 0);
  ASSERT_EQ(chmod(old.c_str(), 0666), 0);
  std::string textLog;
  {
    testsupport::OrdinaryUser user;
    ASSERT_TRUE(user.Binds());
    Message(logger, "new one");
    textLog = ReadAll(m_Root + "/plh-" + std::to_string(geteuid()) + "/TVLLogging.log");
  }
  EXPECT_EQ(Ask(db, "SELECT ID, Message FROM Messages"), "1,new one");
  EXPECT_EQ(Ask(db, "SELECT ErrorDBVersion FROM DB_Management"), TVLDBLogger::SchemaVersion());
  EXPECT_EQ(ReadAll(old), "");
  std::vector<std::string> aside;
  for (const auto& entry : std::filesystem::directory_iterator(team))
    if (entry.path().string().starts_with(db + ".old-")) aside.push_back(entry.path().string());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(Ask(aside[0], "SELECT Message FROM Messages"), "old one");
  EXPECT_EQ(CountOf(textLog, "The error database " + db + " of another version is kept aside as " + aside[0] +
                                 ": a file of another user (1) is in the way at '" + old + "'."),
            1u)
      << textLog;
  EXPECT_EQ(CountOf(textLog, "already exists"), 0u) << textLog;
}

// Another version's server goes on writing into the database while it is
// kept aside and replaced: each record it was told was saved is in the copy
// kept aside or in the new database, none in the file that went.
TEST_F(TVLDBLoggerTest, NoRecordSavedWhileADatabaseIsKeptAsideIsLost) {
  constexpr int kRounds = 10;
  constexpr int kMostRecords = 400;
  const std::string older = "1.0.200";
  Error(m_Logger, "first");
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    std::filesystem::remove(m_Db + ".old");
    Exec(m_Db, "UPDATE DB_Management SET ErrorDBVersion = '" + older + "', NextID = NextID + 1000");
    int saved[2];
    ASSERT_EQ(pipe2(saved, O_CLOEXEC), 0);
    const pid_t writer = fork();
    if (writer == 0) {
      close(saved[0]);
      for (int i = 0; i < kMostRecords; ++i) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(m_Db.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
          sqlite3_busy_timeout(db, kBusyWaitMs);
          sqlite3_stmt* st = nullptr;
          std::int32_t id = 0;
          const bool stillOlder =
              sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db, "SELECT NextID, ErrorDBVersion FROM DB_Management", -1, &st, nullptr) ==
                  SQLITE_OK &&
              sqlite3_step(st) == SQLITE_ROW &&
              reinterpret_cast<const char*>(sqlite3_column_text(st, 1)) == older;
          if (st) id = sqlite3_column_int(st, 0);
          sqlite3_finalize(st);
          const std::string save =
              "UPDATE DB_Management SET NextID = NextID + 1; INSERT INTO Messages (ID, "
              "Message) VALUES (" +
              std::to_string(id) + ", 'theirs'); COMMIT";
          const bool done =
              stillOlder && sqlite3_exec(db, save.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
          sqlite3_close(db);
          if (!stillOlder && i > 0) break;  // replaced: this server writes no more
          if (done) (void)!write(saved[1], &id, sizeof id);
        }
      }
      _exit(0);
    }
    ASSERT_GT(writer, 0);
    close(saved[1]);
    std::int32_t first = 0;
    ASSERT_EQ(read(saved[0], &first, sizeof first), static_cast<ssize_t>(sizeof first));
    Message(m_Logger, "replaces it");
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    std::vector<std::int32_t> ids{first};
    for (std::int32_t id = 0; read(saved[0], &id, sizeof id) == static_cast<ssize_t>(sizeof id);)
      ids.push_back(id);
    close(saved[0]);
    for (const std::int32_t id : ids) {
      const std::string where = "SELECT count(*) FROM Messages WHERE ID = " + std::to_string(id);
      EXPECT_TRUE(Ask(m_Db + ".old", where) == "1" || Q(where) == "1")
          << "the record " << id << " was saved and is gone";
    }
    if (HasFailure()) break;
  }
}

TEST_F(TVLDBLoggerTest, RecordIdsComeFromOneCounterThatStopsAtItsEnd) {
  Error(m_Logger);
  struct Row {
    const char* next;
    const char* expect;  // ids stored, NextID afterwards
    bool toTextLog;
  } rows[] = {
      {"32768", "32768|32769", false},
      {"2147483647", "2147483647", true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.next);
    Exec(m_Db, std::string("DELETE FROM Errors; DELETE FROM Messages; UPDATE DB_Management SET NextID = ") +
                   r.next);
    Message(m_Logger, std::string("at ") + r.next);
    EXPECT_EQ(Q("SELECT ID FROM Messages UNION ALL SELECT NextID FROM DB_Management"),
              r.toTextLog ? r.expect : std::string(r.expect));
    EXPECT_EQ(CountOf(TextLog(), std::string("at ") + r.next), r.toTextLog ? 1u : 0u);
  }
  EXPECT_NE(TextLog().find("  ErrNumber: 6\r\n"), std::string::npos) << "the counter overflows";
}

// The id is drawn in the row's own transaction. A record that fails once
// its draw is saved keeps its id, and leaves a gap; one whose draw could not
// be saved either has none, and its id goes to the next record.
TEST_F(TVLDBLoggerTest, AFailedRecordUsesUpItsIdOnlyWhenTheDrawWasSaved) {
  Message(m_Logger, "one");
  m_Logger.LogError("PLH3", "not a number", "twelve", 5, "", "", "", "0", "", "", "", "", "", "", "");
  TVLDBLogger::DBEngine().SetMaxPageCount(1);
  Message(m_Logger, "on a full disk", false, std::string(9000, 'x'));
  TVLDBLogger::DBEngine().ResetFaults();
  Message(m_Logger, "next");
  EXPECT_EQ(Q("SELECT group_concat(ID || Message) FROM Messages"), "1one,3next");
  EXPECT_EQ(Q("SELECT NextID FROM DB_Management"), "4");
  const std::string log = TextLog();
  EXPECT_NE(
      log.find("ID:  2 \r\nReason for not logging to database:\r\n  ErrLine: 0\r\n  ErrNumber: 3421\r\n"),
      std::string::npos);
  EXPECT_NE(
      log.find("ID:  0 \r\nReason for not logging to database:\r\n  ErrLine: 0\r\n  ErrNumber: 3026\r\n"),
      std::string::npos);
}

TEST_F(TVLDBLoggerTest, ADatabaseThatCouldNotBeMadeIsNotLeftHalfMade) {
  TVLDBLogger::DBEngine().FailNextWrite();  // the first table
  Message(m_Logger, "while creating");
  EXPECT_FALSE(std::filesystem::exists(m_Db));
  EXPECT_EQ(CountOf(TextLog(), "while creating"), 1u);
  Message(m_Logger, "next one");
  EXPECT_EQ(Q("SELECT ID, Message FROM Messages"), "1,next one");
}

TEST_F(TVLDBLoggerTest, EveryDatabaseFailureSendsTheRecordToTheTextLog) {
  Message(m_Logger, "created");
  auto& engine = TVLDBLogger::DBEngine();
  struct Row {
    const char* name;
    std::function<void()> inject;  // before each record
    const char* reason;
    bool idDrawn;  // and saved, so that the record has it
  } rows[] = {
      {"open", [&] { engine.FailNextOpen(); }, "  ErrNumber: 3051\r\n", false},
      {"write", [&] { engine.FailNextWrite(); }, "  ErrNumber: 3043\r\n", false},
      {"full disk", [&] { engine.SetMaxPageCount(1); }, "  ErrNumber: 3026\r\n", false},
      {"no counter", [&] { Exec(m_Db, "DROP TABLE IF EXISTS DB_Management"); }, "  ErrNumber: 3078\r\n",
       false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string before = TextLog();
    const std::string text = std::string("failing ") + r.name;
    r.inject();
    Error(m_Logger, text, 7, std::string(9000, 'x'));
    r.inject();
    Message(m_Logger, text + " too", false, std::string(9000, 'x'));
    engine.ResetFaults();
    EXPECT_EQ(Q("SELECT count(*) FROM Errors WHERE Message LIKE 'failing%'"), "0");
    EXPECT_EQ(Q("SELECT count(*) FROM Messages WHERE Message LIKE 'failing%'"), "0");
    const std::string added = TextLog().substr(before.size());
    EXPECT_EQ(CountOf(added, "<TVLErrorMessage>\r\n" + text + "\r\n"), 1u);
    EXPECT_EQ(CountOf(added, "<TVLMessage>\r\n" + text + " too\r\n"), 1u);
    EXPECT_EQ(CountOf(added, r.reason), 2u);
    EXPECT_EQ(CountOf(added, "ID:  0 \r\n"), r.idDrawn ? 0u : 2u);
  }
  EXPECT_EQ(Q("SELECT count(*) FROM Messages"), "1");
  EXPECT_EQ(CountOf(TextLog(), "!!!!!!!!!!!!!!!!!!!!!!!!! ERROR !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\r\n"),
            4u);
  EXPECT_EQ(CountOf(TextLog(), "!!!!!!!!!!!!!!!!!!!!!!!!! INFO  !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\r\n"),
            4u);
}

TEST_F(TVLDBLoggerTest, TextLogBlocksAreWrittenLineByLineAndCannotBeForged) {
  TVLDBLogger logger;
  logger.Initialize("", 0);  // no path: the database cannot be created
  logger.LogError("PLH3",
                  "first line\r\nsecond\n\r\n!!!!!!!!!!!!!!!!!!!!!!!!! ERROR "
                  "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\r\nID: 99",
                  "0", -1, "src", "Mod", "Proc", "0", "Mod.Proc", "3.0.12", "a", "b", "c", "d", "diag");
  m_Clock->SetNow(com::Date::FromParts(2011, 12, 1, 0, 5, 0));
  logger.LogMessage("PLH3", "note", true, "3.0.12", "a", "b", "c", "d", "one\rtwo");
  const std::string expected =
      "\r\n"
      "!!!!!!!!!!!!!!!!!!!!!!!!! ERROR !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\r\n"
      "ID:  0 \r\n"
      "Reason for not logging to database:\r\n"
      "  ErrLine: 0\r\n"
      "  ErrNumber: 3044\r\n"
      "  ErrDesc: '' is not a valid path.\r\n"
      "Date: 05-March-2011 09:07 PM\r\n"
      "ProductName: PLH3\r\n"
      "<TVLErrorMessage>\r\n"
      "first line\r\n\tsecond\r\n\t\r\n\t!!!!!!!!!!!!!!!!!!!!!!!!! ERROR "
      "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\r\n\tID: 99\r\n"
      "</TVLErrorMessage>\r\n"
      "LastDLLError: 0\r\n"
      "Number: -1 \r\n"
      "Source: src\r\n"
      "Module: Mod\r\n"
      "Procedure: Proc\r\n"
      "Line: 0\r\n"
      "MainFileVersion: 3.0.12\r\n"
      "File2Version: a\r\n"
      "File3Version: b\r\n"
      "File4Version: c\r\n"
      "File5Version: d\r\n"
      "CurrentUser: jdoe\r\n"
      "ComputerName: DESK1\r\n"
      "PropogationTrail: Mod.Proc\r\n"
      "<TVLExtraDiagnostics>\r\n"
      "diag\r\n"
      "</TVLExtraDiagnostics>\r\n"
      "\r\n"
      "!!!!!!!!!!!!!!!!!!!!!!!!! INFO  !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\r\n"
      "ID:  0 \r\n"
      "Reason for not logging to database:\r\n"
      "  ErrLine: 0\r\n"
      "  ErrNumber: 3044\r\n"
      "  ErrDesc: '' is not a valid path.\r\n"
      "Date: 01-December-2011 12:05 AM\r\n"
      "ProductName: PLH3\r\n"
      "<TVLMessage>\r\n"
      "note\r\n"
      "</TVLMessage>\r\n"
      "IsWarning: True\r\n"
      "MainFileVersion: 3.0.12\r\n"
      "File2Version: a\r\n"
      "File3Version: b\r\n"
      "File4Version: c\r\n"
      "File5Version: d\r\n"
      "CurrentUser: jdoe\r\n"
      "ComputerName: DESK1\r\n"
      "<TVLExtraDiagnostics>\r\n"
      "one\r\n\ttwo\r\n"
      "</TVLExtraDiagnostics>\r\n";
  EXPECT_EQ(TextLog(), expected);
  struct stat st {};
  ASSERT_EQ(stat(TextLogPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(TVLDBLoggerTest, TheTextLogStaysInThePrivateFolderAndFollowsNoLink) {
  TVLDBLogger logger;
  logger.Initialize("", 0);
  const std::string target = m_Root + "/elsewhere.txt";
  std::ofstream(target) << "untouched";
  const auto folder = std::filesystem::path(TextLogPath()).parent_path();
  std::filesystem::create_directories(folder);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);  // private, or it is refused
  std::filesystem::create_symlink(target, TextLogPath());
  Error(logger, "via a link");
  EXPECT_EQ(ReadAll(target), "untouched");

  std::filesystem::remove(TextLogPath());
  win::SetTempFolderMissing(true);
  Error(logger, "nowhere to go");
  EXPECT_FALSE(std::filesystem::exists(TextLogPath()));
  EXPECT_FALSE(std::filesystem::exists("/TVLLogging.log") &&
               CountOf(ReadAll("/TVLLogging.log"), "nowhere to go"));
}

class SizeLimitTest : public TVLDBLoggerTest {
 protected:
  // Errors and messages by turns, each about a kilobyte and a half.
  void Fill(int count) {
    for (int i = 0; i < count; ++i) {
      if (i % 2)
        Message(m_Logger, "m" + std::to_string(i), false, std::string(1500, 'd'));
      else
        Error(m_Logger, "e" + std::to_string(i), 5, std::string(1500, 'd'));
    }
  }
  std::uintmax_t Size() const { return std::filesystem::file_size(m_Db); }
  std::string Ids() const {
    return Q("SELECT group_concat(ID) FROM (SELECT ID FROM Errors UNION SELECT ID FROM Messages)");
  }
  std::string Count() const {
    return Q("SELECT (SELECT count(*) FROM Errors) + (SELECT count(*) FROM Messages)");
  }
  int FirstId() const {
    const std::string ids = Ids();
    return std::stoi(ids.substr(0, ids.find(',')));
  }
  // The ids that Ids() gives when what is left is the newest records up to
  // `last`, without a gap.
  std::string NewestUpTo(int last) const {
    std::string ids;
    for (int id = FirstId(); id <= last; ++id) ids += (ids.empty() ? "" : ",") + std::to_string(id);
    return ids;
  }
};

TEST_F(SizeLimitTest, TheOldestRecordsGoFirstUntilTheFileFits) {
  Fill(60);
  const auto full = Size();
  m_Logger.Initialize(m_Db, 40);
  Error(m_Logger, "last", 5, std::string(1500, 'd'));
  EXPECT_LE(Size(), 40u * 1024);
  EXPECT_EQ(Ids(), NewestUpTo(61)) << "what is left is the newest records, without a gap";
  EXPECT_GT(FirstId(), 1);
  EXPECT_LT(Size(), full);
  EXPECT_EQ(Q("PRAGMA integrity_check"), "ok");
  EXPECT_FALSE(std::filesystem::exists(m_Root + "/logs/TVL_temp.mdb"));

  m_Logger.Initialize(m_Db, -1);
  Fill(40);
  const auto big = Size();
  Message(m_Logger, "no limit");
  EXPECT_GE(Size(), big) << "a negative limit neither compacts nor deletes";
}

TEST_F(SizeLimitTest, CompactionAloneKeepsEveryRowWhenThatIsEnough) {
  Fill(10);
  Exec(m_Db, "CREATE TABLE Junk(x); INSERT INTO Junk VALUES (zeroblob(200000)); DROP TABLE Junk;");
  const auto bloated = Size();
  const auto limitKB = static_cast<std::int16_t>((bloated - 150000) / 1024);
  m_Logger.Initialize(m_Db, limitKB);
  Message(m_Logger, "fits after compaction");
  EXPECT_LT(Size(), bloated - 150000);
  EXPECT_EQ(Count(), "11");
}

TEST_F(SizeLimitTest, AFileAtExactlyTheLimitIsLeftAlone) {
  Fill(4);
  Exec(m_Db, "CREATE TABLE Junk(x); INSERT INTO Junk VALUES (zeroblob(50000)); DROP TABLE Junk;");
  m_Logger.Initialize(m_Db, -1);
  Message(m_Logger, "grow");
  const auto size = Size();
  ASSERT_EQ(size % 1024, 0u);
  m_Logger.Initialize(m_Db, static_cast<std::int16_t>(size / 1024));
  // The next record lands in a free page: the file keeps its size and is not over.
  Message(m_Logger, "same size");
  EXPECT_EQ(Size(), size);
  m_Logger.Initialize(m_Db, static_cast<std::int16_t>(size / 1024 - 1));
  Message(m_Logger, "now over");
  EXPECT_LT(Size(), size);
  EXPECT_EQ(Count(), "7");
}

// However many rows have to go, they go first and the file is compacted
// once, after the deletions, and what is left is what deleting the oldest row
// after row down to the low-water mark would have left: the newest rows that
// fit under it once compacted. The engine reckons the compacted size by
// whole pages, so the cut may come up to a page early, never late.
TEST_F(SizeLimitTest, ALongTrimDeletesThenCompactsOnceAndKeepsWhatFits) {
  Error(m_Logger, "first");
  // Messages 2 to 200, each about a kilobyte and a half, written at once.
  Exec(m_Db,
       "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
       "INSERT INTO Messages (ID, Message, ExtraDiagnostics) "
       "SELECT i, 'm' || i, replace(hex(zeroblob(750)), '0', 'd') FROM n; "
       "UPDATE DB_Management SET NextID = 201");
  const std::string before = m_Root + "/before.mdb";
  std::filesystem::copy_file(m_Db, before);
  const std::int16_t limitKB = 40;
  m_Logger.Initialize(m_Db, limitKB);
  std::string rowsAsItCompacts;
  TVLDBLogger::DBEngine().DuringNextCompact(dao::DBEngine::CompactStep::Start,
                                            [&] { rowsAsItCompacts = Count(); });
  TVLDBLogger::DBEngine().FailNextCompact(1, 1);  // a second compaction would fail, and be told
  Error(m_Logger, "last", 5, std::string(1500, 'd'));
  EXPECT_EQ(rowsAsItCompacts, Count()) << "the rows went before the compaction";
  EXPECT_EQ(CountOf(TextLog(), "could not be compacted"), 0u) << "one compaction";
  const double lowWater = limitKB * 1024.0 * (1 - TVLDBLogger::kRoomAfterTrim);
  ASSERT_LE(Size(), lowWater);
  const int first = FirstId();
  ASSERT_GT(first, 100) << "most rows had to go";

  // The same rows and the one before them would take more pages than the
  // low-water mark holds, or only by less than a page.
  Exec(before, "ATTACH '" + m_Db + "' AS trimmed; DELETE FROM Errors WHERE ID < " +
                   std::to_string(first - 1) + "; DELETE FROM Messages WHERE ID < " +
                   std::to_string(first - 1) +
                   "; INSERT INTO Errors SELECT * FROM trimmed.Errors WHERE ID = 201; DETACH trimmed");
  const auto page = std::stoul(Q("PRAGMA page_size"));
  const auto usedPages = std::stoul(
      Ask(before, "SELECT page_count - freelist_count FROM pragma_page_count, pragma_freelist_count"));
  EXPECT_GT(static_cast<double>((usedPages + 1) * page), lowWater);
  EXPECT_EQ(Q("PRAGMA integrity_check"), "ok");
}

// Once a trim has made room, the records after it fill that room, each
// leaving the file within the limit, without a compaction or a row lost;
// the next trim comes when the room is used up, and again leaves the newest
// rows.
TEST_F(SizeLimitTest, AtTheLimitTheFileIsCompactedOncePerManyRecords) {
  Fill(150);
  const std::int16_t limitKB = 200;
  m_Logger.Initialize(m_Db, limitKB);
  Message(m_Logger, "trims", false, std::string(1500, 'd'));
  const double lowWater = limitKB * 1024.0 * (1 - TVLDBLogger::kRoomAfterTrim);
  ASSERT_LE(Size(), lowWater);

  int compactedAt = 0;
  int record = 0;
  TVLDBLogger::DBEngine().DuringNextCompact(dao::DBEngine::CompactStep::Start, [&] { compactedAt = record; });
  while (compactedAt == 0 && record < 200) {
    const std::string before = Count();
    ++record;
    Message(m_Logger, "r" + std::to_string(record), false, std::string(1500, 'd'));
    ASSERT_LE(Size(), limitKB * 1024u) << "after record " << record;
    if (compactedAt == 0) {
      EXPECT_EQ(Count(), std::to_string(std::stoi(before) + 1)) << "none deleted";
    }
  }
  ASSERT_GT(compactedAt, 0) << "the room was used up";
  // Records of about 1.6 KB each: at least half as many as fill the room.
  const double room = limitKB * 1024.0 * TVLDBLogger::kRoomAfterTrim;
  EXPECT_GE(compactedAt, static_cast<int>(room / (2 * 1600)))
      << "records that found room before the next trim";
  EXPECT_LE(Size(), lowWater);
  EXPECT_EQ(Ids(), NewestUpTo(151 + record)) << "the newest records, without a gap";
}

// Another client's record that lands while a trim runs is kept: between the
// trim's steps it lands in the database and stays there, the newest of all;
// while a compaction holds the file it meets the lock and goes to the text
// log, as a record does that meets another writer. It is never lost, by
// the compaction or by a deletion.
TEST_F(SizeLimitTest, ARecordOfAnotherClientDuringATrimIsKept) {
  using Step = dao::DBEngine::CompactStep;
  struct Row {
    const char* name;
    Step step;
    std::int32_t after;  // compactions before it
    bool inDatabase;
  } rows[] = {
      {"after the oldest rows went, as the compaction starts", Step::Start, 0, true},
      {"while the compaction holds the file", Step::Held, 0, false},
  };
  const std::int16_t limitKB = 40;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    std::filesystem::remove(m_Db);
    m_Logger.Initialize(m_Db, -1);
    Fill(60);
    m_Logger.Initialize(m_Db, limitKB);
    TVLDBLogger other;
    other.Initialize(m_Db, -1);
    const std::string log = TextLog();
    bool ran = false;
    TVLDBLogger::DBEngine().DuringNextCompact(
        r.step,
        [&] {
          ran = true;
          Message(other, "from another client");
        },
        r.after);
    Message(m_Logger, "trimmed for");
    ASSERT_TRUE(ran);
    const std::string added = TextLog().substr(log.size());
    EXPECT_EQ(Q("SELECT count(*) FROM Messages WHERE Message = 'from another client'"),
              r.inDatabase ? "1" : "0");
    EXPECT_EQ(CountOf(added, "<TVLMessage>\r\nfrom another client\r\n"), r.inDatabase ? 0u : 1u);
    EXPECT_EQ(Q("SELECT count(*) FROM Messages WHERE Message = 'trimmed for'"), "1");
    EXPECT_LE(Size(), limitKB * 1024u);
    EXPECT_EQ(Ids(), NewestUpTo(r.inDatabase ? 62 : 61)) << "the newest records, without a gap";
    EXPECT_EQ(Q("PRAGMA integrity_check"), "ok");
  }
}

// A trim keeps the file itself: a database shared by a group, and known by
// a second name (a hard link), keeps its owner, group, mode and links, so
// that the group's other members go on writing it.
TEST_F(SizeLimitTest, ATrimKeepsTheFilesOwnerGroupModeAndLinks) {
  Fill(60);
  const std::string link = m_Root + "/shared.mdb";
  std::filesystem::create_hard_link(m_Db, link);
  ASSERT_EQ(chmod(m_Db.c_str(), 0664), 0);
  // Root gives it to another owner and group; anyone else to a group of theirs.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(m_Db.c_str(), 65534, 100), 0);
  } else {
    gid_t groups[64];
    const int count = getgroups(64, groups);
    if (count > 0) {
      ASSERT_EQ(chown(m_Db.c_str(), static_cast<uid_t>(-1), groups[count - 1]), 0);
    }
  }
  struct stat before {};
  ASSERT_EQ(stat(m_Db.c_str(), &before), 0);
  m_Logger.Initialize(m_Db, 40);
  for (int i = 0; i < 20; ++i) Message(m_Logger, "r" + std::to_string(i), false, std::string(1500, 'd'));
  EXPECT_LE(Size(), 40u * 1024);
  EXPECT_GT(FirstId(), 1) << "the limit did trim";
  struct stat after {};
  ASSERT_EQ(stat(m_Db.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(after.st_mode & 07777, 0664u);
}

// A compaction that failed for want of room would fail again on the next
// record, at the cost of a pass over the file: it is not tried again until
// the file or the room on its disk has changed. The file here was made
// without the means to give pages back in place, so that shrinking it means
// rewriting it whole once, which a disk of 1.5 times its size cannot hold;
// the deletions of the trim fit.
TEST_F(SizeLimitTest, ACompactionThatFailedForRoomWaitsUntilTheFileOrTheDiskHasChanged) {
  Fill(60);
  Exec(m_Db, "PRAGMA auto_vacuum = NONE; VACUUM");
  const auto full = Size();
  const auto limitKB = static_cast<std::int16_t>(full / 1024 - 1);
  auto& engine = TVLDBLogger::DBEngine();
  engine.SetDiskSpace(static_cast<std::int64_t>(1.5 * static_cast<double>(full)));
  m_Logger.Initialize(m_Db, limitKB);
  Message(m_Logger, "over the limit", false, std::string(1500, 'd'));
  ASSERT_LT(std::stoi(Count()), 61) << "the oldest rows went";
  const auto size = Size();
  ASSERT_GT(size, limitKB * 1024u) << "then the compaction failed";
  const std::string told = "  ErrNumber: 3026\r\n";
  EXPECT_EQ(CountOf(TextLog(), told), 1u);

  // Each trim after it deletes rows as before, and their room takes the next
  // records: the file keeps its size.
  bool tried = false;
  engine.DuringNextCompact(dao::DBEngine::CompactStep::Start, [&] { tried = true; });
  const int records = 30;
  for (int i = 0; i < records; ++i) {
    Message(m_Logger, "into the room " + std::to_string(i), false, std::string(1500, 'd'));
    ASSERT_EQ(Size(), size) << "record " << i;
  }
  EXPECT_FALSE(tried) << "neither the file nor the disk changed";
  // Another file in its place, of the same size.
  std::filesystem::copy_file(m_Db, m_Db + ".copy");
  std::filesystem::rename(m_Db + ".copy", m_Db);
  Message(m_Logger, "into another file", false, std::string(1500, 'd'));
  EXPECT_TRUE(tried) << "the file changed";
  EXPECT_EQ(CountOf(TextLog(), told), 1u) << "told once";

  tried = false;
  engine.DuringNextCompact(dao::DBEngine::CompactStep::Start, [&] { tried = true; });
  Message(m_Logger, "the file unchanged", false, std::string(1500, 'd'));
  EXPECT_FALSE(tried);
  engine.SetDiskSpace(3 * static_cast<std::int64_t>(full));
  Message(m_Logger, "the disk grew", false, std::string(1500, 'd'));
  EXPECT_TRUE(tried) << "the disk changed";
  EXPECT_LE(Size(), limitKB * 1024u);
  EXPECT_EQ(Q("PRAGMA auto_vacuum"), "2") << "from now on shrunk without a copy";
  EXPECT_EQ(Ids(), NewestUpTo(64 + records)) << "the newest records, without a gap";
  EXPECT_EQ(CountOf(TextLog(), "<TVLMessage>"), 1u) << "only the failure went to the text log";
}

// On a disk a tenth larger than the limit, the rows a trim deletes would
// journal more at once than the room left beside the file: they go a part
// at a time, each part saved before the next, and the file is within its
// limit after every record, every one of which goes into it.
TEST_F(SizeLimitTest, OnANearlyFullDiskTheRowsATrimDeletesGoAPartAtATime) {
  const std::int16_t limitKB = 1024;
  const std::uintmax_t limit = limitKB * 1024u;
  Message(m_Logger, "first");
  // Records written earlier, up to near the limit.
  const int earlier = 1900;
  AddEarlierMessages(m_Db, earlier, 400);
  ASSERT_LT(Size(), limit);
  TVLDBLogger::DBEngine().SetDiskSpace(static_cast<std::int64_t>(1.1 * limit));
  m_Logger.Initialize(m_Db, limitKB);
  const int records = 600;
  for (int i = 0; i < records; ++i) {
    Message(m_Logger, "r" + std::to_string(i), false, std::string(400, 'd'));
    ASSERT_LE(Size(), limit) << "record " << i;
  }
  EXPECT_GT(FirstId(), 100) << "the limit did trim";
  EXPECT_EQ(Ids(), NewestUpTo(earlier + records + 1)) << "the newest records, without a gap";
  EXPECT_FALSE(std::filesystem::exists(TextLogPath())) << "every record went into it, and nothing failed";
}

// A file made before the trim could give pages back in place shrinks only
// by being rewritten whole, once, which needs about its own size free
// beside it; every user has one after upgrading. On a disk without that
// room its oldest records go before it reaches its limit, and the records
// after them fill the room they left: it is within its limit after every
// record, and every record goes into it. Once the disk has the room, it is
// rewritten, and from then on it gives pages back in place.
TEST_F(SizeLimitTest, AFileOfTheEarlierLayoutStaysWithinItsLimitUntilItsDiskHasRoomToConvertIt) {
  const std::int16_t limitKB = 256;
  const std::uintmax_t limit = limitKB * 1024u;
  auto& engine = TVLDBLogger::DBEngine();
  for (const double disk : {1.1, 1.3}) {
    SCOPED_TRACE(testing::Message() << "a disk of " << disk << " times the limit");
    std::filesystem::remove(m_Db);
    m_Logger.Initialize(m_Db, -1);
    do {
      Fill(10);
    } while (Size() < 0.8 * limit);
    Exec(m_Db, "PRAGMA auto_vacuum = NONE; VACUUM");
    engine.SetDiskSpace(static_cast<std::int64_t>(disk * limit));
    m_Logger.Initialize(m_Db, limitKB);
    const std::string log = TextLog();
    const int first = std::stoi(Q("SELECT NextID FROM DB_Management"));
    const int records = 300;
    for (int i = 0; i < records; ++i) {
      Message(m_Logger, "r" + std::to_string(i), false, std::string(1500, 'd'));
      ASSERT_LE(Size(), limit) << "record " << i;
    }
    EXPECT_GT(FirstId(), first) << "the oldest records went";
    EXPECT_EQ(Ids(), NewestUpTo(first + records - 1)) << "the newest records, without a gap";
    EXPECT_EQ(TextLog(), log) << "every record went into it, and nothing failed";
    EXPECT_EQ(Q("PRAGMA auto_vacuum"), "0") << "no room to rewrite it";

    engine.SetDiskSpace(static_cast<std::int64_t>(3 * limit));
    Message(m_Logger, "the disk has room", false, std::string(1500, 'd'));
    EXPECT_EQ(Q("PRAGMA auto_vacuum"), "2");
    EXPECT_LE(Size(), limit);
    EXPECT_EQ(Ids(), NewestUpTo(first + records));
    EXPECT_EQ(Q("PRAGMA integrity_check"), "ok");
  }
}

// A file made before the trim had its indexes gets them at its first trim,
// not on an ordinary record.
TEST_F(SizeLimitTest, AFileWithoutTheIdIndexesGetsThemAtItsFirstTrim) {
  Fill(60);
  Exec(m_Db, "DROP INDEX Errors_ID; DROP INDEX Messages_ID");
  const std::string indexes =
      "SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type = 'index' "
      "ORDER BY name)";
  Message(m_Logger, "no trim");
  EXPECT_EQ(Q(indexes), "NULL");
  m_Logger.Initialize(m_Db, 40);
  Message(m_Logger, "trims");
  EXPECT_EQ(Q(indexes), "Errors_ID,Messages_ID");
  EXPECT_LE(Size(), 40u * 1024);
  EXPECT_EQ(Ids(), NewestUpTo(62)) << "the newest records, without a gap";
}

// A compaction that cannot run (a disk too full for the copy) leaves the
// file over its limit, but the rows deleted before it stay deleted, and the
// room they left takes the next records: the file grows no further, and no
// record goes elsewhere. The failure is told once in the text log, and
// again only after a compaction has worked in between.
TEST_F(SizeLimitTest, ACompactionThatFailsIsToldOnceAndTheRoomLeftTakesTheNextRecords) {
  Fill(60);
  const std::int16_t limitKB = 40;
  m_Logger.Initialize(m_Db, limitKB);
  auto& engine = TVLDBLogger::DBEngine();
  engine.FailNextCompact(1000);
  Message(m_Logger, "over the limit", false, std::string(1500, 'd'));
  ASSERT_LT(std::stoi(Count()), 61) << "the oldest rows went";
  const auto size = Size();
  ASSERT_GT(size, limitKB * 1024u) << "then the compaction failed";
  const std::string told = "  ErrNumber: 3043\r\n  ErrDesc: Disk or network error.\r\n";
  EXPECT_EQ(CountOf(TextLog(), told), 1u);
  EXPECT_NE(TextLog().find("ProductName: Faultbook\r\n<TVLMessage>\r\nThe error database " + m_Db +
                           " could not be compacted"),
            std::string::npos);

  for (int i = 0; i < 30; ++i) {
    Message(m_Logger, "into the room " + std::to_string(i), false, std::string(1500, 'd'));
    ASSERT_EQ(Size(), size) << "record " << i;
  }
  EXPECT_EQ(Ids(), NewestUpTo(91)) << "the newest records, without a gap";
  EXPECT_EQ(CountOf(TextLog(), told), 1u);
  EXPECT_EQ(CountOf(TextLog(), "into the room"), 0u);

  engine.ResetFaults();
  Message(m_Logger, "compacted", false, std::string(1500, 'd'));
  EXPECT_LE(Size(), limitKB * 1024u);
  engine.FailNextCompact(1000);
  for (int i = 0; i < 10; ++i) Message(m_Logger, "over again", false, std::string(1500, 'd'));
  EXPECT_EQ(CountOf(TextLog(), told), 2u);
  EXPECT_EQ(Q("PRAGMA integrity_check"), "ok");
}

}  // namespace
