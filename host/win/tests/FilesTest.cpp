#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "host/com/Error.h"
#include "host/com/ErrorNumberOf.h"
#include "host/win/Files.h"
#include "testsupport/HostState.h"
#include "testsupport/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

class FilesTest : public testsupport::ScratchFolderTest {
 protected:
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_Root)) names.insert(entry.path().filename().string());
    return names;
  }
  static mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
  }
};

TEST_F(FilesTest, ExistsOnlyForVisibleFiles) {
  Make("plain.txt");
  Make(".hidden");
  fs::create_directory(Path("folder"));
  fs::create_symlink(Path("plain.txt"), Path("link.txt"));
  struct Row {
    std::string path;
    bool exists;
  } rows[] = {
      {Path("plain.txt"), true},
      {Path(".hidden"), false},
      {Path("folder"), false},
      {Path("folder/"), false},
      {Path("link.txt"), true},
      {Path("missing"), false},
      {"", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(win::FileExists(row.path), row.exists);
  }
}

// Where the file system makes files without a name, and where it does not.
constexpr bool kUnnamedFiles[] = {false, true};
const char* Staging(bool unnamedMissing) {
  return unnamedMissing ? "staged under a hidden name" : "staged without a name";
}

TEST_F(FilesTest, AtomicWriteCreatesAndReplacesLeavingNothingBehind) {
  testsupport::ScopedReset unnamed([] { win::SetUnnamedFilesMissing(false); });
  for (const bool unnamedMissing : kUnnamedFiles) {
    SCOPED_TRACE(Staging(unnamedMissing));
    win::SetUnnamedFilesMissing(unnamedMissing);
    const std::string file = Path("settings.xml");
    fs::remove(file);
    win::WriteFileAtomic(file, "first");
    EXPECT_EQ(win::ReadFile(file), "first");

    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    const std::string big(300000, 'b');
    win::WriteFileAtomic(file, big);
    EXPECT_EQ(win::ReadFile(file), big);
    EXPECT_EQ(ModeOf(file), 0640u) << "a replaced file keeps its mode";
    EXPECT_EQ(Names(), std::set<std::string>{"settings.xml"});

    win::WriteFileAtomic(file, "");
    EXPECT_EQ(win::ReadFile(file), "");
  }
}

// A write that a signal stops half-way, past the file size limit, leaves
// the file as it was and nothing beside it: the new file had no name yet.
// The write runs in a child process, which the signal ends.
TEST_F(FilesTest, AWriteStoppedHalfWayLeavesNothingBesideTheFile) {
  if (const int probe = open(m_Root.c_str(), O_TMPFILE | O_WRONLY, 0600); probe >= 0)
    close(probe);
  else
    GTEST_SKIP() << "this file system makes no file without a name";
  const std::string file = Make("out.json", "the old contents");
  const std::string text(65536, 'n');
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    const struct rlimit noCore { 0, 0 }, limit{4096, 4096};
    setrlimit(RLIMIT_CORE, &noCore);
    signal(SIGXFSZ, SIG_DFL);
    setrlimit(RLIMIT_FSIZE, &limit);
    win::WriteFileAtomic(file, text);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  EXPECT_EQ(win::ReadFile(file), "the old contents");
  EXPECT_EQ(Names(), std::set<std::string>{"out.json"});
}

// The file staged for a replace is seen while it is open: its write runs
// past the file size limit, and the signal that brings looks at every file
// the process has open in the test's folder (by name, or without one). Only
// calls safe in a signal handler are made there.
volatile sig_atomic_t g_StagedMode = -1;
char g_StagedIn[4096];

void SeeStagedFile(int) {
  for (int fd = 0; fd < 1024; ++fd) {
    char link[32] = "/proc/self/fd/";
    char digits[8];
    int n = 0;
    for (int v = fd; n == 0 || v > 0; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
    std::size_t at = std::strlen(link);
    while (n > 0) link[at++] = digits[--n];
    link[at] = '\0';
    char target[4096];
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length <= 0) continue;
    target[length] = '\0';
    struct stat st {};
    if (std::strncmp(target, g_StagedIn, std::strlen(g_StagedIn)) == 0 && fstat(fd, &st) == 0)
      g_StagedMode = st.st_mode & 07777;
  }
}

TEST_F(FilesTest, AStagedFileIsMadeWithTheModeItKeeps) {
  testsupport::ScopedReset unnamed([] { win::SetUnnamedFilesMissing(false); });
  const std::string file = Make("private.db", "old");
  ASSERT_EQ(chmod(file.c_str(), 0600), 0);
  std::snprintf(g_StagedIn, sizeof g_StagedIn, "%s/", fs::canonical(m_Root).c_str());
  for (const bool unnamedMissing : kUnnamedFiles) {
    SCOPED_TRACE(Staging(unnamedMissing));
    win::SetUnnamedFilesMissing(unnamedMissing);
    const mode_t umaskBefore = umask(022);
    g_StagedMode = -1;
    {
      testsupport::ScopedFileSizeLimit limit(4096, &SeeStagedFile);
      EXPECT_THROW(win::WriteFileAtomic(file, std::string(8192, 's')), com::Error);
    }
    umask(umaskBefore);
    EXPECT_EQ(g_StagedMode, 0600) << "the staged copy was open to others";
    EXPECT_EQ(win::ReadFile(file), "old");
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_EQ(Names(), std::set<std::string>{"private.db"});
  }
}

TEST_F(FilesTest, CopyReplacesTheTargetAndKeepsTheSourceMode) {
  const std::string from = Make("a.mdb", std::string("one\0two", 7));
  const std::string to = Make("b.mdb", "old contents, longer than the new");
  ASSERT_EQ(chmod(from.c_str(), 0600), 0);
  win::CopyFile(from, to);
  EXPECT_EQ(win::ReadFile(to), std::string("one\0two", 7));
  EXPECT_EQ(ModeOf(to), 0600u);
  EXPECT_EQ(win::ReadFile(from), std::string("one\0two", 7));

  win::CopyFile(from, from);  // onto itself: nothing is lost
  EXPECT_EQ(win::ReadFile(from), std::string("one\0two", 7));
  EXPECT_EQ(Names(), (std::set<std::string>{"a.mdb", "b.mdb"}));
}

TEST_F(FilesTest, RenameMovesAndReplaces) {
  const std::string from = Make("new.mdb", "new");
  const std::string to = Make("old.mdb", "old");
  win::RenameFile(from, to);
  EXPECT_EQ(win::ReadFile(to), "new");
  EXPECT_EQ(Names(), std::set<std::string>{"old.mdb"});
}

TEST_F(FilesTest, LengthIsTheFilesSizeInBytes) {
  EXPECT_EQ(win::FileLen(Make("empty.txt", "")), 0);
  EXPECT_EQ(win::FileLen(Make("two.txt", "one\ntwo\n")), 8);
}

TEST_F(FilesTest, DeleteRemovesTheFile) {
  const std::string file = Make("gone.txt");
  win::DeleteFile(file);
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(FilesTest, UniqueFoldersArePrivateAndNeverShared) {
  const std::string a = win::MakeUniqueFolder(m_Root, "letter-");
  const std::string b = win::MakeUniqueFolder(m_Root + "/", "letter-");
  EXPECT_NE(a, b);
  for (const std::string& folder : {a, b}) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(folder.rfind(m_Root + "/letter-", 0), 0u);
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(ModeOf(folder), 0700u);
    win::RemoveFolder(folder);
    EXPECT_FALSE(fs::exists(folder));
  }
}

TEST_F(FilesTest, FailuresRaiseTheFileErrors) {
  const std::string file = Make("here.txt", "kept");
  fs::create_directory(Path("folder"));
  Make("folder/inside.txt");
  // A pipe nobody writes to: opened to read, it would wait for ever.
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  struct Row {
    const char* what;
    std::function<void()> call;
    std::int32_t number;
  } rows[] = {
      {"read missing file", [&] { win::ReadFile(Path("missing")); }, com::errFileNotFound},
      {"read in missing folder", [&] { win::ReadFile(Path("nofolder/x")); }, com::errPathNotFound},
      {"read a folder", [&] { win::ReadFile(Path("folder")); }, com::errPathFileAccess},
      {"read a pipe", [&] { win::ReadFile(Path("pipe")); }, com::errPathFileAccess},
      {"copy a pipe", [&] { win::CopyFile(Path("pipe"), Path("y")); }, com::errPathFileAccess},
      {"write in missing folder", [&] { win::WriteFileAtomic(Path("nofolder/x"), "x"); },
       com::errPathNotFound},
      {"write over a folder", [&] { win::WriteFileAtomic(Path("folder"), "x"); }, com::errPathFileAccess},
      {"copy missing file", [&] { win::CopyFile(Path("missing"), file); }, com::errFileNotFound},
      {"copy into missing folder", [&] { win::CopyFile(file, Path("nofolder/x")); }, com::errPathNotFound},
      {"delete missing file", [&] { win::DeleteFile(Path("missing")); }, com::errFileNotFound},
      {"delete a folder", [&] { win::DeleteFile(Path("folder")); }, com::errPathFileAccess},
      {"rename missing file", [&] { win::RenameFile(Path("missing"), Path("y")); }, com::errFileNotFound},
      {"rename into missing folder", [&] { win::RenameFile(file, Path("nofolder/y")); },
       com::errPathNotFound},
      {"length of missing file", [&] { win::FileLen(Path("missing")); }, com::errFileNotFound},
      {"length of a folder", [&] { win::FileLen(Path("folder")); }, com::errPathFileAccess},
      {"remove a folder that holds a file", [&] { win::RemoveFolder(Path("folder")); },
       com::errPathFileAccess},
      {"remove a file as a folder", [&] { win::RemoveFolder(file); }, com::errPathFileAccess},
      {"remove a missing folder", [&] { win::RemoveFolder(Path("missing")); }, com::errPathNotFound},
      {"unique folder in a missing folder", [&] { win::MakeUniqueFolder(Path("nofolder"), "x"); },
       com::errPathNotFound},
      {"unique folder in no folder", [&] { win::MakeUniqueFolder("", "x"); }, com::errPathNotFound},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(com::ErrorNumberOf(row.call), row.number);
  }
  EXPECT_EQ(win::ReadFile(file), "kept");
  EXPECT_EQ(Names(), (std::set<std::string>{"folder", "here.txt", "pipe"})) << "no half-written file is left";
}

TEST_F(FilesTest, WriteInAFolderWithoutRightsIsPermissionDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "rights do not bind this user";
  fs::create_directory(Path("locked"));
  ASSERT_EQ(chmod(Path("locked").c_str(), 0500), 0);
  EXPECT_EQ(com::ErrorNumberOf([&] { win::WriteFileAtomic(Path("locked/x"), "x"); }),
            com::errPermissionDenied);
}

}  // namespace

