#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "host/win/TempFolder.h"
#include "testsupport/HostState.h"
#include "testsupport/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPrefix[] = "app";

class TempFolderTest : public testsupport::ScratchFolderTest {
 protected:
  static mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
  }

  testsupport::ScopedTempFolder m_Parent{m_Root};
  const std::string m_Own = Path(kPrefix + ("-" + std::to_string(geteuid())));
};

TEST_F(TempFolderTest, MadePrivateForTheUser) {
  EXPECT_EQ(win::TempFolder(kPrefix), m_Own + "/");
  EXPECT_TRUE(fs::is_directory(m_Own));
  EXPECT_EQ(ModeOf(m_Own), 0700u);
  EXPECT_EQ(win::TempFolder(kPrefix), m_Own + "/");  // found again as it is
}

TEST_F(TempFolderTest, OwnFolderLeftOpenIsClosedAgain) {
  ASSERT_EQ(mkdir(m_Own.c_str(), 0700), 0);
  ASSERT_EQ(chmod(m_Own.c_str(), 0777), 0);
  EXPECT_EQ(win::TempFolder(kPrefix), m_Own + "/");
  EXPECT_EQ(ModeOf(m_Own), 0700u);
}

TEST_F(TempFolderTest, SymbolicLinkIsRefusedAndLeftAlone) {
  const std::string elsewhere = Path("elsewhere");
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
  ASSERT_EQ(symlink(elsewhere.c_str(), m_Own.c_str()), 0);
  EXPECT_EQ(win::TempFolder(kPrefix), "");
  EXPECT_EQ(ModeOf(elsewhere), 0755u);
}

TEST_F(TempFolderTest, FileInItsPlaceIsRefused) {
  Make(kPrefix + ("-" + std::to_string(geteuid())));
  EXPECT_EQ(win::TempFolder(kPrefix), "");
}

TEST_F(TempFolderTest, AnotherUsersFolderIsRefused) {
  ASSERT_EQ(mkdir(m_Own.c_str(), 0700), 0);
  const uid_t other = geteuid() == 65534 ? 65533 : 65534;
  if (chown(m_Own.c_str(), other, other) != 0) GTEST_SKIP() << "needs the right to give a folder away";
  EXPECT_EQ(win::TempFolder(kPrefix), "");
}

TEST_F(TempFolderTest, TmpdirIsTheDefaultParent) {
  win::SetTempFolderParent("");
  testsupport::ScopedEnv tmpdir("TMPDIR", m_Root + "//");
  EXPECT_EQ(win::TempFolder(kPrefix), m_Own + "/");
}

TEST_F(TempFolderTest, PlatformMayReportNone) {
  win::SetTempFolderMissing(true);
  EXPECT_EQ(win::TempFolder(kPrefix), "");
  EXPECT_FALSE(fs::exists(m_Own));
}

}  // namespace
