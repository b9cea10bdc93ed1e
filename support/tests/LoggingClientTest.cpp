#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "host/com/Text.h"
#include "host/dao/DBEngine.h"
#include "host/win/MessageBox.h"
#include "host/win/TempFolder.h"
#include "support/LogLevels.h"
#include "support/LoggingClient.h"
#include "support/modRegistry.h"
#include "support/modResourceAccess.h"
#include "support/modUtils.h"
#include "testsupport/ErrorDatabase.h"
#include "testsupport/HostState.h"
#include "testsupport/OrdinaryUser.h"
#include "testsupport/RecordingLogger.h"
#include "testsupport/ScopedClass.h"
#include "testsupport/ScratchFolder.h"

namespace {

struct LoggerCall {
  std::string method;
  com::Args args;
};

class FakeLogger : public com::Object {
 public:
  FakeLogger(std::vector<LoggerCall>* calls, int* initializeFailures, int* recordFailures,
             const std::optional<std::string>* textLog)
      : m_Calls(calls),
        m_InitializeFailures(initializeFailures),
        m_RecordFailures(recordFailures),
        m_TextLog(textLog) {}
  com::Variant Invoke(std::string_view name, com::Args& args) override {
    if (com::IEquals(name, "TextLogPath")) {
      if (!*m_TextLog) com::Raise(com::errNoSuchMember);
      return **m_TextLog;
    }
    int* failures = com::IEquals(name, "Initialize") ? m_InitializeFailures : m_RecordFailures;
    if (*failures > 0 && (*failures)--)
      com::Raise(static_cast<std::int32_t>(0x80010108u), "Faultbook.TVLDBLogger", "disconnected");
    m_Calls->push_back({std::string(name), args});
    return {};
  }

 private:
  std::vector<LoggerCall>* m_Calls;
  int* m_InitializeFailures;
  int* m_RecordFailures;
  const std::optional<std::string>* m_TextLog;
};

// A client of its own for each test, as a deliverable just loaded has.
class LoggingClientTest : public testsupport::ScratchFolderTest {
 protected:
  void RegisterLogger() {
    m_LoggerClass.emplace(
        "Faultbook.TVLDBLogger",
        [this] {
          ++m_Creations;
          return std::make_shared<FakeLogger>(&m_Calls, &m_InitializeFailures, &m_RecordFailures,
                                              &m_ServersTextLog);
        },
        LoggingClient::kLoggerClassID);
  }

  static CachedError SampleError(std::int32_t number = 91) {
    CachedError e;
    try {
      com::Raise(number, "Parleyhold", "Object variable not set");
    } catch (const com::Error& err) {
      e.SetTo(err, "ModInner", "Proc", 12);
      e.SetTo(com::Error(e.Number(), e.Source(), e.Description()), "ModOuter", "Run", 40);
    }
    return e;
  }

  std::vector<std::string> Methods() const {
    std::vector<std::string> m;
    for (const auto& c : m_Calls) m.push_back(c.method);
    return m;
  }

  testsupport::ScopedTempFolder m_TempFolder{m_Root};
  // The product's files, as the deliverables register them when they load.
  testsupport::ScopedFileVersion m_Addin{"Parleyhold.dll", 3, 0, 0, 12};
  testsupport::ScopedFileVersion m_Controls{"Parleyview.ocx", 3, 0, 0, 12};
  testsupport::ScopedFileVersion m_Quillkit{"Quillkit.dll", 3, 0, 0, 12};
  testsupport::ScopedMessageBoxes m_Boxes;
  testsupport::ScopedRegistry m_Registry;
  testsupport::LogSettingsValues m_Settings;
  testsupport::ScopedClass m_SettingsClass{
      LoggingClient::kSettingsProgID,
      [this] { return std::make_shared<testsupport::FakeLogSettings>(&m_Settings); }};
  std::vector<LoggerCall> m_Calls;
  int m_Creations = 0;
  int m_InitializeFailures = 0;  // the next Initialize calls that fail
  int m_RecordFailures = 0;      // the next LogError and LogMessage calls that fail
  // Where the logger says its server writes its text log; it cannot say
  // while none is set.
  std::optional<std::string> m_ServersTextLog;
  std::optional<testsupport::ScopedClass> m_LoggerClass;
  LoggingClient m_Client;

