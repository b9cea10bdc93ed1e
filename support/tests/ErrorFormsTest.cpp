#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/win/MessageBox.h"
#include "support/LogLevels.h"
#include "support/modErrorHandling.h"
#include "testsupport/HostState.h"
#include "testsupport/RecordingLogger.h"

namespace {

class ErrorFormsTest : public ::testing::Test {
 protected:
  testsupport::RecordingLogger log;
  testsupport::ScopedMessageBoxes m_Boxes;
};

void Inner() {
  Propagates("modInner", "Inner", [] { com::Raise(13, "Lib", "Type mismatch"); });
}

TEST_F(ErrorFormsTest, PropagatesAddsOneEntryPerLevel) {
  try {
    Propagates("Outer", "Run", [] { Inner(); });
    FAIL();
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), 13);
    EXPECT_EQ(e.Source(), "Lib\r\n-->modInner.Inner-->Outer.Run");
  }
  EXPECT_TRUE(log.errors.empty());
}

// A line made from parts is made only at a level that sends it, and then
// sent as the same line would be.
TEST_F(ErrorFormsTest, ALineMadeFromPartsIsMadeOnlyWhenSent) {
  struct Row {
    std::int32_t level;
    bool warning;
    bool made;
  };
  const Row rows[] = {
      {LogNone, false, false},
      {LogErrors, true, false},
      {LogErrorsAndWarnings, false, false},
      {LogErrorsAndWarnings, true, true},
      {LogAll, false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.level) + (row.warning ? " warning" : " information"));
    log.SetLevel(row.level);
    log.messages.clear();
    int made = 0;
    modErrorHandling::LogMessage(
        [&] {
          ++made;
          return "item " + std::to_string(made);
        },
        row.warning);
    EXPECT_EQ(made, row.made ? 1 : 0);
    using Lines = std::vector<std::pair<std::string, bool>>;
    const Lines sent = row.made ? Lines{{"item 1", row.warning}} : Lines{};
    EXPECT_EQ(log.messages, sent);
  }
}

TEST_F(ErrorFormsTest, PropagatesReturnsTheBodysResult) {
  EXPECT_EQ(Propagates("M", "P", [] { return 42; }), 42);
}

TEST_F(ErrorFormsTest, LogsReturnsNormallyWithWhatWasReached) {
  int reached = 0;
  Logs("MonitoredFolder", "Items_ItemAdd", [&] {
    reached = 1;
    Inner();
    reached = 2;
  });
  EXPECT_EQ(reached, 1);
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0].Procedure, "Items_ItemAdd");
  EXPECT_EQ(log.errors[0].PropogationTrail, "modInner.Inner-->MonitoredFolder.Items_ItemAdd");
  EXPECT_TRUE(win::MessageBoxes::Instance().Shown().empty());
}

TEST_F(ErrorFormsTest, LogsAndShowsShowsOneCriticalBox) {
  LogsAndShows("frmOptions", "cmdOK_Click", [] { com::Raise(5, "X", "bad"); });
  ASSERT_EQ(log.errors.size(), 1u);
  const auto& shown = win::MessageBoxes::Instance().Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].style & win::vbCritical, win::vbCritical);
  EXPECT_EQ(shown[0].title, "Tallyweave");
  EXPECT_NE(shown[0].prompt.find("frmOptions.cmdOK_Click"), std::string::npos);
}

TEST_F(ErrorFormsTest, LogsAndPropagatesDoesBoth) {
  EXPECT_THROW(LogsAndPropagates("A", "B", [] { com::Raise(70); }), com::Error);
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0].Number, 70);
  EXPECT_EQ(log.errors[0].Message, "Permission denied");
}

TEST_F(ErrorFormsTest, ForeignExceptionsBecomeNumberedErrors) {
  Logs("A", "B", [] { throw std::runtime_error("vector too long"); });
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0].Number, com::errInternal);
  EXPECT_NE(log.errors[0].Message.find("vector too long"), std::string::npos);
}

TEST_F(ErrorFormsTest, IgnoreErrorsLeavesTargetUnchanged) {
  std::string target = "before";
  EXPECT_FALSE(IgnoreErrors([&] { target = Propagates("M", "P", []() -> std::string { com::Raise(5); }); }));
  EXPECT_EQ(target, "before");
  EXPECT_TRUE(IgnoreErrors([&] { target = "after"; }));
  EXPECT_EQ(target, "after");
}

TEST_F(ErrorFormsTest, RaiseErrorAddsOneEntryAndLetsNumberZeroPass) {
  EXPECT_NO_THROW(modErrorHandling::RaiseError(com::Error(0, "", ""), "M", "P"));
  try {
    modErrorHandling::RaiseError(com::Error(91, "Lib", "gone", "h.chm", 4), "PLHUtils", "SaveItem");
    FAIL();
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), 91);
    EXPECT_EQ(e.Source(), "Lib\r\n-->PLHUtils.SaveItem");
    EXPECT_EQ(e.Description(), "gone");
    EXPECT_EQ(e.HelpFile(), "h.chm");
    EXPECT_EQ(e.HelpContext(), 4);
  }
  EXPECT_TRUE(log.errors.empty());
}

TEST_F(ErrorFormsTest, TheLogLevelDecidesWhatReachesTheLog) {
  log.SetLevel(LogErrors);
  Logs("A", "B", [] { com::Raise(5); });
  modErrorHandling::LogWarning("careful");
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_TRUE(log.messages.empty());
  log.SetLevel(LogErrorsAndWarnings);
  modErrorHandling::LogWarning("careful");
  modErrorHandling::LogMessage("fyi", false);
  EXPECT_EQ(log.messages, (std::vector<std::pair<std::string, bool>>{{"careful", true}}));
}

TEST_F(ErrorFormsTest, ErrorNumberZeroIsNeitherLoggedNorShown) {
  CachedError none;
  none.Log();
  none.Display();
  EXPECT_TRUE(log.errors.empty());
  EXPECT_TRUE(win::MessageBoxes::Instance().Shown().empty());
}

}  // namespace
