// The session's reading of the error database the server writes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "sandbox/ErrorLog.h"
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

}  // namespace