  void SetUp() override { RegisterLogger(); }
};

TEST_F(LoggingClientTest, TheLevelDecidesWhatIsSentButTheLoggerIsAlwaysCreated) {
  struct Row {
    std::int32_t level;
    std::vector<std::string> sent;  // after LogError, LogWarning, LogMessage (information)
    bool sendsWarnings, sendsInformation;
  } rows[] = {
      {0, {}, false, false},
      {1, {"LogError"}, false, false},
      {2, {"LogError", "LogMessage"}, true, false},
      {3, {"LogError", "LogMessage", "LogMessage"}, true, true},
      {7, {"LogError", "LogMessage", "LogMessage"}, true, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.level);
    m_Client = LoggingClient();
    m_Calls.clear();
    m_Settings.level = r.level;
    m_Client.LogError(SampleError());
    m_Client.LogMessage("careful", true);
    m_Client.LogMessage("fyi", false);
    m_Client.LogError(SampleError(0));  // no error: nothing
    // What the client says it sends is what it sent.
    EXPECT_EQ(m_Client.SendsMessage(true), r.sendsWarnings);
    EXPECT_EQ(m_Client.SendsMessage(false), r.sendsInformation);
    std::vector<std::string> expected = {"Initialize"};
    expected.insert(expected.end(), r.sent.begin(), r.sent.end());
    EXPECT_EQ(Methods(), expected);
    EXPECT_TRUE(m_Client.HasLogger());
  }
  ASSERT_EQ(m_Calls.size(), 4u);
  EXPECT_TRUE(m_Calls[2].args[2].AsBool()) << "LogWarning marks a warning";
  EXPECT_FALSE(m_Calls[3].args[2].AsBool());
}

TEST_F(LoggingClientTest, AServerThatCannotBeCreatedIsReportedOncePerProcess) {
  int attempts = 0;
  m_LoggerClass.emplace(
      "Faultbook.TVLDBLogger",
      [&]() -> com::ObjectPtr {
        ++attempts;
        com::Raise(com::errCantCreateObject);
      },
      LoggingClient::kLoggerClassID);
  EXPECT_NO_THROW(m_Client.LogError(SampleError()));
  EXPECT_NO_THROW(m_Client.LogMessage("again", true));
  EXPECT_NO_THROW(m_Client.LogError(SampleError()));
  EXPECT_EQ(attempts, 3) << "each call tries again";
  const auto& shown = win::MessageBoxes::Instance().Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].prompt, modResourceAccess::GetResString(519));
  EXPECT_EQ(shown[0].title, modResourceAccess::GetResString(2));
  EXPECT_EQ(shown[0].style, win::vbOKOnly | win::vbCritical);
  EXPECT_TRUE(m_Client.SendsMessage(true)) << "its records go to the text log";

  RegisterLogger();
  m_Client.LogMessage("now it works", true);
  EXPECT_EQ(Methods(), (std::vector<std::string>{"Initialize", "LogMessage"}));
  EXPECT_EQ(win::MessageBoxes::Instance().Shown().size(), 1u);
}

// A client whose first record finds no server has read its settings all
// the same: the record goes to the text log by the level they give, as later
// ones do, instead of being dropped.
TEST_F(LoggingClientTest, RecordsWithoutAServerGoToTheTextLogByTheSettings) {
  m_LoggerClass.emplace(
      "Faultbook.TVLDBLogger", []() -> com::ObjectPtr { com::Raise(com::errCantCreateObject); },
      LoggingClient::kLoggerClassID);
  m_Settings.level = LogErrorsAndWarnings;
  m_Client.LogError(SampleError());
  m_Client.LogMessage("fyi", false);
  m_Client.LogMessage("careful", true);
  std::ifstream in(m_Root + "/plh-" + std::to_string(geteuid()) + "/TVLLogging.log", std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string reason = "  ErrNumber: " + std::to_string(com::errCantCreateObject) + "\r\n";
  std::size_t reasons = 0;
  for (auto at = log.find(reason); at != std::string::npos; at = log.find(reason, at + 1)) ++reasons;
  EXPECT_EQ(reasons, 2u);
  EXPECT_NE(log.find("<TVLErrorMessage>\r\nObject variable not set\r\n"), std::string::npos);
  EXPECT_NE(log.find("<TVLMessage>\r\ncareful\r\n"), std::string::npos);
  EXPECT_EQ(log.find("fyi"), std::string::npos) << "the level leaves it out";
}

TEST_F(LoggingClientTest, RecordsCarryTheErrorVersionsAndEnvironment) {
  m_Client.SetFileVersions("11.0.8169", "{PRODUCT}", "3.0.12", "", "", "", "", true);
  m_Client.SetFileVersions("", "", "", "", "", "", "", std::nullopt);  // empty texts change nothing
  m_Client.LogError(SampleError());
  m_Client.LogMessage("hello", false);
  ASSERT_EQ(m_Calls.size(), 3u);
  const std::string own = "3.0.0.12";  // the product's files in the version table
  const std::string env = " (PLHKEEPALIVE.EXE)\r\n" + own + " (QUILLKIT.DLL)\r\nAsyncMode=True";
  std::vector<std::string> expected = {"PLH3",
                                       "Object variable not set",
                                       "0",
                                       "91",
                                       "Parleyhold",
                                       "ModOuter",
                                       "Run",
                                       "40",
                                       "ModInner.Proc(12)-->ModOuter.Run(40)",
                                       "3.0.12",
                                       own + " (PARLEYVIEW.OCX)",
                                       "11.0.8169 (OUTLOOK)",
                                       "{PRODUCT} (OLPROD)",
                                       " (TVLREDEMPTION.DLL)",
                                       env};
  const auto& error = m_Calls[1].args;
  ASSERT_EQ(error.size(), 15u);
  for (std::size_t i = 0; i < error.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(error[i].AsString(), expected[i]);
  }
  EXPECT_TRUE(std::holds_alternative<std::int32_t>(error[3].value())) << "the number goes as a Long";
  const auto& message = m_Calls[2].args;
  ASSERT_EQ(message.size(), 9u);
  EXPECT_EQ(message[1].AsString(), "hello");
  EXPECT_TRUE(std::holds_alternative<bool>(message[2].value()));
  for (std::size_t i = 3; i < 9; ++i) EXPECT_EQ(message[i].AsString(), error[i + 6].AsString()) << i;
}

TEST_F(LoggingClientTest, VersionsNotGivenAreLookedUpUntilFound) {
  modRegistry::HKEY key = 0;
  std::string sub = "Software\\Microsoft\\Office\\9.0\\Outlook\\InstallRoot";
  ASSERT_EQ(modRegistry::OpenKey(modRegistry::HKEY_LOCAL_MACHINE, sub, key, {}, 0,
                                 modRegistry::KEY_ALL_ACCESS, 0, true),
            0);
  modRegistry::SetValueString(key, "Path", m_Root + "/Office\\");
  modRegistry::CloseKey(key);
  std::filesystem::create_directories(m_Root + "/Office");
  std::ofstream(m_Root + "/Office/OUTLOOK.EXE") << "x";

  m_Client.LogMessage("first", true);
  testsupport::ScopedFileVersion outlook(m_Root + "/Office/OUTLOOK.EXE", 11, 0, 8169, 0);
  testsupport::ScopedFileVersion library("TVLRedemption.dll", 4, 7, 0, 1);
  m_Client.LogMessage("second", true);
  ASSERT_EQ(m_Calls.size(), 3u);
  EXPECT_EQ(m_Calls[1].args[3].AsString(), "3.0.0.12") << "the add-in's own file";
  EXPECT_EQ(m_Calls[1].args[5].AsString(), " (OUTLOOK)");
  EXPECT_EQ(m_Calls[2].args[5].AsString(), "11.0.8169.0 (OUTLOOK)") << "still missing, so looked up again";
  EXPECT_EQ(m_Calls[2].args[7].AsString(), "4.7.0.1 (TVLREDEMPTION.DLL)");
  EXPECT_EQ(m_Calls[2].args[8].AsString().find("AsyncMode"), std::string::npos);
}

TEST_F(LoggingClientTest, InitLoggingDerivesTheDatabasePathAndHandsOverTheSettings) {
  const std::string fallback = modUtils::StripTrailingBackslash(modUtils::TempPath()) + "/PLHERRORS.MDB";
  struct Row {
    std::string logPath, database;
  } rows[] = {
      {"/var/log/plh", "/var/log/plh/PLHERRORS.MDB"},
      {"/var/log/plh/", "/var/log/plh/PLHERRORS.MDB"},
      {"C:\\Logs\\", "C:\\Logs/PLHERRORS.MDB"},
      {"", fallback},
      {"   ", fallback},
      {"  /spaced ", "  /spaced /PLHERRORS.MDB"},
  };
  m_Client.LogMessage("start", true);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.logPath);
    m_Calls.clear();
    m_Settings.path = r.logPath;
    m_Settings.maxSizeKB = 300;
    m_Client.InitLogging();
    EXPECT_EQ(m_Client.DatabasePath(), r.database);
    ASSERT_EQ(m_Calls.size(), 1u);
    EXPECT_EQ(m_Calls[0].method, "Initialize");
    EXPECT_EQ(m_Calls[0].args[0].AsString(), r.database);
    EXPECT_TRUE(std::holds_alternative<std::int16_t>(m_Calls[0].args[1].value()));
    EXPECT_EQ(m_Calls[0].args[1].AsInteger(), 300);
    EXPECT_TRUE(m_Calls[0].args[2].AsBool());
  }
  ASSERT_FALSE(m_Settings.reads.empty());
  EXPECT_EQ(m_Settings.reads[0].size(), 3u);
  EXPECT_TRUE(m_Settings.reads[0][0].AsBool()) << "only the critical settings";
  EXPECT_FALSE(m_Settings.reads[0][1].AsBool());
  EXPECT_FALSE(m_Settings.reads[0][2].AsBool());
}

