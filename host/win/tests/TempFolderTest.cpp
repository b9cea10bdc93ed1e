/*
 * Checks where the per-user temporary folder is made and when none is given. The fixture points
 * the parent at a scratch folder and HOME at a fresh home inside it; the folder sought there is
 * prefix, dash and effective user id, and the fallback is a dot-folder of that name in the home.
 * Rows plant what must be refused and check that it is left unchanged.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>

#include "host/win/TempFolder.h"
#include "testsupport/HostState.h"
#include "testsupport/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPrefix[] = "app";

class TempFolderTest : public testsupport::ScratchFolderTest {
 protected:
  // Members are initialised before this body, so m_Home already holds its path.
  TempFolderTest() { EXPECT_EQ(mkdir(m_Home.c_str(), 0755), 0); }

  static mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0);
    // The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type.
    return st.st_mode & 07777;
  }
  // Gives the path to a user other than the one running, or tells why not.
  static bool GiveAway(const std::string& path) {
    // Gives the path to 65534, or to 65533 when already running as 65534; without the right to
    // change owners the call fails and the row is skipped.
    const uid_t other = geteuid() == 65534 ? 65533 : 65534;
    return lchown(path.c_str(), other, other) == 0;
  }

  testsupport::ScopedTempFolder m_Parent{m_Root};
  // For user id 1000 this is "app-1000", so the fallback is home/.app-1000.
  const std::string m_Name = kPrefix + ("-" + std::to_string(geteuid()));
  const std::string m_Own = Path(m_Name);
  const std::string m_Home = Path("home");
  const std::string m_InHome = m_Home + "/." + m_Name;
  testsupport::ScopedEnv m_HomeEnv{"HOME", m_Home};
};

TEST_F(TempFolderTest, MadePrivateForTheUser) {
  EXPECT_EQ(win::TempFolder(kPrefix), m_Own + "/");
  EXPECT_TRUE(fs::is_directory(m_Own));
  EXPECT_EQ(ModeOf(m_Own), 0700u);
  // A second call finds the folder it made and returns the same path.
  EXPECT_EQ(win::TempFolder(kPrefix), m_Own + "/");  // found again as it is
  EXPECT_FALSE(fs::exists(m_InHome));
}

// What stands in the folder's place is refused and left as it is; the
// user's home holds the folder instead.
TEST_F(TempFolderTest, AFolderThatCannotBeUsedIsLeftAloneAndTheHomeHoldsOneInstead) {
  const std::string elsewhere = Path("elsewhere");
  struct Row {
    const char* what;
    std::function<bool()> plant;  // false: it cannot be planted here
    mode_t mode;                  // of what stands there afterwards
  } rows[] = {
      {"a symbolic link",
       [&] { return mkdir(elsewhere.c_str(), 0755) == 0 && symlink(elsewhere.c_str(), m_Own.c_str()) == 0; },
       0755},
      {"a file", [&] { return !Make(m_Name).empty() && chmod(m_Own.c_str(), 0600) == 0; }, 0600},
      {"our own folder open to others",
       [&] { return mkdir(m_Own.c_str(), 0700) == 0 && chmod(m_Own.c_str(), 0777) == 0; }, 0777},
      {"our own folder others may read",
       [&] { return mkdir(m_Own.c_str(), 0700) == 0 && chmod(m_Own.c_str(), 0750) == 0; }, 0750},
      {"another user's folder", [&] { return mkdir(m_Own.c_str(), 0700) == 0 && GiveAway(m_Own); }, 0700},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // Each row starts with none of the three paths present.
    fs::remove_all(m_Own);
    fs::remove_all(elsewhere);
    fs::remove_all(m_InHome);
    if (!r.plant()) {
      std::cout << "skipped (needs the right to give a folder away): " << r.what << "\n";
      continue;
    }
    EXPECT_EQ(win::TempFolder(kPrefix), m_InHome + "/");
    EXPECT_EQ(ModeOf(m_InHome), 0700u);
    // For the link, the mode is read from its target, which must keep its 0755.
    EXPECT_EQ(ModeOf(fs::is_symlink(m_Own) ? elsewhere : m_Own), r.mode);
  }
}

TEST_F(TempFolderTest, AParentThatDoesNotExistIsNotMadeAndTheHomeHoldsTheFolder) {
  // With no parent set, TMPDIR decides, and here it names a folder that does not exist.
  win::SetTempFolderParent("");
  testsupport::ScopedEnv tmpdir("TMPDIR", Path("gone"));
  EXPECT_EQ(win::TempFolder(kPrefix), m_InHome + "/");
  EXPECT_FALSE(fs::exists(Path("gone")));
}

// With neither place usable there is none: never the root of the file
// system, nor a home that others could change.
TEST_F(TempFolderTest, WithoutAHomeOfTheUsersOwnThereIsNone) {
  // mkdir's mode is cut by the umask, so chmod is needed to make the folder really open to all.
  ASSERT_EQ(mkdir(m_Own.c_str(), 0777), 0);
  ASSERT_EQ(chmod(m_Own.c_str(), 0777), 0);
  struct Row {
    const char* what;
    std::function<bool()> plant;
  } rows[] = {
      {"missing", [&] { return fs::remove(m_Home); }},
      {"writable by others", [&] { return chmod(m_Home.c_str(), 0777) == 0; }},
      {"another user's", [&] { return GiveAway(m_Home); }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    fs::remove_all(m_Home);
    // Each row starts from a home of 0755 that the running user owns.
    ASSERT_EQ(mkdir(m_Home.c_str(), 0755), 0);
    if (!r.plant()) {
      std::cout << "skipped (needs the right to give a folder away): " << r.what << "\n";
      continue;
    }
    // An empty string means no folder at all.
    EXPECT_EQ(win::TempFolder(kPrefix), "");
    EXPECT_FALSE(fs::exists(m_InHome));
  }
}

TEST_F(TempFolderTest, TmpdirIsTheDefaultParent) {
  win::SetTempFolderParent("");
  // The doubled trailing slashes still give the same single-slash path.
  testsupport::ScopedEnv tmpdir("TMPDIR", m_Root + "//");
  EXPECT_EQ(win::TempFolder(kPrefix), m_Own + "/");
}

TEST_F(TempFolderTest, PlatformMayReportNone) {
  // When the platform reports no parent, the home is not used either, and nothing is created.
  win::SetTempFolderMissing(true);
  EXPECT_EQ(win::TempFolder(kPrefix), "");
  EXPECT_FALSE(fs::exists(m_Own));
  EXPECT_FALSE(fs::exists(m_InHome));
}

}  // namespace
