#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "ScratchFolder.h"
#include "host/win/TempFolder.h"

namespace {

namespace fs = std::filesystem;

class TempFolderTest : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    win::SetTempFolderParent(m_Root);
    m_Own = Path("plh-" + std::to_string(geteuid()));
  }
  void TearDown() override {
    win::SetTempFolderParent("");
    win::SetTempFolderMissing(false);
    ScratchFolder::TearDown();
  }
  static mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
  }

  std::string m_Own;
};

TEST_F(TempFolderTest, MadePrivateForTheUser) {
  EXPECT_EQ(win::TempFolder(), m_Own + "/");
  EXPECT_TRUE(fs::is_directory(m_Own));
  EXPECT_EQ(ModeOf(m_Own), 0700u);
  EXPECT_EQ(win::TempFolder(), m_Own + "/");  // found again as it is
}

TEST_F(TempFolderTest, OwnFolderLeftOpenIsClosedAgain) {
  ASSERT_EQ(mkdir(m_Own.c_str(), 0700), 0);
  ASSERT_EQ(chmod(m_Own.c_str(), 0777), 0);
  EXPECT_EQ(win::TempFolder(), m_Own + "/");
  EXPECT_EQ(ModeOf(m_Own), 0700u);
}

TEST_F(TempFolderTest, SymbolicLinkIsRefusedAndLeftAlone) {
  const std::string elsewhere = Path("elsewhere");
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
  ASSERT_EQ(symlink(elsewhere.c_str(), m_Own.c_str()), 0);
  EXPECT_EQ(win::TempFolder(), "");
  EXPECT_EQ(ModeOf(elsewhere), 0755u);
}

TEST_F(TempFolderTest, FileInItsPlaceIsRefused) {
  Make("plh-" + std::to_string(geteuid()));
  EXPECT_EQ(win::TempFolder(), "");
}

TEST_F(TempFolderTest, AnotherUsersFolderIsRefused) {
  ASSERT_EQ(mkdir(m_Own.c_str(), 0700), 0);
  const uid_t other = geteuid() == 65534 ? 65533 : 65534;
  if (chown(m_Own.c_str(), other, other) != 0) GTEST_SKIP() << "needs the right to give a folder away";
  EXPECT_EQ(win::TempFolder(), "");
}

TEST_F(TempFolderTest, TmpdirIsTheDefaultParent) {
  win::SetTempFolderParent("");
  const char* old = getenv("TMPDIR");
  const std::string saved = old ? old : "";
  setenv("TMPDIR", (m_Root + "//").c_str(), 1);
  const std::string folder = win::TempFolder();
  if (old) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  EXPECT_EQ(folder, m_Own + "/");
}

TEST_F(TempFolderTest, PlatformMayReportNone) {
  win::SetTempFolderMissing(true);
  EXPECT_EQ(win::TempFolder(), "");
  EXPECT_FALSE(fs::exists(m_Own));
}

}  // namespace