TEST_F(LoggingClientTest, ALoggerWhoseSettingsFailedGetsThemOnTheNextCall) {
  m_Settings.readFailures = 1;
  m_Client.LogMessage("lost with the settings", true);
  EXPECT_TRUE(m_Client.HasLogger());
  EXPECT_TRUE(m_Calls.empty());
  m_Client.LogMessage("sent", true);
  EXPECT_EQ(Methods(), (std::vector<std::string>{"Initialize", "LogMessage"}));
  EXPECT_EQ(m_Creations, 1) << "the logger is kept, never made twice";
  EXPECT_THROW(
      {
        m_Settings.readFailures = 1;
        m_Client.InitLogging();
      },
      com::Error);

  // New settings that the logger could not take are handed over again
  // before the next record, so it does not go to the old database.
  m_Calls.clear();
  m_Settings.path = m_Root + "/moved";
  m_InitializeFailures = 1;
  EXPECT_THROW(m_Client.InitLogging(), com::Error);
  m_Client.LogMessage("to the new place", true);
  EXPECT_EQ(Methods(), (std::vector<std::string>{"Initialize", "LogMessage"}));
  EXPECT_EQ(m_Calls[0].args[0].AsString(), m_Root + "/moved/PLHERRORS.MDB");
  EXPECT_EQ(m_Creations, 1);
}