namespace {

// Also where the file system makes no hard links: the copy is made all the
// same, never over another file.
TEST_F(FilesTest, CopyNoReplaceNeverOverwritesAndLeavesNoStagingFile) {
  testsupport::ScopedReset links([] { win::SetHardLinksMissing(false); });
  Make("a.mdb");
  win::WriteFileAtomic(Path("a.mdb"), "records");
  ASSERT_EQ(chmod(Path("a.mdb").c_str(), 0640), 0);
  for (const bool linksMissing : {false, true}) {
    SCOPED_TRACE(linksMissing ? "without hard links" : "with hard links");
    win::SetHardLinksMissing(linksMissing);
    fs::remove(Path("b.mdb"));
    fs::remove(Path("c.mdb"));
    EXPECT_TRUE(win::CopyFileNoReplace(Path("a.mdb"), Path("b.mdb")));
    EXPECT_EQ(win::ReadFile(Path("b.mdb")), "records");
    EXPECT_EQ(ModeOf(Path("b.mdb")), 0640u);
    win::WriteFileAtomic(Path("c.mdb"), "other");
    EXPECT_FALSE(win::CopyFileNoReplace(Path("a.mdb"), Path("c.mdb")));
    EXPECT_EQ(win::ReadFile(Path("c.mdb")), "other");
    EXPECT_EQ(Names(), (std::set<std::string>{"a.mdb", "b.mdb", "c.mdb"}));
  }
}

// Two names are one file when they lead to one, and, for a file not made
// yet, when they would make the same one.
TEST_F(FilesTest, SameFileFollowsLinks) {
  Make("db");
  fs::create_directory(Path("real"));
  fs::create_directory_symlink(Path("real"), Path("alias"));
  Make("real/x");
  fs::create_hard_link(Path("real/x"), Path("hard"));
  fs::create_symlink("real/new", Path("dangling"));
  struct Row {
    std::string a, b;
    bool same;
  } rows[] = {
      {Path("alias/x"), Path("real/x"), true},
      {Path("hard"), Path("real/x"), true},
      {Path("db"), Path("real/x"), false},
      {Path("missing"), Path("missing"), true},
      {Path("missing"), Path("./sub/../missing"), true},
      {Path("alias/new"), Path("real/new"), true},
      {Path("dangling"), Path("real/new"), true},
      {Path("missing"), Path("Missing"), false},
      {Path("real/new"), Path("real/other"), false},
      {Path("db/x"), Path("db/x/../x"), true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.a + " and " + r.b);
    EXPECT_EQ(win::SameFile(r.a, r.b), r.same);
  }
}

TEST_F(FilesTest, AWalkEndsWhereThePathLeads) {
  const std::string root = fs::canonical(m_Root).string();
  Make("file");
  fs::create_directories(Path("deep/in"));
  fs::create_directory_symlink("deep/in", Path("inner"));
  fs::create_symlink("file", Path("relative"));
  fs::create_symlink(root + "/relative", Path("chain"));
  fs::create_symlink("deep/none", Path("dangling"));
  fs::create_symlink("loop", Path("loop"));
  fs::create_symlink("inner/file3", Path("through"));
  struct Row {
    std::string path, place;
    bool exists;
    bool linked;  // the path's last part is a link
  } rows[] = {
      {Path("file"), root + "/file", true, false},
      {Path("relative"), root + "/file", true, true},
      {Path("chain"), root + "/file", true, true},
      {Path("deep"), root + "/deep", true, false},
      {Path("inner/../file2"), root + "/deep/file2", false, false},
      {Path("dangling"), root + "/deep/none", false, true},
      {Path("through"), root + "/deep/in/file3", false, true},
      {Path("missing/../file"), root + "/missing/../file", false, false},
      {Path("file/x"), root + "/file/x", false, false},
      {"/", "/", true, false},
      {"/..", "/", true, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.path);
    const win::WalkEnd end = win::WalkPath(r.path);
    EXPECT_EQ(end.place, r.place);
    EXPECT_EQ(end.exists, r.exists);
    EXPECT_EQ(end.linked, r.linked);
  }
  EXPECT_EQ(com::ErrorNumberOf([&] { win::WalkPath(Path("loop")); }), com::errPathFileAccess);
  // A path that is not whole starts in the working folder.
  const fs::path was = fs::current_path();
  fs::current_path(m_Root);
  const win::WalkEnd fromHere = win::WalkPath("deep/../relative");
  fs::current_path(was);
  EXPECT_EQ(fromHere.place, root + "/file");
}

// The system follows so many links on one path and no more: the walk the
// same.
TEST_F(FilesTest, AWalkFollowsAsManyLinksAsTheSystem) {
  Make("end");
  std::string previous = "end";
  for (int i = 1; i <= win::kMostLinksFollowed + 1; ++i) {
    const std::string name = "l" + std::to_string(i);
    fs::create_symlink(previous, Path(name));
    previous = name;
  }
  const std::string most = Path("l" + std::to_string(win::kMostLinksFollowed));
  EXPECT_TRUE(win::WalkPath(most).exists);
  const int fd = open(most.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0) << "the system follows as many";
  if (fd >= 0) close(fd);
  EXPECT_EQ(
      com::ErrorNumberOf([&] { win::WalkPath(Path("l" + std::to_string(win::kMostLinksFollowed + 1))); }),
      com::errPathFileAccess);
}

// Each link is handed over before it is followed, with whose it is and whose
// its folder is; refusing one ends the walk there.
TEST_F(FilesTest, AWalkHandsOverEachLinkBeforeFollowingIt) {
  const std::string root = fs::canonical(m_Root).string();
  fs::create_directory(Path("real"));
  fs::create_directory_symlink("real", Path("alias"));
  fs::create_symlink("x", Path("real/link"));
  std::vector<std::string> met;
  const auto end = win::WalkPath(Path("alias/link"), [&](const win::LinkOnTheWay& link) {
    met.push_back(link.path + " -> " + link.target);
    EXPECT_EQ(link.owner, geteuid());
    EXPECT_EQ(link.folderOwner, geteuid());
  });
  EXPECT_EQ(met, (std::vector<std::string>{root + "/alias -> real", root + "/real/link -> x"}));
  EXPECT_EQ(end.place, root + "/real/x");
  EXPECT_FALSE(end.exists);

  met.clear();
  EXPECT_EQ(com::ErrorNumberOf([&] {
              win::WalkPath(Path("alias/link"), [&](const win::LinkOnTheWay& link) {
                met.push_back(link.path);
                com::Raise(com::errPermissionDenied);
              });
            }),
            com::errPermissionDenied);
  EXPECT_EQ(met, (std::vector<std::string>{root + "/alias"}));
}

// What a link says and whose it is are read of one link: while another
// user's link and this user's take turns at one name, each link handed over
// is told with its own target, and the walk goes where that link leads or
// refuses, never where the other leads. Only root can give a link away.
TEST_F(FilesTest, AWalkTellsEachLinkWithWhatItSays) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  const std::string root = fs::canonical(m_Root).string();
  const uid_t other = 65534;
  fs::create_symlink("mine", Path("own"));
  fs::create_symlink("theirs", Path("foreign"));
  ASSERT_EQ(lchown(Path("foreign").c_str(), other, static_cast<gid_t>(-1)), 0);
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    for (bool own = true; !stop; own = !own) {
      std::error_code ec;
      fs::create_hard_link(Path(own ? "own" : "foreign"), Path("next"), ec);
      fs::rename(Path("next"), Path("name"), ec);
    }
  });
  int told = 0;
  for (int i = 0; i < 2000; ++i) {
    std::optional<win::LinkOnTheWay> seen;
    try {
      const auto end = win::WalkPath(Path("name"), [&](const win::LinkOnTheWay& link) { seen = link; });
      if (!seen) continue;  // the name was between links
      ++told;
      EXPECT_EQ(seen->target, seen->owner == other ? "theirs" : "mine");
      EXPECT_EQ(end.place, root + "/" + seen->target);
    } catch (const com::Error&) {
    }
  }
  stop = true;
  swapper.join();
  EXPECT_GT(told, 0);
}

