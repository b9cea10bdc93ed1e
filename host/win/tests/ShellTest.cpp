/*
 * Checks the shell's open and start calls against files in a scratch folder. Each call is recorded
 * with all its arguments, and an answer queued on the shell replaces the next real result.
 */
#include <gtest/gtest.h>

#include "host/com/Error.h"
#include "host/win/Shell.h"
#include "testsupport/HostState.h"
#include "testsupport/ScratchFolder.h"

namespace {

class ShellTest : public testsupport::ScratchFolderTest {
 protected:
  testsupport::ScopedShell shell;
};

TEST_F(ShellTest, OpensWhatIsThereRecordsEachRequestAndGivesQueuedAnswersFirst) {
  const std::string there = Make("guide.chm");
  // Above 32 means the open succeeded; a missing file gives 2.
  EXPECT_GT(win::ShellExecute(0, "Open", there, "", "C:\\", win::SW_SHOWNORMAL), 32);
  EXPECT_EQ(win::ShellExecute(0, "Open", Path("missing.chm"), "", "", win::SW_SHOWNORMAL), 2);
  // The queued 31 is returned even though the file is there, and the request is still recorded.
  win::Shell::Instance().QueueAnswer(31);
  EXPECT_EQ(win::ShellExecute(7, "Open", there, "x", "C:\\", win::SW_HIDE), 31);

  const auto& asked = win::Shell::Instance().Requests();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[2].Operation, "Open");
  EXPECT_EQ(asked[2].File, there);
  EXPECT_EQ(asked[2].Parameters, "x");
  EXPECT_EQ(asked[2].Directory, "C:\\");
  EXPECT_EQ(asked[2].Show, win::SW_HIDE);
  EXPECT_EQ(asked[2].Parent, 7);
}

TEST_F(ShellTest, StartsOnlyAProgramThatIsThere) {
  const std::string program = Make("tool");
  EXPECT_GT(win::StartProgram(program, win::vbNormalFocus), 0);
  try {
    // Arguments appended to the path make it a file name that does not exist, so nothing is
    // started.
    win::StartProgram(program + " --all", win::vbNormalFocus);
    FAIL() << "a command line was started";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), com::errFileNotFound);
  }
  win::Shell::Instance().QueueAnswer(5);
  // The queued 5 turns a start of a real program into an error; all three starts, failed ones too,
  // are recorded, each with an empty Operation.
  EXPECT_THROW(win::StartProgram(program, win::vbNormalFocus), com::Error);
  ASSERT_EQ(win::Shell::Instance().Requests().size(), 3u);
  EXPECT_EQ(win::Shell::Instance().Requests()[0].Operation, "");
}

}  // namespace