// With no folder of the user's own for the default place, the database has
// none: nothing is logged, never into the root of the file system, and the
// process's error output says so once.
TEST_F(LoggingClientTest, WithoutADefaultFolderNothingIsLoggedAndThatIsSaidOnce) {
  win::SetTempFolderMissing(true);
  testing::internal::CaptureStderr();
  for (const char* path : {"", "   ", "/"}) {
    SCOPED_TRACE(path);
    m_Settings.path = path;
    m_Client.InitLogging();
    EXPECT_EQ(m_Client.DatabasePath(), "");
    m_Client.LogError(SampleError());
    m_Client.LogMessage("nowhere to go", true);
    EXPECT_FALSE(m_Client.SendsMessage(true));
    m_Client.MoveErrorDatabase("/PLHERRORS.MDB");
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(
      said,
      "PLH3: the error log has no place: neither the private temporary folder nor one in the home folder "
      "can be used, so errors are not logged\n");
  EXPECT_TRUE(m_Client.HasLogger()) << "the server is started all the same";
  EXPECT_EQ(Methods(), std::vector<std::string>{}) << "nothing handed to it";
  EXPECT_TRUE(win::MessageBoxes::Instance().Shown().empty());

  // A folder of its own again: logging follows at the next InitLogging.
  win::SetTempFolderMissing(false);
  m_Settings.path = "";
  m_Client.InitLogging();
  m_Client.LogMessage("found", true);
  EXPECT_EQ(Methods(), (std::vector<std::string>{"Initialize", "LogMessage"}));
  EXPECT_EQ(m_Client.DatabasePath(), modUtils::TempPath() + "PLHERRORS.MDB");
}

// What the logger cannot take goes to the text log, by the same level rule
// as what it takes; the next record goes to the logger again.
TEST_F(LoggingClientTest, ARecordTheLoggerCannotTakeGoesToTheTextLogByTheLevel) {
  const std::string textLog = m_Root + "/plh-" + std::to_string(geteuid()) + "/TVLLogging.log";
  struct Row {
    std::int32_t level;
    std::size_t blocks;  // of an error, a warning and a message that all fail
  } rows[] = {{LogNone, 0}, {LogErrors, 1}, {LogErrorsAndWarnings, 2}, {LogAll, 3}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.level);
    std::filesystem::remove(textLog);
    m_Client = LoggingClient();
    m_Calls.clear();
    m_Settings.level = r.level;
    m_RecordFailures = 3;
    m_Client.LogError(SampleError());
    m_Client.LogMessage("careful", true);
    m_Client.LogMessage("fyi", false);
    m_RecordFailures = 0;
    m_Client.LogMessage("taken", true);
    std::ifstream in(textLog, std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string reason =
        "ID:  0 \r\nReason for not logging to database:\r\n  ErrLine: 0\r\n  ErrNumber: -2147417848\r\n"
        "  ErrDesc: disconnected\r\n";
    std::size_t blocks = 0;
    for (auto at = log.find(reason); at != std::string::npos; at = log.find(reason, at + 1)) ++blocks;
    EXPECT_EQ(blocks, r.blocks);
    EXPECT_EQ(log.find("taken"), std::string::npos);
    EXPECT_EQ(r.level >= LogErrors, log.find("Object variable not set") != std::string::npos);
    EXPECT_EQ(r.level >= LogErrorsAndWarnings, log.find("<TVLMessage>\r\ncareful\r\n") != std::string::npos);
    EXPECT_EQ(r.level >= LogAll, log.find("<TVLMessage>\r\nfyi\r\n") != std::string::npos);
  }
  EXPECT_EQ(Methods(), (std::vector<std::string>{"Initialize", "LogMessage"})) << "the last record was taken";
}

class MoveDatabaseTest : public LoggingClientTest {
 protected:
  void SetUp() override {
    LoggingClientTest::SetUp();
    m_Old = m_Root + "/Logs";
    std::filesystem::create_directories(m_Old);
    m_Settings.path = m_Old;
    m_Client.LogMessage("start", true);  // the logger knows where the database is
    testsupport::MakeErrorDatabase(m_Old + "/PLHERRORS.MDB", 7);
    m_Records = Contents(m_Old + "/PLHERRORS.MDB");
    m_Rows = Rows(m_Old + "/PLHERRORS.MDB");
  }
  std::string Db() const { return m_Client.DatabasePath(); }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // What a database holds, read through the engine: a copy holds the same
  // rows, though its header counts its own saves.
  static std::string Rows(const std::string& path) {
    return Ask(path,
               "SELECT (SELECT group_concat(NextID || ErrorDBVersion) FROM DB_Management) || '|' || "
               "(SELECT group_concat(Message, '|') FROM Messages) AS Answer");
  }
  // The one value that a query gives, as Answer.
  static std::string Ask(const std::string& path, const std::string& sql) {
    dao::DBEngine engine;
    auto db = engine.OpenDatabase(path);
    auto rs = db->OpenRecordset(sql, dao::dbOpenSnapshot);
    rs->MoveFirst();
    std::string value = rs->Fields("Answer").Value().AsString();
    rs->Close();
    db->Close();
    return value;
  }
  // Of two folders, the one the database is not in: moves go back and
  // forth, also after one that stayed.
  static const std::string& OtherFolder(const std::string& database, const std::string (&folders)[2]) {
    return database.starts_with(folders[0] + "/") ? folders[1] : folders[0];
  }
  std::string m_Old;
  std::string m_Records;  // what the database at m_Old holds, byte for byte
  std::string m_Rows;     // and the rows it holds
};

TEST_F(MoveDatabaseTest, TheSameFileUnderAnotherSpellingStaysWhereItIs) {
  struct Row {
    std::string newPath;
  } rows[] = {
      {m_Old + "/" + "/PLHERRORS.MDB"},
      {m_Old + "\\PLHERRORS.MDB"},
      {m_Root + "/LogsLink/PLHERRORS.MDB"},
      {m_Root + "/./Logs/PLHERRORS.MDB"},
  };
  std::filesystem::create_directory_symlink(m_Old, m_Root + "/LogsLink");
  for (const auto& r : rows) {
    SCOPED_TRACE(r.newPath);
    m_Client.MoveErrorDatabase(r.newPath);
    EXPECT_EQ(Db(), m_Old + "/PLHERRORS.MDB");
    EXPECT_TRUE(std::filesystem::exists(m_Old + "/PLHERRORS.MDB"));
  }

  // A blank folder is the default folder: when the database is already
  // there, nothing moves either.
  const std::string fallback = modUtils::StripTrailingBackslash(modUtils::TempPath());
  m_Settings.path = "";
  m_Client.InitLogging();
  std::ofstream(fallback + "/PLHERRORS.MDB") << "default records";
  m_Client.MoveErrorDatabase("/PLHERRORS.MDB");
  EXPECT_EQ(Db(), fallback + "/PLHERRORS.MDB");
  EXPECT_TRUE(std::filesystem::exists(fallback + "/PLHERRORS.MDB"));
}

// The user who changed the log folder sees that the database stayed where it
// was, and where new records go, whatever the log level: a warning in the
// log reaches nobody when the level filters it out, and lands in the
// database being left otherwise. The error-log server goes on in a database
// at the target that it can write, checked as it checks one; into any other
// file it writes nothing, and records then go to its text log, which lies
// where the server says, or nowhere.
TEST_F(MoveDatabaseTest, ADatabaseLeftBehindIsShownToTheUserAtEveryLevel) {
  const std::string target = m_Root + "/New";
  const std::string there = target + "/PLHERRORS.MDB";
  const std::string left = " Those logged so far stay in " + m_Old + "/PLHERRORS.MDB.";
  const std::string unusable =
      "The error database was not moved: " + there +
      " exists already but cannot be used as the error database (it is another file, or damaged), ";
  const std::string ownTextLog =
      unusable + "so new errors go to the text log " + modUtils::TempPath() + "TVLLogging.log." + left;
  struct Row {
    const char* what;
    std::function<void()> plant;
    std::optional<std::string> serversTextLog;  // what the logger says
    std::string shown;
  } rows[] = {
      {"an error database", [&] { testsupport::MakeErrorDatabase(there); }, std::nullopt,
       "The error database was not moved: " + there +
           " exists already. New errors are logged there; those logged so far stay in " + m_Old +
           "/PLHERRORS.MDB."},
      {"another file", [&] { std::ofstream(there) << "someone else's"; }, std::nullopt, ownTextLog},
      {"an empty file", [&] { std::ofstream{there}; }, std::nullopt, ownTextLog},
      {"an error database with a damaged page",
       [&] {
         testsupport::MakeErrorDatabase(there);
         const auto size = std::filesystem::file_size(there);
         std::fstream file(there, std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(static_cast<std::streamoff>(size - 4096));  // the records' page, the last
         file << std::string(64, '\xEE');
       },
       std::nullopt, ownTextLog},
      {"another file, a server with a text log of its own", [&] { std::ofstream(there) << "someone else's"; },
       "/srv/tmp/plh-1000/TVLLogging.log",
       unusable + "so new errors go to the text log /srv/tmp/plh-1000/TVLLogging.log." + left},
      {"another file, a server without a text log", [&] { std::ofstream(there) << "someone else's"; }, "",
       unusable + "and there is no place for a text log, so new errors are kept nowhere." + left},
  };
  for (const auto& r : rows) {
    std::filesystem::remove_all(target);
    std::filesystem::create_directories(target);
    r.plant();
    m_ServersTextLog = r.serversTextLog;
    for (std::int32_t level : {LogNone, LogErrors, LogErrorsAndWarnings, LogAll}) {
      SCOPED_TRACE(testing::Message() << r.what << ", level " << level);
      m_Settings.level = level;
      m_Client.InitLogging();
      win::MessageBoxes::Instance().Reset();
      m_Client.MoveErrorDatabase(there);

      const auto& shown = win::MessageBoxes::Instance().Shown();
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].prompt, r.shown);
      EXPECT_EQ(shown[0].title, "Tallyweave");
      EXPECT_EQ(shown[0].style & win::vbExclamation, win::vbExclamation);
      EXPECT_EQ(Db(), m_Old + "/PLHERRORS.MDB");
      EXPECT_EQ(Contents(m_Old + "/PLHERRORS.MDB"), m_Records);
    }
  }
}