TEST_F(FilesTest, LinkTargetIsTheFileALinkLeadsTo) {
  const std::string real = fs::canonical(Make("real.txt")).string();
  fs::create_directory(Path("folder"));
  fs::create_symlink(real, Path("folder/absolute.txt"));
  fs::create_symlink("real.txt", Path("relative.txt"));
  fs::create_symlink("relative.txt", Path("chain.txt"));
  fs::create_symlink("missing.txt", Path("dangling.txt"));
  fs::create_symlink("loop.txt", Path("loop.txt"));
  struct Row {
    std::string path;
    std::string target;
  } rows[] = {
      {Path("folder/absolute.txt"), real},
      {Path("relative.txt"), real},
      {Path("chain.txt"), real},
      {Path("real.txt"), Path("real.txt")},
      {Path("missing.txt"), Path("missing.txt")},
      {Path("dangling.txt"), Path("dangling.txt")},
      {Path("loop.txt"), Path("loop.txt")},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.path);
    EXPECT_EQ(win::LinkTarget(r.path), r.target);
  }
}

// A replace puts its text only in place of the file that was read, and only
// while the path still leads there: a link turned to another file, before
// the new text is written or as it is about to take the file's place, or
// another file put in the place, leaves every file as it was and nothing
// beside them, however the new file was staged; so does a file that comes
// where none was.
TEST_F(FilesTest, AReplaceWritesOnlyWhereThePathStillLeads) {
  const std::string root = fs::canonical(m_Root).string();
  testsupport::ScopedReset steps([] { win::DuringNextStep(win::FileStep::Replace, {}); });
  testsupport::ScopedReset unnamed([] { win::SetUnnamedFilesMissing(false); });
  const auto turn = [&] {
    fs::create_symlink("b.txt", Path("staged"));
    fs::rename(Path("staged"), Path("link"));
  };
  const std::string turned = "The link '" + root + "/link' no longer leads to '" + root + "/a.txt'";
  using Files = std::map<std::string, std::string>;
  struct Row {
    const char* what;
    std::string path;                     // "link" leads to a.txt, "dangling" to new.txt
    std::function<void()> beforeReplace;  // between the read and the replace
    std::function<void()> duringReplace;  // as the new text is about to take the file's place
    std::string refusal;                  // how it begins; empty when the text is put in place
    Files after;                          // the plain files there
  } rows[] = {
      {"nothing changed", "link", {}, {}, "", {{"a.txt", "new"}, {"b.txt", "b"}}},
      {"the link turned to another file", "link", turn, {}, turned, {{"a.txt", "a"}, {"b.txt", "b"}}},
      {"the link turned as the text is put in place",
       "link",
       {},
       turn,
       turned,
       {{"a.txt", "a"}, {"b.txt", "b"}}},
      {"another file put in the file's place",
       "link",
       [&] { fs::rename(Path("b.txt"), Path("a.txt")); },
       {},
       "The file '" + root + "/a.txt' is no longer the one that was read",
       {{"a.txt", "b"}}},
      {"no file", "new.txt", {}, {}, "", {{"a.txt", "a"}, {"b.txt", "b"}, {"new.txt", "new"}}},
      {"a file came where none was",
       "new.txt",
       {},
       [&] { Make("new.txt", "came"); },
       "A file came to '" + root + "/new.txt' after none was found there",
       {{"a.txt", "a"}, {"b.txt", "b"}, {"new.txt", "came"}}},
      {"no file, where a link leads",
       "dangling",
       {},
       {},
       "No file is made at '" + root + "/new.txt'",
       {{"a.txt", "a"}, {"b.txt", "b"}}},
  };
  for (const bool unnamedMissing : kUnnamedFiles)
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(Staging(unnamedMissing)) + ", " + r.what);
      win::SetUnnamedFilesMissing(unnamedMissing);
      for (const auto& entry : fs::directory_iterator(m_Root)) fs::remove(entry.path());
      Make("a.txt", "a");
      Make("b.txt", "b");
      fs::create_symlink("a.txt", Path("link"));
      fs::create_symlink("new.txt", Path("dangling"));
      const win::WalkedFile read = win::ReadWalkedFile(Path(r.path), {});
      EXPECT_EQ(read.contents, r.path == "link" ? "a" : "");
      if (r.beforeReplace) r.beforeReplace();
      bool during = false;
      win::DuringNextStep(win::FileStep::Replace, [&](const std::string& at) {
        EXPECT_EQ(at, read.place);
        during = true;
        if (r.duringReplace) r.duringReplace();
      });
      std::string refusal;
      try {
        win::ReplaceWalkedFile(Path(r.path), {}, read, "new");
      } catch (const com::Error& e) {
        EXPECT_EQ(e.Number(), com::errPathFileAccess);
        refusal = e.Description();
      }
      EXPECT_EQ(refusal.substr(0, r.refusal.size()), r.refusal);
      EXPECT_EQ(refusal.empty(), r.refusal.empty()) << refusal;
      EXPECT_TRUE(during || !r.duringReplace);
      Files after;
      for (const auto& entry : fs::directory_iterator(m_Root))
        if (!entry.is_symlink())
          after[entry.path().filename().string()] = win::ReadFile(entry.path().string());
      EXPECT_EQ(after, r.after) << "nothing is left beside the files";
      win::DuringNextStep(win::FileStep::Replace, {});
    }
}

