// The session's reading of the error database the server writes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "sandbox/ErrorLog.h"
#include "support/TextLog.h"
#include "testsupport/HostState.h"
#include "testsupport/ScratchFolder.h"

namespace {

class ErrorLogTest : public testsupport::ScratchFolderTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(Path("PLHERRORS.MDB").c_str(), &m_Server), SQLITE_OK);
    Exec(
        "CREATE TABLE Errors (ID INTEGER, Message TEXT, MessageFull TEXT, Number INTEGER, Module TEXT, "
        "Procedure TEXT);"
        "CREATE TABLE Messages (ID INTEGER, Message TEXT, MessageFull TEXT, IsWarning INTEGER);"
        "INSERT INTO Errors VALUES (1, 'It failed.', '', 5, 'Module', 'Step');"
        "INSERT INTO Messages VALUES (2, 'Shutting down', '', 0);");
  }
  void TearDown() override { sqlite3_close(m_Server); }
  void Exec(const char* sql) { ASSERT_EQ(sqlite3_exec(m_Server, sql, nullptr, nullptr, nullptr), SQLITE_OK); }

  sqlite3* m_Server = nullptr;
};

// The server may hold its lock as the session ends (its last record, a
// compaction): the account waits for it and reads every record, where it
// once said the database could not be read.
TEST_F(ErrorLogTest, ARecordReadWaitsForTheServersLock) {
  Exec("BEGIN EXCLUSIVE");
  std::thread server([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(m_Server, "COMMIT", nullptr, nullptr, nullptr);
  });
  std::vector<sandbox::ErrorLog::Record> records;
  std::int32_t last = 0;
  EXPECT_NO_THROW(last = sandbox::ErrorLog::LastID(Path("PLHERRORS.MDB")));
  EXPECT_NO_THROW(records = sandbox::ErrorLog::ReadAfter(Path("PLHERRORS.MDB"), 0));
  server.join();
  EXPECT_EQ(last, 2);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].Kind, "ERROR");
  EXPECT_EQ(records[0].Text, "It failed. (error 5 in Module.Step)");
  EXPECT_EQ(records[1].Kind, "INFO");
  EXPECT_EQ(records[1].Text, "Shutting down");
}

// Another session may log to the same database and text log at the same
// time: each record this process sent claims one record there, by kind and
// message as the server keeps them, and what is left is another's. The
// last block of a text log that took no more claims the record it begins.
TEST_F(ErrorLogTest, TheRecordsSentClaimTheirOwnInTheDatabaseAndTheTextLog) {
  using sandbox::ErrorLog::SentRecords;
  const testsupport::ScopedEnv tmp("TMPDIR", m_Root);
  const TextLog::Reason why{0, 5, "no room"};
  const auto message = [&](const char* text, bool warning) {
    TextLog::WriteMessage(0, why, {"PLH3", text, warning, "3.0", "", "", "", "", ""});
  };
  message("Before the session", false);
  message("Ours, over\r\ntwo lines \xFF", false);
  message("Another session's", false);
  TextLog::WriteError(
      0, why, {"PLH3", "Ours failed", "0", 91, "src", "Module", "Step", "0", "", "3.0", "", "", "", "", ""});
  message("Ours, and the disk full after it", true);
  // The last block as a full disk leaves it: cut in its message.
  const auto size = std::filesystem::file_size(TextLog::Path());
  std::filesystem::resize_file(TextLog::Path(), size - 200);

  SentRecords sent;
  sent.Note("ERROR", "It failed.");
  sent.Note("INFO", "Ours, over\ntwo lines \xFF");
  sent.Note("ERROR", "Ours failed");
  sent.Note("WARNING", "Ours, and the disk full after it");
  sent.Note("INFO", "Never stored");
  std::vector<std::string> claimed;
  for (const auto& r : sandbox::ErrorLog::ReadAfter(Path("PLHERRORS.MDB"), 0))
    if (sent.Claim(r)) claimed.push_back(r.Text);
  const auto blocks = sandbox::ErrorLog::TextLogBlocksAfter(TextLog::Path(), 1);
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_FALSE(blocks.back().Whole);
  for (const auto& b : blocks)
    if (sent.Claim(b.Held, b.Whole)) claimed.push_back(b.Held.Kind + " " + b.Held.Text.substr(0, 9));
  EXPECT_EQ(claimed, (std::vector<std::string>{"It failed. (error 5 in Module.Step)", "INFO Ours, ove",
                                               "ERROR Ours fail", "INFO Ours, and"}));
  EXPECT_FALSE(sent.Claim({0, "ERROR", "It failed.", "It failed."})) << "each claims one record";

  // A message longer than the memo field takes is kept as its beginning.
  const std::string longest(65535, 'x');
  sent.Note("INFO", longest + "y");
  EXPECT_FALSE(sent.Claim({0, "INFO", "", longest.substr(1)})) << "shorter than the field: whole";
  EXPECT_TRUE(sent.Claim({0, "INFO", "", longest}));
}

}  // namespace