// Only the database that logging writes moves. After a move found another
// file in its way, logging points at that file; the next change of the log
// folder leaves it where it is, as it leaves the database behind.
TEST_F(MoveDatabaseTest, AFileThatIsNotTheDatabaseIsNeverMoved) {
  const std::string first = m_Root + "/First", second = m_Root + "/Second";
  std::filesystem::create_directories(first);
  std::filesystem::create_directories(second);
  std::ofstream(first + "/PLHERRORS.MDB") << "someone else's";
  m_Client.MoveErrorDatabase(first + "/PLHERRORS.MDB");
  m_Settings.path = first;
  m_Client.InitLogging();
  ASSERT_EQ(Db(), first + "/PLHERRORS.MDB");

  m_Client.MoveErrorDatabase(second + "/PLHERRORS.MDB");
  EXPECT_EQ(Contents(first + "/PLHERRORS.MDB"), "someone else's");
  EXPECT_FALSE(std::filesystem::exists(second + "/PLHERRORS.MDB"));
  EXPECT_EQ(Contents(m_Old + "/PLHERRORS.MDB"), m_Records);
  EXPECT_EQ(Db(), first + "/PLHERRORS.MDB") << "InitLogging takes it from the settings";
}

// A database that cannot answer now (another server compacting it holds it
// against every other user, or the user may not look into its folder) may
// well be the one that logging writes: it is not left behind in silence,
// nor is the one at the new place taken for another file. The error goes to
// the code that changed the log folder, naming the file, and nothing is
// copied or deleted.
TEST_F(MoveDatabaseTest, ADatabaseThatIsHeldIsNeverLeftBehindInSilence) {
  const std::string target = m_Root + "/New";
  const std::string there = target + "/PLHERRORS.MDB";
  const std::string database = m_Old + "/PLHERRORS.MDB";
  std::filesystem::create_directories(target);
  struct Row {
    const char* what;
    std::string held;  // by another server; none: the folder is closed to the user
    bool databaseThere;
    std::int32_t number;
  } rows[] = {
      {"the database", database, false, dao::daoErrFileInUse},
      {"the database at the new place", there, true, dao::daoErrFileInUse},
      {"the database, in a folder the user may not look into", "", false, com::errPermissionDenied},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    std::filesystem::remove(there);
    if (r.databaseThere) testsupport::MakeErrorDatabase(there);
    const std::string before = r.databaseThere ? Contents(there) : "";
    m_Calls.clear();
    win::MessageBoxes::Instance().Reset();
    dao::DBEngine other;
    std::shared_ptr<dao::Database> db;
    std::shared_ptr<dao::Recordset> hold;
    std::optional<testsupport::OrdinaryUser> user;
    if (!r.held.empty()) {
      db = other.OpenDatabase(r.held);
      hold = db->OpenRecordset("DB_Management", dao::dbOpenDynaset, dao::dbDenyRead | dao::dbDenyWrite);
    } else {
      ASSERT_EQ(chmod(m_Old.c_str(), 0700), 0);
      user.emplace();
      if (!user->Binds()) continue;
    }
    try {
      m_Client.MoveErrorDatabase(there);
      ADD_FAILURE() << "the move went on without a word";
    } catch (const com::Error& e) {
      EXPECT_EQ(e.Number(), r.number);
      const std::string named = r.held.empty() ? database : r.held;
      EXPECT_NE(e.Description().find(named), std::string::npos) << e.Description();
    }
    user.reset();
    ASSERT_EQ(chmod(m_Old.c_str(), 0755), 0);
    if (db) db->Close();
    EXPECT_EQ(Db(), database);
    EXPECT_EQ(Contents(database), m_Records);
    EXPECT_EQ(std::filesystem::exists(there), r.databaseThere);
    if (r.databaseThere) {
      EXPECT_EQ(Contents(there), before);
    }
    EXPECT_TRUE(win::MessageBoxes::Instance().Shown().empty());
    EXPECT_EQ(Methods(), std::vector<std::string>{});
  }

  // Once the file answers again, the move is made.
  std::filesystem::remove(there);
  m_Client.MoveErrorDatabase(there);
  EXPECT_EQ(Db(), there);
  EXPECT_EQ(Rows(there), m_Rows);
}

