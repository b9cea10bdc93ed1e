/*
 * Tests version lookup by file: versions registered under a bare name answer for any path ending
 * in that name, in any letter case, while a version set for a full path answers only while the
 * file exists and only for that exact case.
 */
#include <unistd.h>

#include "host/win/FileVersionInfo.h"
#include "testsupport/HostState.h"
#include "testsupport/ScratchFolder.h"

namespace {

using FileVersionInfoTest = testsupport::ScratchFolderTest;

constexpr std::uint32_t kOwnMS = (std::uint32_t{3} << 16) | std::uint32_t{1};
constexpr std::uint32_t kOwnLS = std::uint32_t{12};

TEST_F(FileVersionInfoTest, OwnFilesRegisteredByNameAnswerInAnyFolderAndLetterCase) {
  // As libraries and programs register their own files when they load.
  testsupport::ScopedFileVersion library("Library.dll", 3, 1, 0, 12);
  testsupport::ScopedFileVersion control("Control.ocx", 3, 1, 0, 12);
  testsupport::ScopedFileVersion toolkit("Toolkit.dll", 3, 1, 0, 12);
  testsupport::ScopedFileVersion server("Server.exe", 3, 1, 0, 12);
  for (const std::string path :
       {"/opt/app/Library.dll", "CONTROL.OCX", "C:\\Program Files\\App\\toolkit.dll", "/x/Server.exe"}) {
    SCOPED_TRACE(path);
    win::FixedFileVersion v;
    ASSERT_TRUE(win::GetFileVersion(path, v));
    EXPECT_EQ(v.FileVersionMS, kOwnMS);
    EXPECT_EQ(v.FileVersionLS, kOwnLS);
  }
}

TEST_F(FileVersionInfoTest, OtherFilesHaveNoneUnlessRegistered) {
  const std::string file = Make("Tool.dll");
  win::FixedFileVersion v;
  EXPECT_FALSE(win::GetFileVersion(file, v));
  EXPECT_FALSE(win::GetFileVersion(m_Root + "/", v));
  EXPECT_FALSE(win::GetFileVersion("", v));

  win::SetFileVersion(file, 1, 2, 40000, 65535);
  ASSERT_TRUE(win::GetFileVersion(file, v));
  EXPECT_EQ(v.FileVersionMS, 0x00010002u);
  EXPECT_EQ(v.FileVersionLS, (40000u << 16) | 65535u);
  EXPECT_FALSE(win::GetFileVersion(Path("tool.dll"), v));  // a full path keeps its letter case here

  // After unlink the registered version no longer answers; the entry is removed afterwards so
  // later tests do not see it.
  unlink(file.c_str());
  EXPECT_FALSE(win::GetFileVersion(file, v)) << "a file that is gone has no version";
  win::RemoveFileVersion(file);
}

TEST_F(FileVersionInfoTest, BareNameAnswersAnywhereUntilRemoved) {
  win::SetFileVersion("Companion.exe", 4, 0, 0, 7);
  win::FixedFileVersion v;
  EXPECT_TRUE(win::GetFileVersion("/any/where/COMPANION.EXE", v));
  EXPECT_EQ(v.FileVersionLS, 7u);
  // Removal by a differently cased bare name still takes the entry away.
  win::RemoveFileVersion("companion.exe");
  EXPECT_FALSE(win::GetFileVersion("/any/where/Companion.exe", v));
}

}  // namespace