// Replacing a link would cut it and leave a plain file where the link was.
TEST_F(FilesTest, AtomicWriteLeavesALinkAndWhatItLeadsTo) {
  Make("real.txt", "kept");
  fs::create_symlink("real.txt", Path("link.txt"));
  EXPECT_EQ(com::ErrorNumberOf([&] { win::WriteFileAtomic(Path("link.txt"), "new"); }),
            com::errPathFileAccess);
  EXPECT_TRUE(fs::is_symlink(Path("link.txt")));
  EXPECT_EQ(win::ReadFile(Path("real.txt")), "kept");
  EXPECT_EQ(Names(), (std::set<std::string>{"link.txt", "real.txt"}));
}

// The check raises what the write itself raises for what it finds, so that
// a caller can refuse a file before the work whose result it would take.
TEST_F(FilesTest, TheAtomicWriteCheckRaisesWhatTheWriteWould) {
  Make("plain.txt");
  fs::create_directory(Path("folder"));
  fs::create_symlink("plain.txt", Path("link.txt"));
  fs::create_symlink("missing.txt", Path("dangling.txt"));
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  struct Row {
    std::string path;
    std::int32_t number;  // 0: it may be written
  } rows[] = {
      {Path("plain.txt"), 0},
      {Path("new.txt"), 0},
      {Path("link.txt"), com::errPathFileAccess},
      {Path("dangling.txt"), com::errPathFileAccess},
      {Path("pipe"), com::errPathFileAccess},
      {"/dev/null", com::errPathFileAccess},
      {Path("folder"), com::errPathFileAccess},
      {Path("folder/"), com::errPathFileAccess},
      {Path("nofolder/x"), com::errPathNotFound},
  };
  const std::set<std::string> before = Names();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(com::ErrorNumberOf([&] { win::CheckWriteFileAtomic(row.path); }), row.number);
    EXPECT_EQ(win::CanWriteFileAtomic(row.path), row.number == 0);
    EXPECT_EQ(Names(), before) << "the check leaves nothing";
    if (row.path.starts_with(m_Root)) {
      EXPECT_EQ(com::ErrorNumberOf([&] { win::WriteFileAtomic(row.path, "x"); }), row.number);
    }
    fs::remove(Path("new.txt"));
  }
}

// Opening a device may act on it, and a pipe that someone reads takes a
// writer: what is no plain file is refused by what it is, never opened,
// here a pipe with a reader waiting.
TEST_F(FilesTest, TheAtomicWriteOpensNothingThatIsNoPlainFile) {
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  const int reader = open(Path("pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, Path("pipe").c_str(), IN_OPEN), 0);
  EXPECT_EQ(com::ErrorNumberOf([&] { win::CheckWriteFileAtomic(Path("pipe")); }), com::errPathFileAccess);
  EXPECT_EQ(com::ErrorNumberOf([&] { win::WriteFileAtomic(Path("pipe"), "x"); }), com::errPathFileAccess);
  char events[4096];
  EXPECT_LT(read(watch, events, sizeof events), 0) << "the pipe was opened";
  EXPECT_EQ(errno, EAGAIN);
  close(watch);
  close(reader);
}

}  // namespace