// A copy that cannot be made whole (here the new place's disk has no room
// for it) is taken away, and the error says where the records stay.
TEST_F(MoveDatabaseTest, ACopyThatCannotBeMadeWholeLeavesTheDatabaseWhereItIs) {
  const std::string target = m_Root + "/New";
  std::filesystem::create_directories(target);
  {
    dao::DBEngine engine;
    engine.SetDiskSpace(static_cast<std::int64_t>(m_Records.size() / 2));
    struct Room {
      dao::DBEngine& engine;
      ~Room() { engine.SetDiskSpace(0); }
    } room{engine};
    try {
      m_Client.MoveErrorDatabase(target + "/PLHERRORS.MDB");
      ADD_FAILURE() << "moved without room for the copy";
    } catch (const com::Error& e) {
      EXPECT_EQ(e.Number(), dao::daoErrDiskFull);
      EXPECT_EQ(e.Description(), "The error database was not moved: its copy in " + target +
                                     " could not be made whole. Not enough space on disk. The errors "
                                     "logged so far stay in " +
                                     m_Old + "/PLHERRORS.MDB.");
    }
  }
  EXPECT_EQ(Db(), m_Old + "/PLHERRORS.MDB");
  EXPECT_EQ(Contents(m_Old + "/PLHERRORS.MDB"), m_Records);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target), {}), 0) << "nothing left there";

  m_Client.MoveErrorDatabase(target + "/PLHERRORS.MDB");
  EXPECT_EQ(Db(), target + "/PLHERRORS.MDB");
  EXPECT_EQ(Rows(target + "/PLHERRORS.MDB"), m_Rows);
}

// Another client logs records without pause while the database moves, and
// gives the pages of the oldest back after each, as the server does within
// its size limit. Each move leaves a copy that reads whole and holds the
// records as they stood between two of them, or keeps the database where
// it is and says why. A copy read across a save would hold pages from both
// sides of it; whether one is depends on timing, so the moves are many.
TEST_F(MoveDatabaseTest, ADatabaseWrittenWhileItMovesArrivesWholeOrStays) {
  constexpr int kMoves = 20;
  constexpr int kKept = 120;             // records the database holds
  constexpr int kMostRecords = 300;      // that one writer logs
  const std::string padding(1500, 'p');  // each record a page of its own, about
  const std::string folders[] = {m_Root + "/A", m_Root + "/B"};
  for (const auto& f : folders) std::filesystem::create_directories(f);
  {
    dao::DBEngine engine;
    auto db = engine.OpenDatabase(Db());
    db->Execute("DELETE FROM Messages");
    for (int id = 1; id <= kKept; ++id)
      db->Execute("INSERT INTO Messages (Message) VALUES ('" + std::to_string(id) + ":" + padding + "')");
    db->Execute("UPDATE DB_Management SET NextID = " + std::to_string(kKept + 1));
    db->Close();
  }
  // One record: the counter drawn, the record added and the oldest gone in
  // one save; then the pages it left given back.
  const auto logRecord = [&](const std::string& path) {
    dao::DBEngine engine;
    auto db = engine.OpenDatabase(path);
    auto counter = db->OpenRecordset("DB_Management", dao::dbOpenDynaset, dao::dbDenyWrite | dao::dbDenyRead);
    counter->MoveFirst();
    counter->Edit();
    const std::int32_t id = counter->Fields("NextID").Value().AsLong();
    counter->Fields("NextID").SetValue(id + 1);
    counter->Update();
    db->Execute("INSERT INTO Messages (Message) VALUES ('" + std::to_string(id) + ":" + padding + "')");
    db->Execute("DELETE FROM Messages WHERE rowid = (SELECT min(rowid) FROM Messages)");
    counter->Close();
    db->Close();
    engine.CompactDatabase(path, {});
  };
  // Sound: every page reads, and it holds the last kKept records before
  // the counter, no more, no less.
  const auto checkWhole = [&](const std::string& path) {
    try {
      dao::DBEngine engine;
      auto db = engine.OpenDatabase(path);
      EXPECT_EQ(db->Damage(), "");
      db->Close();
      EXPECT_EQ(Ask(path,
                    "SELECT (SELECT count(*) FROM Messages) || ',' || ((SELECT NextID FROM DB_Management) - "
                    "(SELECT min(CAST(Message AS INTEGER)) FROM Messages)) AS Answer"),
                std::to_string(kKept) + "," + std::to_string(kKept));
    } catch (const com::Error& e) {
      ADD_FAILURE() << path << " does not read: " << e.Description();
    }
  };

  for (int move = 0; move < kMoves; ++move) {
    const std::string from = Db();
    const std::string& folder = OtherFolder(from, folders);
    const std::string to = folder + "/PLHERRORS.MDB";
    SCOPED_TRACE(testing::Message() << "move " << move << " to " << to);
    int started[2];
    ASSERT_EQ(pipe2(started, O_CLOEXEC), 0);
    // The writer goes on until the database is gone from its place, or
    // it has logged its records.
    const pid_t writer = fork();
    if (writer == 0) {
      close(started[0]);
      for (int i = 0; i < kMostRecords && access(from.c_str(), F_OK) == 0; ++i) {
        try {
          logRecord(from);
        } catch (...) {
          // Held by the move for a moment, or gone: the next one tries again.
        }
        if (i == 0) (void)!write(started[1], "s", 1);
      }
      _exit(0);
    }
    ASSERT_GT(writer, 0);
    close(started[1]);
    char c;
    (void)!read(started[0], &c, 1);
    close(started[0]);
    std::optional<com::Error> told;
    try {
      m_Client.MoveErrorDatabase(to);
    } catch (const com::Error& e) {
      told = e;
    }
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    if (told) {
      EXPECT_EQ(Db(), from);
      EXPECT_NE(told->Description().find(from), std::string::npos) << told->Description();
      EXPECT_FALSE(std::filesystem::exists(to));
      checkWhole(from);
    } else {
      EXPECT_EQ(Db(), to);
      EXPECT_FALSE(std::filesystem::exists(from));
      checkWhole(to);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), std::ptrdiff_t{told ? 0 : 1})
        << "nothing but the database";
    if (HasFailure()) break;
  }
}

// A record that another client saved while the database moved is in the
// database where logging goes on: one saved after the copy was made, into
// the file then deleted, would be lost though its writer was told it was
// kept. The writer says each id once its save is done.
TEST_F(MoveDatabaseTest, NoRecordSavedWhileTheDatabaseMovesIsLost) {
  constexpr int kMoves = 10;
  constexpr int kMostRecords = 400;
  const std::string folders[] = {m_Root + "/A", m_Root + "/B"};
  for (const auto& f : folders) std::filesystem::create_directories(f);
  const auto nextId = [](const std::string& path) {
    return std::stoi(Ask(path, "SELECT NextID AS Answer FROM DB_Management"));
  };
  for (int move = 0; move < kMoves; ++move) {
    const std::string from = Db();
    const std::string& folder = OtherFolder(from, folders);
    const std::string to = folder + "/PLHERRORS.MDB";
    SCOPED_TRACE(testing::Message() << "move " << move << " to " << to);
    int saved[2];
    ASSERT_EQ(pipe2(saved, O_CLOEXEC), 0);
    const pid_t writer = fork();
    if (writer == 0) {
      close(saved[0]);
      for (int i = 0; i < kMostRecords && access(from.c_str(), F_OK) == 0; ++i) {
        try {
          dao::DBEngine engine;
          auto db = engine.OpenDatabase(from);
          auto counter =
              db->OpenRecordset("DB_Management", dao::dbOpenDynaset, dao::dbDenyWrite | dao::dbDenyRead);
          counter->MoveFirst();
          counter->Edit();
          const std::int32_t id = counter->Fields("NextID").Value().AsLong();
          counter->Fields("NextID").SetValue(id + 1);
          counter->Update();
          db->Execute("INSERT INTO Messages (Message) VALUES ('" + std::to_string(id) + "')");
          counter->Close();
          db->Close();
          (void)!write(saved[1], &id, sizeof id);
        } catch (...) {
          // Held by the move for a moment, or gone: told, so not kept.
        }
      }
      _exit(0);
    }
    ASSERT_GT(writer, 0);
    close(saved[1]);
    std::int32_t first = 0;
    ASSERT_EQ(read(saved[0], &first, sizeof first), static_cast<ssize_t>(sizeof first));
    std::optional<com::Error> told;
    try {
      m_Client.MoveErrorDatabase(to);
    } catch (const com::Error& e) {
      told = e;
    }
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    std::int32_t last = first;
    for (std::int32_t id = 0; read(saved[0], &id, sizeof id) == static_cast<ssize_t>(sizeof id);) last = id;
    close(saved[0]);
    const std::string kept = told ? from : to;
    EXPECT_EQ(Db(), kept);
    EXPECT_GT(nextId(kept), last) << "the record " << last << " was saved and is gone";
    if (HasFailure()) break;
  }
}

// A log folder reached through the user's own link holds the database as
// much as the folder it leads to: the database there moves.
TEST_F(MoveDatabaseTest, ADatabaseInALinkedLogFolderMoves) {
  std::filesystem::create_directory_symlink(m_Old, m_Root + "/LogsLink");
  m_Settings.path = m_Root + "/LogsLink";
  m_Client.InitLogging();
  const std::string target = m_Root + "/New";
  std::filesystem::create_directories(target);
  m_Client.MoveErrorDatabase(target + "/PLHERRORS.MDB");
  EXPECT_EQ(Db(), target + "/PLHERRORS.MDB");
  EXPECT_EQ(Rows(target + "/PLHERRORS.MDB"), m_Rows);
  EXPECT_FALSE(std::filesystem::exists(m_Old + "/PLHERRORS.MDB"));

  // And into a new log folder reached through the user's own link.
  std::filesystem::create_directory_symlink(m_Old, m_Root + "/BackLink");
  m_Client.MoveErrorDatabase(m_Root + "/BackLink/PLHERRORS.MDB");
  EXPECT_EQ(Db(), m_Root + "/BackLink/PLHERRORS.MDB");
  EXPECT_EQ(Rows(m_Old + "/PLHERRORS.MDB"), m_Rows);
  EXPECT_FALSE(std::filesystem::exists(target + "/PLHERRORS.MDB"));
}

// A new log folder reached through another user's link, in a folder that
// every user may write to, is walked as the error-log server walks its
// path: the database never goes where the link leads (the user's private
// folder, say). The move is refused, naming the link, and the database
// stays where it is, with nothing made beside the link's target. So too
// through a link of the folder's owner, which may lead to a database that
// exists but never decides where a new file of the user's goes.
TEST_F(MoveDatabaseTest, AMoveThroughAnotherUsersLinkIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a link and a folder to another user";
  const uid_t other = 65534;
  const std::string secret = m_Root + "/secret";
  std::filesystem::create_directories(secret);
  struct Row {
    const char* name;
    uid_t folderOwner;
    std::string said;  // what names the link in the refusal
  } rows[] = {
      {"another user's link", 0, "it is a link of another user (65534) in a folder that is not theirs"},
      {"the folder owner's link", other, "' on its way is another user's (65534)"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string team = m_Root + "/team" + std::to_string(&r - rows);
    std::filesystem::create_directories(team);
    ASSERT_EQ(chown(team.c_str(), r.folderOwner, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(chmod(team.c_str(), 01777), 0);
    const std::string link = team + "/logs";
    std::filesystem::create_directory_symlink(secret, link);
    ASSERT_EQ(lchown(link.c_str(), other, static_cast<gid_t>(-1)), 0);
    try {
      m_Client.MoveErrorDatabase(link + "/PLHERRORS.MDB");
      ADD_FAILURE() << "moved through the link";
    } catch (const com::Error& e) {
      EXPECT_EQ(e.Number(), dao::daoErrCannotOpen);
      EXPECT_NE(e.Description().find(link), std::string::npos) << e.Description();
      EXPECT_NE(e.Description().find(r.said), std::string::npos) << e.Description();
      EXPECT_NE(e.Description().find("The errors logged so far stay in " + m_Old + "/PLHERRORS.MDB."),
                std::string::npos)
          << e.Description();
    }
    EXPECT_EQ(Db(), m_Old + "/PLHERRORS.MDB");
    EXPECT_EQ(Contents(m_Old + "/PLHERRORS.MDB"), m_Records);
    EXPECT_TRUE(std::filesystem::is_empty(secret));
  }
}

TEST_F(MoveDatabaseTest, ItMovesOnlyAfterACopyAndNeverOverAnotherDatabase) {
  const std::string target = m_Root + "/New";
  std::filesystem::create_directories(target);

  testsupport::MakeErrorDatabase(target + "/PLHERRORS.MDB");
  const auto before = std::filesystem::file_size(target + "/PLHERRORS.MDB");
  m_Calls.clear();
  m_Client.MoveErrorDatabase(target + "/PLHERRORS.MDB");
  EXPECT_EQ(Db(), m_Old + "/PLHERRORS.MDB");
  ASSERT_EQ(Methods(), std::vector<std::string>{"LogMessage"}) << "the user is told";
  EXPECT_EQ(m_Calls[0].args[1].AsString(),
            "The error database was not moved: " + target +
                "/PLHERRORS.MDB exists already, and the records so far stay in " + m_Old + "/PLHERRORS.MDB");
  EXPECT_TRUE(m_Calls[0].args[2].AsBool()) << "as a warning";
  EXPECT_EQ(std::filesystem::file_size(target + "/PLHERRORS.MDB"), before);
  EXPECT_TRUE(std::filesystem::exists(m_Old + "/PLHERRORS.MDB"));
  std::filesystem::remove(target + "/PLHERRORS.MDB");

  // A missing folder is named, with where the records stay.
  try {
    m_Client.MoveErrorDatabase(m_Root + "/Missing/PLHERRORS.MDB");
    ADD_FAILURE() << "moved into a missing folder";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), com::errPathNotFound);
    EXPECT_EQ(e.Description(), "The error database was not moved: the folder " + m_Root +
                                   "/Missing does not exist. The errors logged so far stay in " + m_Old +
                                   "/PLHERRORS.MDB.");
  }
  EXPECT_EQ(Contents(m_Old + "/PLHERRORS.MDB"), m_Records) << "no copy, no delete";
  EXPECT_EQ(Db(), m_Old + "/PLHERRORS.MDB");

  m_Client.MoveErrorDatabase(target + "/PLHERRORS.MDB");
  EXPECT_EQ(Db(), target + "/PLHERRORS.MDB");
  EXPECT_FALSE(std::filesystem::exists(m_Old + "/PLHERRORS.MDB"));
  EXPECT_EQ(Rows(target + "/PLHERRORS.MDB"), m_Rows);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target), {}), 1) << "nothing left beside it";

  // A folder whose name differs only by letter case is another folder here.
  const std::string lower = m_Root + "/new";
  std::filesystem::create_directories(lower);
  m_Client.MoveErrorDatabase(lower + "/PLHERRORS.MDB");
  EXPECT_EQ(Db(), lower + "/PLHERRORS.MDB");
  EXPECT_FALSE(std::filesystem::exists(target + "/PLHERRORS.MDB"));
  EXPECT_EQ(Rows(lower + "/PLHERRORS.MDB"), m_Rows);

  std::filesystem::remove(lower + "/PLHERRORS.MDB");
  m_Client.MoveErrorDatabase(m_Old + "/PLHERRORS.MDB");
  EXPECT_EQ(Db(), lower + "/PLHERRORS.MDB") << "no database to move: nothing changes";
}

}  // namespace
