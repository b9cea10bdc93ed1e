#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "host/mapi/Folder.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"
#include "host/mapi/Tags.h"
#include "host/office/SavedLayout.h"
#include "host/registry/Registry.h"
#include "sandbox/MailboxJson.h"
#include "sandbox/SandboxProgram.h"
#include "tests/JustifiedSwallows.h"
#include "tests/StoreWalk.h"
#include "testsupport/HostState.h"
#include "testsupport/OrdinaryUser.h"
#include "testsupport/Pictures.h"
#include "testsupport/ScratchFolder.h"
#include "testsupport/SwallowWatch.h"

namespace {

namespace fs = std::filesystem;
namespace SandboxProgram = sandbox::SandboxProgram;

const std::string kExample = std::string(PLH_EXAMPLES_DIR) + "/office.json";

// The process works in the folder while this lives.
struct InFolder {
  fs::path before = fs::current_path();
  explicit InFolder(const std::string& folder) { fs::current_path(folder); }
  ~InFolder() { fs::current_path(before); }
};

class SandboxProgramTest : public testsupport::ScratchFolderTest {
 protected:
  testsupport::ScopedRegistry m_Registry;
  std::ostringstream out, err;

  static std::string Slurp(const std::string& path) {
    std::stringstream s;
    s << std::ifstream(path).rdbuf();
    return s.str();
  }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_Root)) names.insert(entry.path().filename().string());
    return names;
  }
};

TEST_F(SandboxProgramTest, ArgumentsAndFilesGiveTheirExitCodes) {
  std::ofstream(Path("bad.json"))
      << R"({"format": 1, "stores": [{"name": "a", "root": {"type": "contact"}}]})";
  struct Row {
    std::vector<std::string> args;
    int code;
    std::string err;
  } rows[] = {
      {{}, 2, "no mailbox file given"},
      {{"--write"}, 2, "--write needs a file name"},
      {{"--registry", ""}, 2, "--registry needs a file name"},
      {{"--verbose", kExample}, 2, "unknown option --verbose"},
      {{kExample, kExample}, 2, "one mailbox file only"},
      {{Path("missing.json")}, 1, "missing.json: the file cannot be opened"},
      {{Path("bad.json")}, 1, "bad.json: stores[0].root.type: a store's root folder holds mail"},
      {{"--write", Path("nowhere/out.json"), kExample}, 1, "out.json: the file cannot be written"},
      {{"--script"}, 2, "--script needs a file name"},
      {{"--at", "2024-05-06 09:00:00", kExample}, 2, "--at goes with --script"},
      {{"--script", Path("s"), "--at", "2024-02-30 09:00:00", kExample}, 2, "not a date and time"},
      {{"--script", Path("s"), "--at", "2024-05-06", kExample}, 2, "not a date and time"},
      {{"--script", Path("s"), "--at", "0024-05-06 09:00:00", kExample},
       2,
       "--at 0024-05-06 09:00:00: before 0100-01-01 00:00:00, the first time a mailbox file can hold"},
      {{"--script", Path("s"), "--at", "0099-12-31 23:59:59", kExample}, 2, "before 0100-01-01 00:00:00"},
      {{"--script", Path("missing.script"), "--at", "0100-01-01 00:00:00", kExample},
       1,
       "missing.script: the file cannot be opened"},
      {{"--script", Path("missing.script"), kExample}, 1, "missing.script: the file cannot be opened"},
      {{"--controls-picture"}, 2, "--controls-picture needs a file name"},
      {{"--controls-picture", Path("c.png"), kExample}, 2, "--controls-picture goes alone"},
      {{"--controls-picture", Path("nowhere/c.png")},
       1,
       "c.png: the file cannot be written: there is no such folder"},
      {{kExample}, 0, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.args));
    std::ostringstream o, e;
    EXPECT_EQ(SandboxProgram::Run(r.args, o, e), r.code);
    if (r.err.empty())
      EXPECT_EQ(e.str(), "");
    else
      EXPECT_NE(e.str().find(r.err), std::string::npos) << e.str();
  }
}

// A message quotes what the user wrote as far as it helps: every word of
// many thousand bytes shows by its beginning, a carriage return that ends
// no line shows as \r; a byte-order mark before a script is no part of it.
TEST_F(SandboxProgramTest, MessagesCutLongWordsAndShowWhatTheTerminalWouldHide) {
  const std::string many(5000, '7');
  std::string levels;
  for (int i = 0; i < 600; ++i) levels += "k\\";
  struct Row {
    const char* what;
    std::string mailbox;  // empty: the example
    std::string script;   // empty: none
    int code;
    std::string err;  // what the message says, cut
  } rows[] = {
      {"a mailbox number of many digits", R"({"format": )" + many + "}", "", 1,
       "number overflow parsing '" + std::string(1023, '7') + "..."},
      {"a whole number past 64 bits", R"({"format": 18446744073709551616, "stores": []})", "", 1,
       "format: the number is out of range"},
      {"a whole number at 64 bits", R"({"format": 18446744073709551615, "stores": []})", "", 1,
       "format: the number is out of range"},
      {"a long date", "", R"(deliver Inbox {"class": "IPM.Note", "fields": {"SentOn": ")" + many + "\"}}\n",
       1, "got \"" + std::string(96, '7') + "...\""},
      {"a long step", "", many + "\n", 1, "line 1: \"" + std::string(96, '7') + "...\" is not a step"},
      {"a key 600 levels deep", "", "set HKCU\\" + levels + "Name 1\n", 3, "... cannot be created (result"},
      {"a long name clicked", "", "start mode=1\nclick " + many + "\n", 3, std::string(1024, '7') + "..."},
      {"a byte-order mark", "",
       "\xEF\xBB\xBF"
       "bogus\n",
       1, "line 1: \"bogus\" is not a step"},
      {"lone carriage returns", "", "bogus\rstart\r", 1, "line 1: \"bogus\\rstart\" is not a step"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    std::vector<std::string> args = {kExample};
    if (!r.mailbox.empty()) {
      std::ofstream(Path("m.json")) << r.mailbox;
      args = {Path("m.json")};
    }
    if (!r.script.empty()) {
      std::ofstream(Path("s.script"), std::ios::binary) << r.script;
      args.insert(args.begin(), {"--script", Path("s.script"), "--at", "2024-05-06 09:00:00"});
    }
    std::ostringstream o, e;
    EXPECT_EQ(SandboxProgram::Run(args, o, e), r.code);
    EXPECT_NE(e.str().find(r.err), std::string::npos) << e.str();
    EXPECT_LT(e.str().size(), 1500u) << e.str();
    EXPECT_EQ(e.str().find('\r'), std::string::npos);
  }
}

// A write takes away nothing beside its output: not a file of the user's
// named as a stopped write's staging file would be (of a process that is
// not running), nor a second name of another file of the user's, nor
// another writer's or another output's.
TEST_F(SandboxProgramTest, AWriteLeavesEveryFileBesideItsOutputAlone) {
  std::ofstream(Path("precious.txt")) << "kept through any name";
  ASSERT_EQ(link(Path("precious.txt").c_str(), Path(".out.json.999999999.0.tmp").c_str()), 0);
  const std::string running = std::to_string(getpid());
  for (const std::string& kept :
       std::vector<std::string>{".out.json.999999999.1.tmp", ".out.json." + running + ".0.tmp",
                                ".other.json.999999999.0.tmp", ".out.json.x.999999999.tmp"})
    std::ofstream(Path(kept)) << "the user's own notes";
  auto expected = Names();

  ASSERT_EQ(SandboxProgram::Run({"--write", Path("out.json"), kExample}, out, err), 0) << err.str();
  expected.insert("out.json");
  EXPECT_EQ(Names(), expected);
  EXPECT_EQ(Slurp(Path(".out.json.999999999.1.tmp")), "the user's own notes");
  EXPECT_EQ(Slurp(Path(".out.json.999999999.0.tmp")), "kept through any name");
  EXPECT_EQ(fs::hard_link_count(Path("precious.txt")), 2u);
}

// The demo, played in the test's own process so that a watch sees what it
// swallows: nothing but where the failure is an answer. What it files and
// shows is checked on the program as it ships (BuiltSandboxTest).
TEST_F(SandboxProgramTest, TheExampleSessionSwallowsNothingOnItsNormalRoad) {
  testsupport::SwallowWatch watch;
  // The script's pictures land in the folder it is played in, its error
  // database in the temporary folder.
  const InFolder in(m_Root);
  const testsupport::ScopedEnv tmp("TMPDIR", m_Root);
  fs::copy_file(kExample, Path("office.json"));
  std::ofstream(Path("office.script")) << Slurp(std::string(PLH_EXAMPLES_DIR) + "/office.script");
  ASSERT_EQ(SandboxProgram::Run({"--script", Path("office.script"), "--at", "2024-05-06 09:00:00", "--write",
                                 Path("office-after.json"), Path("office.json")},
                                out, err),
            0)
      << err.str();
  EXPECT_EQ(watch.Unjustified(kJustifiedSwallows), "") << "swallowed on the normal road";
}

TEST_F(SandboxProgramTest, AMailboxWrittenBackShowsAndLoadsAsTheSame) {
  ASSERT_EQ(SandboxProgram::Run({"--write", Path("out.json"), kExample}, out, err), 0) << err.str();
  std::ostringstream again;
  ASSERT_EQ(SandboxProgram::Run({Path("out.json")}, again, err), 0) << err.str();

  // The same summary after the line that names the file.
  std::string first = out.str(), second = again.str();
  first = first.substr(first.find('\n'), first.find("\nWritten back to") - first.find('\n'));
  second = second.substr(second.find('\n'));
  EXPECT_EQ(second, first);
  EXPECT_EQ(DescribeSession(*sandbox::MailboxJson::LoadFile(Path("out.json"))),
            DescribeSession(*sandbox::MailboxJson::LoadFile(kExample)));
}

// What the sandbox cannot take is refused before anything plays, and every
// file stays as it was: what is not a plain file (a folder, a pipe nobody
// writes to, which a read would wait on for ever), a registry file that the
// registry could not give back as it stands, a command-bar layout nested
// deeper than anything can walk, or holding a control of a type the client
// has not, which every window would fail on.
TEST_F(SandboxProgramTest, WhatCannotBeReadAsItStandsIsRefusedAndLeftAsItWas) {
  const std::string header = "Windows Registry Editor Version 5.00\r\n\r\n";
  std::string deepKey = header + "[HKEY_CURRENT_USER";
  for (int i = 0; i < 20000; ++i) deepKey += "\\K";
  std::string deepBars = "Command bar layout 1\n[Explorer]\nbar name=\"PLH\"\n";
  for (std::size_t level = 1; level <= 8000; ++level)
    deepBars += std::string(level * 2, ' ') + "control type=10\n";
  fs::create_directory(Path("scripts"));
  std::ofstream(Path("session.script")) << "start\nquit\n";
  for (const char* pipe : {"script.pipe", "box.pipe", "registry.pipe"})
    ASSERT_EQ(mkfifo(Path(pipe).c_str(), 0600), 0);
  std::ofstream(Path("deep.reg")) << deepKey << "]\r\n\"Name\"=\"x\"\r\n\r\n";
  std::ofstream(Path("zero.reg")) << header << "[HKEY_CURRENT_USER\\Software\\Probe]\r\n\"Name\"=\"one"
                                  << std::string(1, '\0') << "two\"\r\n\r\n";
  for (const char* box : {"box.json", "deepbars.json", "pipebars.json", "typebars.json"})
    fs::copy_file(kExample, Path(box));
  std::ofstream(Path("deepbars.commandbars")) << deepBars;
  std::ofstream(Path("typebars.commandbars"))
      << "Command bar layout 1\n[Explorer]\nbar name=\"PLH\"\n  control type=99 tag=\"PLH_Note\"\n";
  ASSERT_EQ(mkfifo(Path("pipebars.commandbars").c_str(), 0600), 0);
  const std::vector<std::string> files = {
      "session.script",       "deep.reg",     "zero.reg", "box.json", "deepbars.json", "deepbars.commandbars",
      "typebars.commandbars", "typebars.json"};
  std::map<std::string, std::string> before;
  for (const auto& f : files) before[f] = Slurp(Path(f));

  const std::string notAFile = ": the file cannot be opened: it is not a plain file";
  struct Row {
    std::vector<std::string> args;
    std::string err;
  } rows[] = {
      {{"--script", Path("scripts"), Path("box.json")}, Path("scripts") + notAFile},
      {{"--script", Path("script.pipe"), Path("box.json")}, Path("script.pipe") + notAFile},
      {{"--script", Path("session.script"), Path("box.pipe")}, Path("box.pipe") + notAFile},
      {{"--registry", Path("registry.pipe"), Path("box.json")}, Path("registry.pipe") + notAFile},
      {{"--registry", Path("deep.reg"), Path("box.json")}, Path("deep.reg") + ": not a registry file"},
      {{"--registry", Path("zero.reg"), Path("box.json")}, Path("zero.reg") + ": not a registry file"},
      {{Path("deepbars.json")}, Path("deepbars.commandbars") + ": not a command-bar layout file"},
      {{Path("pipebars.json")}, Path("pipebars.commandbars") + notAFile},
      {{Path("typebars.json")},
       Path("typebars.commandbars") + ": not a command-bar layout file: line 4: the control type=99 "
                                      "tag=\"PLH_Note\" is of no type the client has"},
  };
  for (auto r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.args));
    r.args.insert(r.args.begin(), {"--write", Path("out.json")});
    std::ostringstream o, e;
    EXPECT_EQ(SandboxProgram::Run(r.args, o, e), 1);
    EXPECT_EQ(e.str(), "sandbox: " + r.err + "\n");
    EXPECT_FALSE(fs::exists(Path("out.json")));
    for (const auto& f : files) EXPECT_TRUE(Slurp(Path(f)) == before[f]) << f;
    for (const char* pipe : {"script.pipe", "box.pipe", "registry.pipe", "pipebars.commandbars"})
      EXPECT_TRUE(fs::is_fifo(Path(pipe))) << pipe;
  }
}

// No file of a run is written over another that it reads or writes,
// whatever names it goes by: such a run is refused before anything is read,
// and every file stays as it was. Only the mailbox may be written back.
TEST_F(SandboxProgramTest, ARunThatWouldWriteOneFileOverAnotherIsRefused) {
  const std::string layout =
      "Command bar layout 1\n[Explorer]\nbar name=\"PLH\" builtin=0 position=1 visible=1 protection=0\n"
      "[Inspector]\n";
  fs::copy_file(kExample, Path("box.json"));
  std::ofstream(Path("box.commandbars")) << layout;
  std::ofstream(Path("registry.txt")) << "Windows Registry Editor Version 5.00\r\n\r\n";
  fs::create_symlink(Path("registry.txt"), Path("link.txt"));
  const std::vector<std::string> files = {"box.json", "box.commandbars", "registry.txt"};
  std::map<std::string, std::string> before;
  for (const auto& f : files) before[f] = Slurp(Path(f));
  const std::string box = Path("box.json"), bars = Path("box.commandbars"), registry = Path("registry.txt"),
                    script = Path("session.script");
  const std::string apart = " are one file: one would be written over the other";
  struct Row {
    std::vector<std::string> args;
    std::string pictures;  // the script's picture steps, after its first line
    std::string err;
  } rows[] = {
      {{"--registry", registry, "--write", registry, box},
       "",
       "the --registry file " + registry + " and the --write file " + registry + apart},
      {{"--registry", registry, "--write", Path("link.txt"), box},
       "",
       "the --registry file " + registry + " and the --write file " + Path("link.txt") + apart},
      {{"--registry", registry, "--write", m_Root + "/./registry.txt", box},
       "",
       "the --registry file " + registry + " and the --write file " + m_Root + "/./registry.txt" + apart},
      {{"--write", bars, box}, "", "the command bars " + bars + " and the --write file " + bars + apart},
      {{"--write", script, box}, "", "the script " + script + " and the --write file " + script + apart},
      {{"--registry", box, box}, "", "the mailbox " + box + " and the --registry file " + box + apart},
      {{"--registry", bars, box},
       "",
       "the command bars " + bars + " and the --registry file " + bars + apart},
      {{bars}, "", "the mailbox " + bars + " and the command bars " + bars + apart},
      {{box},
       "picture \"" + box + "\"\n",
       "line 2: the picture " + box + " would be written over the mailbox " + box},
      {{"--registry", registry, box},
       "picture \"" + Path("link.txt") + "\"\n",
       "line 2: the picture " + Path("link.txt") + " would be written over the --registry file " + registry},
      {{"--write", Path("out.json"), box},
       "picture x.png\npicture \"" + Path("out.json") + "\"\n",
       "line 3: the picture " + Path("out.json") + " would be written over the --write file " +
           Path("out.json")},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.args) + r.pictures);
    std::ofstream(script) << "start\n" << r.pictures;
    const std::string scriptBefore = Slurp(script);
    std::vector<std::string> args = {"--script", script};
    args.insert(args.end(), r.args.begin(), r.args.end());
    std::ostringstream o, e;
    EXPECT_EQ(SandboxProgram::Run(args, o, e), 2);
    EXPECT_EQ(e.str(), "sandbox: " + (r.err.starts_with("line") ? script + ": " : "") + r.err + "\n");
    EXPECT_EQ(o.str(), "");
    EXPECT_EQ(Slurp(script), scriptBefore);
    for (const auto& f : files) EXPECT_TRUE(Slurp(Path(f)) == before[f]) << f;
    EXPECT_FALSE(fs::exists(Path("out.json")));
  }
}

// Two names of one file that no run has made yet are one file too, however
// they are spelled: from the folder the run works in or from the top, with
// "./", "sub/../" or "//" in them, through a linked folder (and out of where
// it leads with ".."), or through a link that leads to where the other
// would be. The run is refused before anything is read, and leaves nothing
// behind. Names that differ in case alone are two files.
TEST_F(SandboxProgramTest, TwoSpellingsOfAFileNotMadeYetAreOneFile) {
  const InFolder in(m_Root);
  fs::copy_file(kExample, Path("box.json"));
  fs::create_directory(Path("sub"));
  fs::create_directory(Path("real"));
  fs::create_directory_symlink("real", Path("linked"));
  fs::create_directories(Path("deep/in"));
  fs::create_directory_symlink("deep/in", Path("inner"));
  fs::create_symlink("r.reg", Path("dangling.reg"));
  std::ofstream(Path("policy.reg")) << "Windows Registry Editor Version 5.00\r\n\r\n"
                                       "[HKEY_CURRENT_USER\\Software\\Policies\\Tarvello\\PLH]\r\n"
                                       "\"EnterpriseSettingsPath\"=\"out.json\"\r\n\r\n";
  const std::string policy = "set HKCU\\Software\\Policies\\Tarvello\\PLH\\EnterpriseSettingsPath ";
  const std::string apart = " are one file: one would be written over the other";
  const std::string registryAndWrite = "the --registry file {} and the --write file {}" + apart;
  struct Row {
    std::vector<std::string> args;  // before the mailbox
    std::string steps;              // the script's, after "start"
    std::string err;                // "{}" stands for each name of the row's args in turn
  } rows[] = {
      {{"--registry", "r.reg", "--write", "./r.reg"}, "", registryAndWrite},
      {{"--registry", "r.reg", "--write", m_Root + "/r.reg"}, "", registryAndWrite},
      {{"--registry", "sub/../r.reg", "--write", "r.reg"}, "", registryAndWrite},
      {{"--registry", m_Root + "//r.reg", "--write", "r.reg"}, "", registryAndWrite},
      {{"--registry", "/" + m_Root + "/r.reg", "--write", "r.reg"}, "", registryAndWrite},
      {{"--registry", "linked/r.reg", "--write", "real/r.reg"}, "", registryAndWrite},
      // ".." after a link leaves the folder it leads to.
      {{"--registry", "inner/../r.reg", "--write", "deep/r.reg"}, "", registryAndWrite},
      {{"--registry", "dangling.reg", "--write", "r.reg"}, "", registryAndWrite},
      {{"--write", "./box.commandbars"},
       "",
       "the command bars box.commandbars and the --write file {}" + apart},
      {{},
       "picture ./box.commandbars\n",
       "session.script: line 2: the picture ./box.commandbars would be written over the command bars "
       "box.commandbars"},
      {{"--write", "out.json"},
       policy + "./out.json\n",
       "session.script: line 2: the policy's shared settings file ./out.json would be written over the "
       "--write file {}"},
      // The registry skips an empty name between backslashes.
      {{"--write", "out.json"},
       "set HKCU\\software\\\\Policies\\Tarvello\\PLH\\\\EnterpriseSettingsPath out.json\n",
       "session.script: line 2: the policy's shared settings file out.json would be written over the "
       "--write file {}"},
      {{},
       policy + "s.settings\npicture ./s.settings\n",
       "session.script: line 3: the picture ./s.settings would be written over the policy's shared settings "
       "file s.settings"},
      {{"--registry", "policy.reg", "--write", "./out.json"},
       "",
       "the --write file ./out.json and the shared settings file that the --registry file's policy names "
       "out.json" +
           apart},
  };
  const std::string before = Slurp(Path("policy.reg"));
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.args) + r.steps);
    std::ofstream(Path("session.script")) << "start\n" << r.steps;
    const auto names = Names();
    std::vector<std::string> args = {"--script", "session.script"};
    args.insert(args.end(), r.args.begin(), r.args.end());
    args.push_back("box.json");
    std::string said = r.err;
    for (std::size_t arg = 1, at; (at = said.find("{}")) != std::string::npos; arg += 2)
      said.replace(at, 2, r.args.at(arg));
    std::ostringstream o, e;
    EXPECT_EQ(SandboxProgram::Run(args, o, e), 2);
    EXPECT_EQ(e.str(), "sandbox: " + said + "\n");
    EXPECT_EQ(o.str(), "");
    EXPECT_EQ(Names(), names) << "nothing is written";
    EXPECT_EQ(Slurp(Path("policy.reg")), before);
    // What a run wrongly wrote would make the next row's files there already.
    for (const auto& name : Names())
      if (!names.contains(name)) fs::remove(Path(name));
    for (const char* folder : {"sub", "real"})
      for (const auto& entry : fs::directory_iterator(Path(folder))) fs::remove(entry.path());
  }

  // One writer's own files, named twice, are written in turn: no clash.
  std::ofstream(Path("session.script")) << policy << "s.settings\n" << policy << "./s.settings\n";
  EXPECT_EQ(SandboxProgram::Run({"--script", "session.script", "box.json"}, out, err), 0) << err.str();

  // On this disk case tells two names apart: two files, each written.
  std::ofstream(Path("session.script")) << "start\n";
  ASSERT_EQ(
      SandboxProgram::Run(
          {"--script", "session.script", "--registry", "R.reg", "--write", "r.reg", "box.json"}, out, err),
      0)
      << err.str();
  EXPECT_TRUE(Slurp(Path("R.reg")).starts_with("Windows Registry Editor")) << "the registry";
  EXPECT_TRUE(Slurp(Path("r.reg")).starts_with("{")) << "the mailbox";
}

// The error-log server writes its database and the text log as a session
// plays, and they keep every session's records: no output of a session is
// written over them, in any spelling, wherever a setting puts the database
// (a set step, the --registry file, in either hive). Such a run is refused
// before anything plays, and the files stay as they were.
TEST_F(SandboxProgramTest, NoOutputOfASessionIsWrittenOverTheErrorLogsFiles) {
  const testsupport::ScopedTempFolder temp(m_Root);
  const InFolder in(m_Root);
  fs::copy_file(kExample, Path("box.json"));
  const std::string own = "plh-" + std::to_string(geteuid());
  fs::create_directory(Path(own));
  fs::permissions(Path(own), fs::perms::owner_all);
  std::ofstream(Path(own + "/PLHERRORS.MDB")) << "the records of earlier sessions";
  std::ofstream(Path(own + "/TVLLogging.log")) << "the records the database did not take";
  fs::create_directory(Path("logs"));
  // A backslash between folders, as the database engine takes one.
  std::ofstream(Path("logpath.reg")) << "Windows Registry Editor Version 5.00\r\n\r\n"
                                        "[HKEY_LOCAL_MACHINE\\Software\\Tarvello\\PLH\\Logging]\r\n"
                                        "\"LogPath\"=\"" +
                                            m_Root + "\\\\logs\"\r\n\r\n";
  const std::string logPath = "set HKCU\\Software\\Tarvello\\PLH\\Logging\\LogPath ";
  const std::string apart = " are one file: one would be written over the other";
  const std::string logs = Path("logs/PLHERRORS.MDB");
  struct Row {
    std::vector<std::string> args;  // before the mailbox
    std::string steps;              // the script's, before "start"
    std::string err;                // after "sandbox: "
  } rows[] = {
      {{"--write", own + "/PLHERRORS.MDB"},
       "",
       "the --write file " + own + "/PLHERRORS.MDB and the error database " + Path(own + "/PLHERRORS.MDB") +
           apart},
      {{"--registry", own + "/./TVLLogging.log"},
       "",
       "the --registry file " + own + "/./TVLLogging.log and the text log " + Path(own + "/TVLLogging.log") +
           apart},
      {{"--write", "logs/PLHERRORS.MDB"},
       logPath + "\"" + m_Root + "/logs/\"\n",
       "session.script: line 1: the error database " + logs +
           " would be written over the --write file logs/PLHERRORS.MDB"},
      {{"--registry", "logpath.reg", "--write", "./logs/PLHERRORS.MDB"},
       "",
       "the --write file ./logs/PLHERRORS.MDB and the error database in the folder that the --registry "
       "file's LogPath names " +
           logs + apart},
      {{},
       logPath + "\"" + m_Root + "\\logs\"\npicture logs//PLHERRORS.MDB\n",
       "session.script: line 2: the picture logs//PLHERRORS.MDB would be written over the error database " +
           logs},
      // The server writes the journal beside its database with each record, then removes it, and keeps a
      // database of another version aside.
      {{"--write", own + "/PLHERRORS.MDB-journal"},
       "",
       "the --write file " + own + "/PLHERRORS.MDB-journal and the error database " +
           Path(own + "/PLHERRORS.MDB-journal") + apart},
      {{"--registry", "logpath.reg", "--write", "logs/PLHERRORS.MDB-journal"},
       "",
       "the --write file logs/PLHERRORS.MDB-journal and the error database in the folder that the --registry "
       "file's LogPath names " +
           logs + "-journal" + apart},
      {{},
       logPath + "\"" + m_Root + "/logs\"\npicture ./logs/PLHERRORS.MDB.old\n",
       "session.script: line 2: the picture ./logs/PLHERRORS.MDB.old would be written over the error "
       "database " +
           logs + ".old"},
  };
  const std::string database = Slurp(Path(own + "/PLHERRORS.MDB")),
                    textLog = Slurp(Path(own + "/TVLLogging.log"));
  std::ofstream(Path("session.script")) << "";
  const auto names = Names();
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.args) + r.steps);
    std::ofstream(Path("session.script")) << r.steps << "start\n";
    std::vector<std::string> args = {"--script", "session.script"};
    args.insert(args.end(), r.args.begin(), r.args.end());
    args.push_back("box.json");
    std::ostringstream o, e;
    EXPECT_EQ(SandboxProgram::Run(args, o, e), 2);
    EXPECT_EQ(e.str(), "sandbox: " + r.err + "\n");
    EXPECT_EQ(o.str(), "") << "nothing played";
    EXPECT_EQ(Slurp(Path(own + "/PLHERRORS.MDB")), database);
    EXPECT_EQ(Slurp(Path(own + "/TVLLogging.log")), textLog);
    EXPECT_EQ(Names(), names);
    EXPECT_TRUE(fs::is_empty(Path("logs")));
  }

  // The log folder may be the default one: its database is the error log's own.
  std::ofstream(Path("session.script")) << logPath << "\"" << Path(own) << "\"\n";
  EXPECT_EQ(SandboxProgram::Run({"--script", "session.script", "--write", "out.json", "box.json"}, out, err),
            0)
      << err.str();
}

// An output that its write would refuse (not a plain file, in a folder
// that is missing) is refused before the session plays, and every file stays
// as it was: the mailbox through a link or the process's own descriptor, a
// link that leads nowhere, and the command bars' place taken by one.
TEST_F(SandboxProgramTest, AnOutputTheWriteWouldRefuseIsRefusedBeforeThePlay) {
  fs::copy_file(kExample, Path("box.json"));
  fs::copy_file(kExample, Path("barless.json"));
  fs::create_symlink(Path("box.json"), Path("link.json"));
  fs::create_symlink(Path("nowhere.reg"), Path("dangling.reg"));
  fs::create_symlink(Path("nowhere.json"), Path("dangling.json"));
  fs::create_symlink(Path("nowhere.commandbars"), Path("barless.commandbars"));
  std::ofstream(Path("session.script")) << "start\nquit\n";
  const int fd = open(Path("box.json").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  const std::string descriptor = std::to_string(fd);
  const std::string notAFile = ": the file cannot be written: it is not a plain file";
  struct Row {
    std::vector<std::string> args;
    std::string err;
  } rows[] = {
      {{"--write", Path("link.json"), Path("box.json")}, Path("link.json") + notAFile},
      {{"--write", "/proc/self/fd/" + descriptor, Path("box.json")},
       "/proc/self/fd/" + descriptor + notAFile},
      {{"--write", "/dev/fd/" + descriptor, Path("box.json")}, "/dev/fd/" + descriptor + notAFile},
      {{"--registry", Path("dangling.reg"), Path("box.json")}, Path("dangling.reg") + notAFile},
      {{"--write", Path("dangling.json"), Path("box.json")}, Path("dangling.json") + notAFile},
      {{"--write", Path("nowhere/out.json"), Path("box.json")},
       Path("nowhere/out.json") + ": the file cannot be written: there is no such folder"},
      {{Path("barless.json")}, Path("barless.commandbars") + notAFile},
  };
  const std::string box = Slurp(Path("box.json"));
  const auto names = Names();
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.args));
    std::vector<std::string> args = {"--script", Path("session.script")};
    args.insert(args.end(), r.args.begin(), r.args.end());
    std::ostringstream o, e;
    EXPECT_EQ(SandboxProgram::Run(args, o, e), 1);
    EXPECT_EQ(e.str(), "sandbox: " + r.err + "\n");
    EXPECT_EQ(o.str(), "") << "nothing played";
    EXPECT_TRUE(Slurp(Path("box.json")) == box);
    EXPECT_EQ(Names(), names);
    for (const char* link : {"link.json", "dangling.reg", "dangling.json", "barless.commandbars"})
      EXPECT_TRUE(fs::is_symlink(Path(link))) << link;
  }
  close(fd);
}

// A failed step and a key given twice quote the line by its beginning only,
// as the step's announcement does, however long the line.
TEST_F(SandboxProgramTest, AMessageQuotesALongLineByItsBeginning) {
  const std::string longWord(1 << 20, 'w');
  const std::string twice = "{\"" + longWord + "\": 1, \"" + longWord + "\": 2}";
  std::ofstream(Path("box.json")) << R"({"format": 1, "stores": [{"name": "Box", "root": {"fields": )"
                                  << twice << "}}]}";
  const std::string cut = std::string(96, 'w') + "...";
  // Two bytes a letter: the cut ends before the letter it would halve.
  const auto letters = [](std::size_t n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text += "\u00e9";
    return text;
  };
  struct Row {
    const char* what;
    std::string script;
    std::string mailbox;
    int code;
    std::string err;
  } rows[] = {
      {"a failed step", "type " + longWord + " text\n", kExample, 3,
       "line 1: type " + std::string(91, 'w') + "...: no window is open"},
      {"a failed step in two-byte letters", "type " + letters(1 << 19) + " text\n", kExample, 3,
       "line 1: type " + letters(45) + "...: no window is open"},
      {"a key twice in a script's item", "start\nchange Inbox Hello " + twice + "\n", kExample, 1,
       "line 2: fields: the key \"" + cut + "\" appears twice in one object"},
      {"a key twice in the mailbox", "start\n", Path("box.json"), 1, "the key \"" + cut + "\" appears twice"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    std::ofstream(Path("session.script")) << r.script;
    std::ostringstream o, e;
    EXPECT_EQ(SandboxProgram::Run({"--script", Path("session.script"), r.mailbox}, o, e), r.code);
    EXPECT_NE(e.str().find(r.err), std::string::npos) << e.str().substr(0, 500);
    EXPECT_LT(e.str().size(), 1000u);
    EXPECT_LT(o.str().size(), 10000u);
  }
}

// What refuses a script, or fails its step, is said once and whole after
// the line: the step's name is not said twice, a quote inside a quoted word
// cuts nothing short, and a fail step on a folder the mailbox does not hold
// is refused before anything plays, with the whole path of a public folder
// of that name.
TEST_F(SandboxProgramTest, WhatRefusesAStepIsSaidOnceAndWhole) {
  const std::string usage = " (fail OPERATION [FOLDER] [ERROR] [times=N] [after=M] | fail clear)";
  const std::string publicFolder =
      "; a folder of another store is named from the top of its store: \"Public Folders/All Public "
      "Folders/Client Contacts\"";
  struct Row {
    std::string script;
    int code;
    std::string err;  // after "sandbox: SCRIPT: "
  } rows[] = {
      {"quit\n", 3, "line 1: quit: the client has not started"},
      {"restart\n", 3, "line 1: restart: the client has not started"},
      {"start\nstart\n", 3, "line 2: start: the client has started already"},
      {"start\nquit\nsend {\"class\": \"IPM.Note\"}\n", 3,
       "line 3: send {\"class\": \"IPM.Note\"}: the client has quit"},
      {"wait\n", 1, "line 1: it takes 1 word after the step (wait SECONDS)"},
      {"quit now\n", 1, "line 1: it takes nothing after the step (quit)"},
      {"fail getrows \"Inbox/a\\\"b\"\n", 1,
       "line 1: a quoted word ends at the next quote, and a blank or the line's end follows it: no word "
       "holds "
       "a quote"},
      {"fail getrows Public Folders/All Public Folders/Client Contacts\n", 1,
       "line 1: it takes a folder and an error at most; a folder whose path holds blanks is written in "
       "quotes: "
       "\"Public Folders/All Public Folders/Client Contacts\"" +
           usage},
      {"start\nfail getrows \"Client Contacts\" times=2\n", 1,
       "line 2: there is no folder \"Client Contacts\"" + publicFolder},
      {"start\nwait 5\nfail getrows \"Public Folders/Client Contacts\"\n", 1,
       "line 3: there is no folder \"Public Folders/Client Contacts\"" + publicFolder},
      {"start\nfail openfolder Inbox/Nowhere\n", 1, "line 2: there is no folder \"Inbox/Nowhere\""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.script);
    std::ofstream(Path("session.script")) << r.script;
    std::ostringstream o, e;
    EXPECT_EQ(SandboxProgram::Run({"--script", Path("session.script"), "--at", "2024-05-06 09:00:00",
                                   "--write", Path("out.json"), kExample},
                                  o, e),
              r.code);
    EXPECT_EQ(e.str(), "sandbox: " + Path("session.script") + ": " + r.err + "\n");
    if (r.code == 1) {
      EXPECT_EQ(o.str(), "") << "nothing played";
    }
    EXPECT_FALSE(fs::exists(Path("out.json")));
  }
}

// A session can leave the store deeper than a mailbox file may be: a folder
// chain as deep as a file holds, deleted to Deleted Items, or mail
// delivered into its deepest folder. The write-back then says where, and
// leaves the mailbox played as it was, loadable.
TEST_F(SandboxProgramTest, AWriteBackTheReaderWouldRefuseLeavesTheMailboxAsItWas) {
  std::string chain, deepest;
  for (int level = 1; level <= 30; ++level) {
    chain = R"({"name": "a")" + (chain.empty() ? "" : R"(, "folders": [)" + chain + "]") + "}";
    deepest += (level == 1 ? "a" : "/a");
  }
  const std::string box = Path("box.json");
  std::ofstream(box) << R"({"format": 1, "stores": [{"name": "Box", "root": {"folders": [)"
                     << R"({"name": "Inbox", "default": 6}, {"name": "Deleted Items", "default": 3}, )"
                     << chain << "]}}]}";
  const std::string before = Slurp(box);
  const std::string tooDeep = ": it would nest deeper than 64 levels, which no mailbox file may";
  std::string chainBelow;  // from the chain's top folder to its deepest
  for (int level = 1; level < 30; ++level) chainBelow += ".folders[0]";
  struct Row {
    const char* what;
    std::string script;
    std::string err;  // none: written back
  } rows[] = {
      {"the chain as it is", "start\n", ""},
      {"the chain deleted", "start\ndelete folder a\n",
       "stores[0].root.folders[1].folders[0]" + chainBelow + tooDeep},
      {"mail in its deepest folder", "deliver " + deepest + R"( {"class": "IPM.Note"})" + "\n",
       "stores[0].root.folders[2]" + chainBelow + ".items[0]" + tooDeep},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    std::ofstream(Path("session.script")) << r.script;
    std::ostringstream o, e;
    const int code = SandboxProgram::Run({"--script", Path("session.script"), "--write", box, box}, o, e);
    if (r.err.empty()) {
      EXPECT_EQ(code, 0) << e.str();
    } else {
      EXPECT_EQ(code, 1);
      EXPECT_EQ(e.str(), "sandbox: " + box + ": " + r.err + "\n");
      EXPECT_EQ(Slurp(box), before);
    }
    EXPECT_NO_THROW(sandbox::MailboxJson::LoadFile(box));
    std::ofstream(box) << before;
  }
}

TEST_F(SandboxProgramTest, TheLabelControlsAreDrawnForAPersonToSee) {
  ASSERT_EQ(SandboxProgram::Run({"--controls-picture", Path("controls.png")}, out, err), 0) << err.str();
  EXPECT_EQ(out.str(), "The label controls are drawn in " + Path("controls.png") + "\n");
  const auto picture = testsupport::ReadPng(Path("controls.png"));
  EXPECT_EQ(picture->Width(), 392);
  EXPECT_EQ(picture->Height(), 194);
  EXPECT_GT(testsupport::DistinctColours(*picture), 20u);  // text with smoothed edges, an icon
}

TEST_F(SandboxProgramTest, TheRegistryFileIsReadAndSavedBack) {
  std::string file = Path("registry.txt");
  // A registry file that does not exist yet starts an empty registry and is created.
  ASSERT_EQ(SandboxProgram::Run({"--registry", file, kExample}, out, err), 0) << err.str();
  ASSERT_TRUE(fs::exists(file));

  std::string text =
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Probe]\n\"Name\"=\"kept\"\n\n";
  std::ofstream(file) << text;
  reg::Registry::Instance().Reset();
  ASSERT_EQ(SandboxProgram::Run({"--registry", file, kExample}, out, err), 0) << err.str();
  EXPECT_TRUE(reg::Registry::Instance().KeyExists(reg::HKEY_CURRENT_USER, "Software\\Probe"));
  EXPECT_NE(Slurp(file).find("\"Name\"=\"kept\""), std::string::npos);

  std::ofstream(file) << "not a registry export\n";
  std::ostringstream e;
  EXPECT_EQ(SandboxProgram::Run({"--registry", file, kExample}, out, e), 1);
  EXPECT_NE(e.str().find("registry.txt: not a registry file"), std::string::npos) << e.str();
  EXPECT_EQ(Slurp(file), "not a registry export\n");
}

// The built program, run as a person runs it, with its own temporary folder.
struct Ran {
  int code;  // -1: killed by a signal
  std::string out, err;
};

class BuiltSandboxTest : public SandboxProgramTest {
 protected:
  // Env is the environment the program is given beyond the shell's: by
  // default the scratch folder is its temporary folder. Each run has an
  // error-log server of its own: one that another test started writes its
  // text log in that test's folder, under that test's limits ("ulimit -f").
  Ran Play(const std::string& script, std::vector<std::string> args, std::string env = {},
           const std::string& shell = "") {
    std::ofstream(Path("session.script")) << script;
    args.insert(args.begin(), {"--script", Path("session.script"), "--at", "2024-05-06 09:00:00"});
    return Run(args, shell, env);
  }
  // `shell` runs in the program's shell before it, as "ulimit -f 32".
  Ran Run(const std::vector<std::string>& args, const std::string& shell = "", std::string env = {}) {
    if (env.empty()) env = "TMPDIR='" + m_Root + "'";
    if (env.find("XDG_RUNTIME_DIR=") == std::string::npos)
      env += " XDG_RUNTIME_DIR='" + m_Runtime.Root() + "'";
    // Pictures a script takes land in the scratch folder too.
    std::string command = "cd '" + m_Root + "' && " + (shell.empty() ? "" : shell + " && ") + env +
                          " exec '" SANDBOX_PROGRAM "'";
    for (const auto& a : args) command += " '" + a + "'";
    command += " >'" + Path("out.txt") + "' 2>'" + Path("err.txt") + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(Path("out.txt")), Slurp(Path("err.txt"))};
  }
  // Where the test's error-log server listens, apart from the files the
  // tests look at.
  testsupport::ScratchFolder m_Runtime;
  // The message boxes of a session's account, each with the lines under it.
  static std::vector<std::string> Boxes(const std::string& account) {
    const std::string heading = "\nMessage boxes:\n";
    const auto from = account.find(heading);
    if (from == std::string::npos) return {};
    // The section ends at the first empty line.
    std::istringstream section(account.substr(from + heading.size()));
    std::vector<std::string> boxes;
    for (std::string line; std::getline(section, line) && !line.empty();) {
      if (line.starts_with("  ["))
        boxes.push_back(line);
      else if (!boxes.empty())
        boxes.back() += "\n" + line;
    }
    return boxes;
  }
  // The lines of a session's account that begin with `start`.
  static std::vector<std::string> LinesStarting(const std::string& account, const std::string& start) {
    std::istringstream in(account);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      if (line.starts_with(start)) lines.push_back(line);
    return lines;
  }
};

// A write-back that fails half-way (a full disk; here the file size limit,
// whose signal the program that ships must live through) says so, names the
// file, and leaves it as it was, with no staging file beside it; the sandbox
// then reads every file as before.
TEST_F(BuiltSandboxTest, AWriteBackThatFailsSaysTheDiskIsFullAndLeavesTheFilesAsTheyWere) {
  // Larger than the limit below, each as the sandbox writes it.
  fs::copy_file(kExample, Path("box.json"));
  std::ofstream(Path("registry.txt"))
      << "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Probe]\r\n"
      << "\"Long\"=\"" << std::string(64 * 1024, 'r') << "\"\r\n\r\n";
  std::ofstream(Path("box.commandbars"))
      << "Command bar layout 1\n[Explorer]\nbar name=\"PLH\" builtin=0 position=1 visible=1 protection=0\n"
      << "  control type=1 id=1 builtin=0 tag=\"PLH_Note\" caption=\"" << std::string(64 * 1024, 'c')
      << "\" action=\"\" parameter=\"\" priority=0 visible=1 enabled=1\n[Inspector]\n";
  const std::set<std::string> files = {"box.json", "box.commandbars", "registry.txt"};
  std::map<std::string, std::string> before;
  for (const auto& f : files) before[f] = Slurp(Path(f));
  struct Row {
    const char* what;
    std::vector<std::string> args;
    std::string file;
  } rows[] = {
      {"the mailbox", {"--write", Path("box.json"), Path("box.json")}, Path("box.json")},
      {"the registry", {"--registry", Path("registry.txt"), Path("box.json")}, Path("registry.txt")},
      {"the command bars", {Path("box.json")}, Path("box.commandbars")},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const auto ran = Run(r.args, "ulimit -f 32");  // 16 KiB
    EXPECT_EQ(ran.code, 1) << ran.err;
    EXPECT_NE(ran.err.find(r.file + ": the file cannot be written: the disk is full"), std::string::npos)
        << ran.err;
    for (const auto& f : files) EXPECT_TRUE(Slurp(Path(f)) == before[f]) << f;
    std::set<std::string> left = Names();
    left.erase("out.txt");
    left.erase("err.txt");
    EXPECT_EQ(left, files) << "no staging file is left";
    EXPECT_EQ(Run({"--registry", Path("registry.txt"), Path("box.json")}).code, 0);
    for (const auto& f : files) before[f] = Slurp(Path(f));
  }
}

TEST_F(BuiltSandboxTest, PlaysAScriptAndPrintsTheAccountOfTheSession) {
  const auto ran = Play(
      "set HKCU\\SOFTWARE\\Microsoft\\Office\\Outlook\\Addins\\Parleyhold.Connect\\Description \"Tallyweave "
      "3.0\"\n"
      "set HKCU\\SOFTWARE\\Microsoft\\Office\\Outlook\\Addins\\Parleyhold.Connect\\LoadBehavior 3\n"
      "set HKCU\\Software\\Tarvello\\PLH\\Logging\\LogLevel 3\n"
      // The example's clients are tracked; their mail goes to Client Correspondence.
      "set HKCU\\Software\\Tarvello\\PLH\\Foldersets\\Count 1\n"
      "set HKCU\\Software\\Tarvello\\PLH\\Foldersets\\Contact\\EntryID\\1 "
      "\"000000005055424C4943000000000001000000460000000C\"\n"
      "set HKCU\\Software\\Tarvello\\PLH\\Foldersets\\Contact\\StoreID\\1 "
      "\"0000000054564C53544F52455055424C4943000000000001\"\n"
      "set HKCU\\Software\\Tarvello\\PLH\\Foldersets\\Email\\EntryID\\1 "
      "\"000000005055424C4943000000000001000000460000000E\"\n"
      "set HKCU\\Software\\Tarvello\\PLH\\Foldersets\\Email\\StoreID\\1 "
      "\"0000000054564C53544F52455055424C4943000000000001\"\n"
      "start\n"
      "deliver Inbox {\"class\": \"IPM.Note\", \"fields\": {\"Subject\": \"Site visit\", \"SenderName\": "
      "\"Priya\", \"SenderEmailAddress\": \"priya.vantongeren@quorrel.example\", \"SenderAddressType\": "
      "\"SMTP\"}, \"recipients\": [{\"name\": \"Dana\", \"address\": \"dana.whitlow@calderwick.example\", "
      "\"addressType\": \"SMTP\"}]}\n"
      "send {\"class\": \"IPM.Note\", \"fields\": {\"Subject\": \"Re: Site visit\"}}\n"
      "wait 60\n",
      {"--write", Path("out.json"), "--registry", Path("registry.txt"), kExample});
  ASSERT_EQ(ran.code, 0) << ran.err << ran.out;
  for (const char* line :
       {"Session from 2024-05-06 09:00:00 to 2024-05-06 09:01:00",
        "  Parleyhold.Connect (Tallyweave 3.0): connected, then let go\n", "Message boxes: none\n",
        "Keep-alive companion: did not run\n", "  INFO    Initializing the addin\n",
        "  INFO    ParleyholdApp Quit method called, pQuitting = False\n",
        "  \"Site visit\" in Inbox: PLH Logged yes, PLH Shared no, PLH Tag \"\", PLH Last Audited 2024-05-06 "
        "09:00:00\n    filed\n    logged copy in Client Correspondence, linked to Priya Vantongeren\n"})
    EXPECT_NE(ran.out.find(line), std::string::npos) << line << "\nin\n" << ran.out;

  auto written = sandbox::MailboxJson::LoadFile(Path("out.json"));
  auto subjects = [&](std::int32_t number) {
    std::vector<std::string> out;
    for (const auto& m : written->DefaultStore()->DefaultFolder(number)->Messages())
      out.push_back(m->Subject());
    return out;
  };
  EXPECT_EQ(subjects(6).back(), "Site visit");
  EXPECT_EQ(subjects(5).back(), "Re: Site visit");
  // The copy is kept with the mailbox, in the public folders.
  auto correspondence = written->FindFolder("000000005055424C4943000000000001000000460000000E");
  ASSERT_TRUE(correspondence);
  ASSERT_EQ(correspondence->Messages().size(), 1u);
  EXPECT_EQ(correspondence->Messages()[0]->Subject(), "Site visit");
  EXPECT_NE(Slurp(Path("registry.txt")).find("\"LogLevel\"=dword:00000003"), std::string::npos);
}

// The private temporary folder cannot be used: the session's records land
// in a private folder in the user's home, which the account names, and never
// in the root of the file system. With no home of the user's own either,
// the account says that they were kept nowhere, and so does the program.
TEST_F(BuiltSandboxTest, WithoutItsPrivateTemporaryFolderTheErrorLogGoesWhereTheAccountSays) {
  const std::string script =
      "set HKCU\\SOFTWARE\\Microsoft\\Office\\Outlook\\Addins\\Parleyhold.Connect\\LoadBehavior 3\n"
      "set HKCU\\Software\\Tarvello\\PLH\\Logging\\LogLevel 3\n"
      "start\n";
  const std::string own = "plh-" + std::to_string(geteuid());
  const std::string home = Path("home");
  const std::string inHome = home + "/." + own;
  ASSERT_TRUE(fs::create_directory(home));
  fs::permissions(home, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  const bool rootHadOne = fs::exists("/PLHERRORS.MDB");
  struct Row {
    const char* what;
    std::function<bool()> plant;  // false: it cannot be planted here
    std::string env;
    std::string database;  // empty: none
  } rows[] = {
      {"a temporary folder that does not exist", [] { return true; },
       "TMPDIR='" + Path("gone") + "' HOME='" + home + "'", inHome + "/PLHERRORS.MDB"},
      {"a private folder of another user's",
       [&] {
         // Only root can give a folder away.
         return geteuid() == 0 && fs::create_directory(Path(own)) &&
                chown(Path(own).c_str(), testsupport::OrdinaryUser::Uid(),
                      testsupport::OrdinaryUser::Gid()) == 0;
       },
       "TMPDIR='" + m_Root + "' HOME='" + home + "'", inHome + "/PLHERRORS.MDB"},
      {"no home either", [] { return true; }, "TMPDIR='" + Path("gone") + "' HOME='" + Path("nohome") + "'",
       ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    fs::remove_all(inHome);
    if (!r.plant()) {
      std::cout << "skipped (only root can give a folder away): " << r.what << "\n";
      continue;
    }
    fs::copy_file(kExample, Path("mailbox.json"), fs::copy_options::overwrite_existing);
    const auto ran = Play(script, {Path("mailbox.json")}, r.env);
    ASSERT_EQ(ran.code, 0) << ran.err << ran.out;
    if (r.database.empty()) {
      EXPECT_NE(ran.out.find("\nError log: no records of this session (kept nowhere: no folder of the user's "
                             "own can hold the error database)\n"),
                std::string::npos)
          << ran.out;
      EXPECT_NE(ran.err.find("PLH3: the error log has no place"), std::string::npos) << ran.err;
      EXPECT_FALSE(fs::exists(inHome));
    } else {
      for (const std::string& line :
           {"\nError log: (" + r.database + ")\n", std::string("  INFO    Initializing the addin\n")})
        EXPECT_NE(ran.out.find(line), std::string::npos) << line << "\nin\n" << ran.out;
      EXPECT_TRUE(fs::exists(r.database));
      struct stat st {};
      ASSERT_EQ(stat(inHome.c_str(), &st), 0);
      EXPECT_EQ(st.st_uid, geteuid());
      EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    EXPECT_EQ(fs::exists("/PLHERRORS.MDB"), rootHadOne);
    EXPECT_FALSE(fs::exists(Path("gone")));
  }
}

// When the error database takes none of the session's records (its folder
// is missing, the file is not an error database) the account says where
// they went: the text log, and how many blocks it gained; or, when the text
// log cannot take them either, that they were lost, and why.
TEST_F(BuiltSandboxTest, TheAccountSaysWhereTheRecordsWentThatTheErrorDatabaseDidNotTake) {
  const std::string textLog = m_Root + "/plh-" + std::to_string(geteuid()) + "/TVLLogging.log";
  const auto blocks = [&] {
    std::istringstream lines(fs::is_regular_file(textLog) ? Slurp(textLog) : "");
    int count = 0;
    for (std::string line; std::getline(lines, line);) count += line.starts_with("!");
    return count;
  };
  fs::create_directory(Path("damaged"));
  std::ofstream(Path("damaged/PLHERRORS.MDB")) << "not a database at all, however long it goes on";
  struct Row {
    const char* what;
    std::string folder;
    std::function<void()> before;
    std::string said;  // after the heading; "{}": the blocks the text log gained
  } rows[] = {
      {"a log folder that is missing", Path("missing"), [] {},
       "no records of this session (" + Path("missing/PLHERRORS.MDB") + ")\n  the text log " + textLog +
           " gained {} blocks: the records the error database did not take, each with why\n"},
      {"a file that is not an error database", Path("damaged"), [] {},
       Path("damaged/PLHERRORS.MDB") + ": not an error database: file is not a database\n  the text log " +
           textLog + " gained {} blocks"},
      {"no text log either", Path("missing"),
       [&] {
         fs::remove(textLog);
         fs::create_directory(textLog);
       },
       "no records of this session (" + Path("missing/PLHERRORS.MDB") +
           ")\n  lost, whatever the add-in logged: the error database cannot take it (there is no folder " +
           Path("missing") + "), nor can the text log (" + textLog + " is not a plain file)\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    r.before();
    const int before = blocks();
    const auto ran = Play(
        "set HKCU\\SOFTWARE\\Microsoft\\Office\\Outlook\\Addins\\Parleyhold.Connect\\LoadBehavior 3\n"
        "set HKCU\\Software\\Tarvello\\PLH\\Logging\\LogLevel 3\n"
        "set HKCU\\Software\\Tarvello\\PLH\\Logging\\LogPath \"" +
            r.folder + "\"\nstart\nquit\n",
        {kExample});
    ASSERT_EQ(ran.code, 0) << ran.err;
    std::string said = r.said;
    if (const auto at = said.find("{}"); at != std::string::npos) {
      EXPECT_GT(blocks(), before);
      said.replace(at, 2, std::to_string(blocks() - before));
    }
    EXPECT_NE(ran.out.find("\nError log: " + said), std::string::npos) << ran.out;
  }
}

// A folder mounted in a second place is one folder: two names of a file not
// made yet, one through each place, are one file. Only root may mount one,
// here in a mount namespace of the run's own.
TEST_F(BuiltSandboxTest, TwoNamesThroughAFolderMountedTwiceAreOneFile) {
  fs::create_directory(Path("real"));
  fs::create_directory(Path("mounted"));
  const std::string command =
      "cd '" + m_Root +
      "' && unshare --mount --propagation private sh -c \"mount --bind real mounted && "
      "TMPDIR='" +
      m_Root + "' exec '" SANDBOX_PROGRAM "' --registry mounted/r.reg --write real/r.reg '" + kExample +
      "'\" >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  const std::string said = Slurp(Path("err.txt"));
  if (said.starts_with("unshare:") || said.starts_with("mount:")) {
    std::cout << "skipped (only root can mount a folder): " << said;
    return;
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(
      said,
      "sandbox: the --registry file mounted/r.reg and the --write file real/r.reg are one file: one would be "
      "written over the other\n");
  EXPECT_TRUE(fs::is_empty(Path("real")));
}

// Two sessions under one temporary folder at once share the error-log
// server, its database and the text log: each account lists the records of
// its own session, as it would alone, and none of the other's.
TEST_F(BuiltSandboxTest, TwoSessionsAtOnceEachListOnlyTheirOwnRecords) {
  const std::string script =
      "set HKCU\\SOFTWARE\\Microsoft\\Office\\Outlook\\Addins\\Parleyhold.Connect\\LoadBehavior 3\n"
      "set HKCU\\Software\\Tarvello\\PLH\\Logging\\LogLevel 3\nstart\nwait 600\nquit\n";
  const auto records = [](const std::string& account) {
    std::vector<std::string> lines;
    std::istringstream in(account.substr(std::min(account.find("\nError log:"), account.size())));
    for (std::string line; std::getline(in, line);)
      if (line.starts_with("  INFO ") || line.starts_with("  WARNING ") || line.starts_with("  ERROR "))
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  for (const char* mailbox : {"alone.json", "a.json", "b.json"}) fs::copy_file(kExample, Path(mailbox));
  const auto alone = Play(script, {Path("alone.json")});
  ASSERT_EQ(alone.code, 0) << alone.err;
  ASSERT_FALSE(records(alone.out).empty()) << alone.out;

  const std::string env = "TMPDIR='" + m_Root + "' XDG_RUNTIME_DIR='" + m_Runtime.Root() +
                          "' '" SANDBOX_PROGRAM "' --script '" + Path("session.script") +
                          "' --at '2024-05-06 09:00:00' ";
  const std::string both =
      "cd '" + m_Root + "' && (" + env + "a.json >a.out 2>&1 & " + env + "b.json >b.out 2>&1 & wait)";
  ASSERT_EQ(std::system(both.c_str()), 0);
  for (const char* out : {"a.out", "b.out"}) {
    SCOPED_TRACE(out);
    EXPECT_EQ(records(Slurp(Path(out))), records(alone.out));
  }
}

// The database engine reads a "\" between folders as "/": the account
// reads the session's records where the error-log server stored them.
TEST_F(BuiltSandboxTest, TheAccountReadsTheErrorDatabaseWhereABackslashedLogFolderPutsIt) {
  fs::create_directories(Path("logs/here"));
  const auto ran = Play(
      "set HKCU\\SOFTWARE\\Microsoft\\Office\\Outlook\\Addins\\Parleyhold.Connect\\LoadBehavior 3\n"
      "set HKCU\\Software\\Tarvello\\PLH\\Logging\\LogLevel 3\n"
      "set HKCU\\Software\\Tarvello\\PLH\\Logging\\LogPath \"" +
          m_Root + "\\logs\\here\"\nstart\nquit\n",
      {kExample});
  ASSERT_EQ(ran.code, 0) << ran.err;
  EXPECT_NE(ran.out.find("\nError log: (" + Path("logs/here/PLHERRORS.MDB") + ")\n  INFO    "),
            std::string::npos)
      << ran.out;
  EXPECT_EQ(ran.out.find("the text log"), std::string::npos) << ran.out;
}

// The temporary folder fills up as the session logs: the error database
// takes nothing, the text log what room is left, and the account says that
// the records after those were lost, and why.
TEST_F(BuiltSandboxTest, OnAFullTemporaryFolderTheAccountSaysThatRecordsWereLost) {
  const std::string textLog = m_Root + "/plh-" + std::to_string(geteuid()) + "/TVLLogging.log";
  // The session's own error-log server runs under the same limit.
  const auto ran = Play(
      "set HKCU\\SOFTWARE\\Microsoft\\Office\\Outlook\\Addins\\Parleyhold.Connect\\LoadBehavior 3\n"
      "set HKCU\\Software\\Tarvello\\PLH\\Logging\\LogLevel 3\nstart\nquit\n",
      {kExample}, "", "ulimit -f 8");  // 4 KiB: the file size limit stands for the disk's room
  ASSERT_EQ(ran.code, 0) << ran.err;
  EXPECT_NE(ran.out.find("  the text log " + textLog + " gained "), std::string::npos) << ran.out;
  EXPECT_NE(ran.out.find(": the records the error database did not take, each with why\n"
                         "  and some records were lost: the text log could take no more, its last block cut "
                         "short\n"),
            std::string::npos)
      << ran.out;
}

// A picture is written as the sandbox's other files are, whole or not at
// all: what is not a plain file (a pipe, a device, a link) is refused
// before the session plays, and a link leading nowhere is where it leads,
// the --write file here. The error-log server's files are refused as the
// step comes. Each refusal names its line, and every file stays as it was.
TEST_F(BuiltSandboxTest, APictureIsRefusedWhereItsWriteWouldGoWrong) {
  ASSERT_EQ(mkfifo(Path("pipe.png").c_str(), 0600), 0);
  std::ofstream(Path("target.png")) << "kept";
  fs::create_symlink(Path("target.png"), Path("link.png"));
  fs::create_symlink(Path("out.json"), Path("dangling.png"));
  const std::string ownName = "plh-" + std::to_string(geteuid()), own = m_Root + "/" + ownName;
  // As the add-in makes it; a picture into a folder that is missing is refused before the play.
  fs::create_directory(own);
  fs::permissions(own, fs::perms::owner_all);
  fs::create_directory(Path("logs"));
  const std::string notAFile = ": the file cannot be written: it is not a plain file";
  const std::string load =
      "set HKCU\\SOFTWARE\\Microsoft\\Office\\Outlook\\Addins\\Parleyhold.Connect\\LoadBehavior 3\n"
      "set HKCU\\Software\\Tarvello\\PLH\\Logging\\LogLevel 3\nstart\noptions\n";
  struct Row {
    std::string picture;
    std::string before;  // the steps before it
    int code;
    std::string err;  // after "sandbox: SCRIPT: "
  } rows[] = {
      {Path("pipe.png"), "start\n", 1, "line 2: " + Path("pipe.png") + notAFile},
      {"/dev/null", "start\n", 1, "line 2: /dev/null" + notAFile},
      {Path("link.png"), "start\n", 1, "line 2: " + Path("link.png") + notAFile},
      {Path("dangling.png"), "start\n", 2,
       "line 2: the picture " + Path("dangling.png") + " would be written over the --write file " +
           Path("out.json")},
      // Named from the folder the session is played in.
      {ownName + "/PLHERRORS.MDB", load, 3,
       "line 5: picture " + ownName + "/PLHERRORS.MDB: " + ownName +
           "/PLHERRORS.MDB would be written over the error database " + own + "/PLHERRORS.MDB"},
      {ownName + "/./TVLLogging.log", load, 3,
       "line 5: picture " + ownName + "/./TVLLogging.log: " + ownName +
           "/./TVLLogging.log would be written over the text log " + own + "/TVLLogging.log"},
      // The server removes the journal beside its database once a record is in.
      {ownName + "/PLHERRORS.MDB-journal", load, 3,
       "line 5: picture " + ownName + "/PLHERRORS.MDB-journal: " + ownName +
           "/PLHERRORS.MDB-journal would be written over the error database " + own +
           "/PLHERRORS.MDB-journal"},
      // The default folder's database keeps every session's records, wherever this one logs.
      {ownName + "/PLHERRORS.MDB",
       "set HKCU\\Software\\Tarvello\\PLH\\Logging\\LogPath \"" + Path("logs") + "\"\n" + load, 3,
       "line 6: picture " + ownName + "/PLHERRORS.MDB: " + ownName +
           "/PLHERRORS.MDB would be written over the error database " + own + "/PLHERRORS.MDB"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.picture);
    const auto ran = Play(r.before + "picture " + r.picture + "\n", {"--write", Path("out.json"), kExample});
    EXPECT_EQ(ran.code, r.code) << ran.err;
    EXPECT_EQ(ran.err, "sandbox: " + Path("session.script") + ": " + r.err + "\n");
    EXPECT_TRUE(fs::is_fifo(Path("pipe.png")));
    EXPECT_TRUE(fs::is_symlink(Path("link.png")));
    EXPECT_EQ(Slurp(Path("target.png")), "kept");
    EXPECT_FALSE(fs::exists(Path("out.json")));
    // The server may not have made its database yet; a picture would have.
    if (fs::exists(own + "/PLHERRORS.MDB")) {
      EXPECT_TRUE(Slurp(own + "/PLHERRORS.MDB").starts_with("SQLite format 3"));
    }
    EXPECT_TRUE(Slurp(own + "/TVLLogging.log").find("PNG") == std::string::npos);
    if (r.code == 3) {
      EXPECT_NE(ran.out.find("\nError log:"), std::string::npos) << "the account is printed";
    }
  }
}

// The label controls' picture is written as the sandbox's other files are:
// not through a link nor into what is no plain file, and whole or not at
// all, the picture drawn before staying as it was when the disk has no room.
TEST_F(BuiltSandboxTest, TheLabelControlsPictureIsWrittenWholeOrNotAtAll) {
  std::ofstream(Path("target.png")) << "kept";
  fs::create_symlink(Path("target.png"), Path("link.png"));
  std::ofstream(Path("page.png")) << "the picture drawn before";
  struct Row {
    std::string picture;
    std::string shell;
    std::string err;  // after "sandbox: PICTURE: the file cannot be written: "
  } rows[] = {
      {Path("link.png"), "", "it is not a plain file"},
      {"/dev/null", "", "it is not a plain file"},
      {Path("page.png"), "ulimit -f 8", "the disk is full"},  // 4 KiB, less than the picture
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.picture);
    const auto ran = Run({"--controls-picture", r.picture}, r.shell);
    EXPECT_EQ(ran.code, 1) << ran.err;
    EXPECT_EQ(ran.err, "sandbox: " + r.picture + ": the file cannot be written: " + r.err + "\n");
    EXPECT_EQ(ran.out, "");
    EXPECT_TRUE(fs::is_symlink(Path("link.png")));
    EXPECT_TRUE(Slurp(Path("target.png")) == "kept") << "the link's target";
    EXPECT_TRUE(Slurp(Path("page.png")) == "the picture drawn before");
    for (const auto& name : Names()) EXPECT_FALSE(name.starts_with(".page.png")) << name;
  }
}

// A picture is written whole or not at all: one the disk has no room for
// fails its step, and the picture taken before stays as it was, with no
// staging file beside it.
TEST_F(BuiltSandboxTest, APictureThatCannotBeWrittenWholeLeavesTheOldOne) {
  std::ofstream(Path("page.png")) << "the picture taken before";
  const auto ran = Play(
      "set HKCU\\SOFTWARE\\Microsoft\\Office\\Outlook\\Addins\\Parleyhold.Connect\\LoadBehavior 3\n"
      "start\noptions\npicture page.png\n",
      {kExample}, {}, "ulimit -f 8");  // 4 KiB, less than the page's picture
  EXPECT_EQ(ran.code, 3) << ran.err;
  EXPECT_NE(
      ran.err.find("line 4: picture page.png: page.png: the file cannot be written: the disk is full\n"),
      std::string::npos)
      << ran.err;
  EXPECT_EQ(Slurp(Path("page.png")), "the picture taken before");
  for (const auto& name : Names()) EXPECT_FALSE(name.starts_with(".page.png")) << name;
}

// The demo: the suppliers, added as a folderset through the Options
// dialog, have the next mail of theirs filed with them; a call logged from
// the add-in's bar and a letter written from it end up in the clients'
// journal of the written-back mailbox, linked to their contacts; the call's
// note, corrected an hour later, leaves its audit line on the call's copy;
// the bar is kept beside the mailbox played; every dialog has its picture,
// the suppressible message box about the former clients' folder among them.
TEST_F(BuiltSandboxTest, TheExampleSessionFilesByTheNewFoldersetAndFromTheAddinsBar) {
  fs::copy_file(kExample, Path("office.json"));
  const auto ran = Play(Slurp(std::string(PLH_EXAMPLES_DIR) + "/office.script"),
                        {"--write", Path("office-after.json"), Path("office.json")});
  ASSERT_EQ(ran.code, 0) << ran.err << ran.out;
  EXPECT_EQ(Slurp(Path("office.json")), Slurp(kExample)) << "the mailbox played stays as it was";
  for (const char* filed :
       {"  \"Timber delivery moved to Monday\" in Inbox: PLH Logged yes, PLH Shared no, PLH Tag \"\", "
        "PLH Last Audited 2024-05-06 09:00:35\n    filed\n    logged copy in Supplier Correspondence, linked "
        "to "
        "Halvard "
        "Quist\n",
        "  \"Priya rang about Thursday\" in Journal: PLH Logged yes, PLH Shared no, PLH Tag \"\", "
        "PLH Last Audited 2024-05-06 10:11:35\n    filed\n    logged copy in Client Journal, linked to Priya "
        "Vantongeren\n      its body: The visit starts at ten; she will bring the revised drawings.\n"
        "        \n        Changed by Dana Whitlow on 2024-05-06\n"})
    EXPECT_NE(ran.out.find(filed), std::string::npos) << filed << "\nin\n" << ran.out;
  // One box, about the former clients' folder; Dana asks not to be told again.
  const auto boxes = Boxes(ran.out);
  ASSERT_EQ(boxes.size(), 1u) << ran.out;
  EXPECT_TRUE(boxes[0].starts_with("  [Tallyweave] PLH cannot connect to one or more contact folders."))
      << boxes[0];
  EXPECT_TRUE(
      boxes[0].ends_with("\n    \"Do not show this message again\" ticked\n"
                         "    closed by the steps that faced it"))
      << boxes[0];
  for (const char* line : {"  Parleyhold.Connect (Tallyweave 3.0): connected, then let go\n",
                           "\nKeep-alive companion: did not run\n"})
    EXPECT_NE(ran.out.find(line), std::string::npos) << line << "\nin\n" << ran.out;
  // The session's records, in the error database in the private temporary
  // folder; the only errors are the former clients' folder failing to open,
  // at the start, at OK on the page and when the buttons go on.
  EXPECT_NE(
      ran.out.find("\nError log: (" + Path("plh-" + std::to_string(geteuid()) + "/PLHERRORS.MDB") + ")\n"),
      std::string::npos)
      << ran.out;
  EXPECT_EQ(LinesStarting(ran.out, "  ERROR"),
            std::vector<std::string>(3,
                                     "  ERROR   The operation failed.  An object could not be found. (error "
                                     "-2147221233 in TrackedContactFolder.Initialize)"));
  for (const char* part :
       {"\nLetters filed from the command bar:\n  \"Letter to Lindqvist-Hale, Oskar on 2024-05-06\" in "
        "Client "
        "Journal, linked to Oskar Lindqvist-Hale\n",
        "\nAddress caches of the tracked folders:\n  as the client quit at 2024-05-06 10:11:35:\n    Client "
        "Contacts: 8 addresses\n    Partner Contacts: 1 address\n    Contractor Contacts: 1 address\n    "
        "Supplier "
        "Contacts: 1 address\n"})
    EXPECT_NE(ran.out.find(part), std::string::npos) << part << "\nin\n" << ran.out;
  for (const char* picture :
       {"optional-message", "options-page", "about-box", "tracking-options", "monitored-folders", "advanced",
        "cache", "background", "shared-folders", "folderset-editor", "options-page-suppliers",
        "options-page-fr", "folderset-editor-fr"}) {
    SCOPED_TRACE(picture);
    const auto read = testsupport::ReadPng(Path(std::string(picture) + ".png"));
    ASSERT_TRUE(read);
    EXPECT_GT(testsupport::DistinctColours(*read), 20u);
  }

  auto written = sandbox::MailboxJson::LoadFile(Path("office-after.json"));
  auto clientJournal = written->FindFolder("000000005055424C4943000000000001000000460000000A");
  ASSERT_TRUE(clientJournal);
  std::vector<std::string> entries;
  for (const auto& m : clientJournal->Messages())
    entries.push_back(m->Subject() + " / " + (m->Links().empty() ? "no link" : m->Links()[0].Name));
  // The letter is filed as it is finished; the call once the add-in's job has run.
  EXPECT_EQ(entries,
            (std::vector<std::string>{"Letter to Lindqvist-Hale, Oskar on 2024-05-06 / Oskar Lindqvist-Hale",
                                      "Priya rang about Thursday / Priya Vantongeren"}));
  EXPECT_EQ(clientJournal->Messages().back()->Body(),
            "The visit starts at ten; she will bring the revised drawings.\r\n\r\nChanged by Dana Whitlow on "
            "2024-05-06");
  EXPECT_NE(Slurp(Path("office.commandbars")).find("bar name=\"PLH\""), std::string::npos);
  EXPECT_FALSE(fs::exists(std::string(PLH_EXAMPLES_DIR) + "/office.commandbars"));

  // The two mails that arrived were received, and so are their copies: none is a draft.
  std::vector<std::string> received;
  std::function<void(const mapi::Folder&)> walk = [&](const mapi::Folder& folder) {
    for (const auto& m : folder.Messages())
      if (m->Subject() == "Timber delivery moved to Monday" || m->Subject() == "Site visit on Thursday")
        received.push_back(
            folder.Name() + ": " + m->Subject() +
            ((m->Prop(mapi::PR_MESSAGE_FLAGS).AsLong() & mapi::MSGFLAG_UNSENT) ? ", unsent" : ""));
    for (const auto& sub : folder.Folders()) walk(*sub);
  };
  for (const auto& store : written->Stores()) walk(*store->RootFolder());
  std::sort(received.begin(), received.end());
  EXPECT_EQ(received, (std::vector<std::string>{"Client Correspondence: Site visit on Thursday",
                                                "Inbox: Site visit on Thursday",
                                                "Inbox: Timber delivery moved to Monday",
                                                "Supplier Correspondence: Timber delivery moved to Monday"}));
}

// The README's other example: without address caches, the clients' contact
// folder is deleted while the add-in runs. The add-in says it lost the folder
// and that the partner's next mail was not logged wholly, and files that mail
// with the partners all the same; her mail after it is filed without a word.
TEST_F(BuiltSandboxTest, TheLostFolderExampleSaysItLostTheFolderAndStillFilesThePartnersMail) {
  fs::copy_file(kExample, Path("lost-folder.json"));
  const auto ran =
      Play(Slurp(std::string(PLH_EXAMPLES_DIR) + "/lost-folder.script"), {Path("lost-folder.json")});
  ASSERT_EQ(ran.code, 0) << ran.err << ran.out;
  EXPECT_NE(ran.out.find("\nDeleted for good by the user:\n  folder Public Folders/All Public Folders/Client "
                         "Contacts, with all it held"),
            std::string::npos)
      << ran.out;
  const auto boxes = Boxes(ran.out);
  ASSERT_EQ(boxes.size(), 2u) << ran.out;
  EXPECT_TRUE(boxes[0].starts_with("  [Tallyweave] PLH has lost its connection to the folder shown below."))
      << boxes[0];
  EXPECT_NE(boxes[0].find("\n    Client Contacts\n"), std::string::npos) << boxes[0];
  EXPECT_TRUE(boxes[1].starts_with(
      "  [Tallyweave] PLH encountered an error while trying to log or route the message shown below."))
      << boxes[1];
  EXPECT_NE(boxes[1].find("\n    Survey of the Eastfield plot ["), std::string::npos) << boxes[1];
  for (const char* subject : {"Survey of the Eastfield plot", "Survey report"}) {
    const std::string filed =
        std::string("  \"") + subject +
        "\" in Inbox: PLH Logged yes, PLH Shared no, PLH Tag \"\", PLH Last Audited "
        "2024-05-06 09:00:00\n    filed\n    logged copy in Partner Journal, linked to Ines Marwood\n";
    EXPECT_NE(ran.out.find(filed), std::string::npos) << filed << "\nin\n" << ran.out;
  }
}

// The README's third example: with address caches, the clients' contact
// folder does not answer one read while its cache fills. The account shows
// the fault fired; the client's mail is filed all the same, and no box says
// that anything was lost.
TEST_F(BuiltSandboxTest, ThePassingFailureExampleFilesTheClientsMailWithoutABox) {
  fs::copy_file(kExample, Path("passing-failure.json"));
  const auto ran =
      Play(Slurp(std::string(PLH_EXAMPLES_DIR) + "/passing-failure.script"), {Path("passing-failure.json")});
  ASSERT_EQ(ran.code, 0) << ran.err << ran.out;
  EXPECT_NE(ran.out.find("\nMessage boxes: none\n"), std::string::npos) << ran.out;
  EXPECT_NE(ran.out.find(
                "\nStore faults that fired (fail steps):\n  line 18: getrows on \"Public Folders/All Public "
                "Folders/Client Contacts\", network (0x80040115), 1 time: failed 1\n"),
            std::string::npos)
      << ran.out;
  const std::string filed =
      "  \"Delivery of the roof tiles\" in Inbox: PLH Logged yes, PLH Shared no, PLH Tag \"\", "
      "PLH Last Audited 2024-05-06 09:00:00\n    filed\n    logged copy in Client Correspondence, linked to "
      "Priya "
      "Vantongeren\n";
  EXPECT_NE(ran.out.find(filed), std::string::npos) << filed << "\nin\n" << ran.out;
}

// The shared settings file that the policy names is a pipe nobody writes
// to: the add-in cannot read it and goes on with what the registry holds,
// rather than the client waiting at its start for ever.
TEST_F(BuiltSandboxTest, APipeWhereTheSharedSettingsFileBelongsDoesNotStopTheClient) {
  ASSERT_EQ(mkfifo(Path("shared.settings").c_str(), 0600), 0);
  const auto ran = Play(
      "set HKCU\\SOFTWARE\\Microsoft\\Office\\Outlook\\Addins\\Parleyhold.Connect\\LoadBehavior 3\n"
      "set HKCU\\Software\\Policies\\Tarvello\\PLH\\EnterpriseSettingsPath \"" +
          Path("shared.settings") +
          "\"\n"
          "start\nidle\nquit\n",
      {kExample});
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_NE(ran.out.find("  Parleyhold.Connect: connected, then let go\n"), std::string::npos) << ran.out;
  EXPECT_TRUE(fs::is_fifo(Path("shared.settings")));
}

TEST_F(BuiltSandboxTest, AMalformedScriptIsRefusedWithItsLineBeforeAnythingRuns) {
  fs::copy_file(kExample, Path("mailbox.json"));
  const std::string before = Slurp(Path("mailbox.json"));
  const auto ran =
      Play("start\nwait 5\ndeliver Inbox {\"class\": \"IPM.Note\",\nquit\n",
           {"--write", Path("mailbox.json"), "--registry", Path("registry.txt"), Path("mailbox.json")});
  EXPECT_EQ(ran.code, 1);
  EXPECT_NE(ran.err.find("session.script: line 3: item: not valid JSON"), std::string::npos) << ran.err;
  EXPECT_EQ(ran.out, "");
  EXPECT_EQ(Slurp(Path("mailbox.json")), before);
  EXPECT_FALSE(fs::exists(Path("registry.txt")));
}

// Each kind of line the sandbox once took wrongly or crashed on is read
// rightly: what is malformed is refused with its line before anything runs,
// and the mailbox file stays as it was.
TEST_F(BuiltSandboxTest, EachKindOfMalformedScriptIsRefusedAndLeavesTheMailboxAlone) {
  fs::copy_file(kExample, Path("mailbox.json"));
  const std::string before = Slurp(Path("mailbox.json"));
  const std::string pastTheLastTime =
      "it takes the clock past 9999-12-31 23:59:59, the last time a mailbox file can hold";
  struct Row {
    std::string script;
    std::string err;
  } rows[] = {
      {"start\n \t \n\t# a tab before the comment\nstrat\n", "line 4: \"strat\" is not a step"},
      {"start\nwait 1e308\n", "line 2: " + pastTheLastTime},
      {"start\nwait 9e12\n", "line 2: " + pastTheLastTime},
      {"start\nwait 100000000000\nwait 200000000000\n", "line 3: " + pastTheLastTime},
      {"start\ndelete item Inbox\n",
       "line 2: it takes 3 words after the step (delete item FOLDER SUBJECT | contact FOLDER NAME | folder "
       "FOLDER [for good])"},
      {"start\ndelete contact Contacts \"Ann Baker\" for\n", "line 2: it takes 3 words after the step"},
      {"start\ndelete folder\n", "line 2: it takes 2 words after the step"},
      {"start\ndelete drafts\n", "line 2: \"drafts\" is not item, contact or folder"},
      {"start\nmove Inbox Offer\n",
       "line 2: it takes 3 words after the step (move FOLDER SUBJECT TO-FOLDER)"},
      {"start\nrestart window=maybe\n", "line 2: window is yes or no (restart [mode=N] [window=yes|no]"},
      {"start\noptions\nselect gd\n", "line 3: it takes a folder and one item at least"},
      {"start\nsend {\"class\": \"IPM.Note\", \"props\": [" + std::string(200000, '[') +
           std::string(200000, ']') + "]}\n",
       "line 2: item: it nests deeper than 64 levels"},
      {"start\nchange Inbox Hello {\"Subject\": \"a\", \"Subject\": \"b\"}\n",
       "line 2: fields: the key \"Subject\" appears twice in one object"},
      {"set HKCU\\Software\\Probe\\Level -2147483649\nstart\n", "line 1: VALUE -2147483649 does not fit"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.script);
    const auto ran = Play(r.script, {"--write", Path("mailbox.json"), "--registry", Path("registry.txt"),
                                     Path("mailbox.json")});
    EXPECT_EQ(ran.code, 1);
    EXPECT_NE(ran.err.find("session.script: " + r.err), std::string::npos) << ran.err;
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(Slurp(Path("mailbox.json")), before);
    EXPECT_FALSE(fs::exists(Path("registry.txt")));
  }
}

// The add-in retries a folder that does not answer on timers that an idle
// follows past the last time a mailbox file can hold: the idle stops the
// clock there and fails, and what played is written back all the same.
TEST_F(BuiltSandboxTest, AnIdlePastTheLastDateStopsThereAndWhatPlayedIsWritten) {
  std::ofstream(Path("session.script"))
      << "set HKCU\\SOFTWARE\\Microsoft\\Office\\Outlook\\Addins\\Parleyhold.Connect\\LoadBehavior 3\n"
         "fail openfolder Inbox times=100\n"
         "start\n"
         "idle\n"
         "deliver Inbox {\"class\": \"IPM.Note\", \"fields\": {\"Subject\": \"Never played\"}}\n";
  const auto ran = Run({"--script", Path("session.script"), "--at", "9999-12-31 23:59:00", "--write",
                        Path("out.json"), "--registry", Path("registry.txt"), kExample});
  EXPECT_EQ(ran.code, 3) << ran.err;
  EXPECT_EQ(ran.err,
            "sandbox: " + Path("session.script") +
                ": line 4: idle: the clock stopped at 9999-12-31 23:59:59, the last time a mailbox file "
                "can hold\n");
  for (const std::string& part : {std::string("Session from 9999-12-31 23:59:00 to 9999-12-31 23:59:59 "),
                                  "\nWritten back to " + Path("out.json") + "\n"})
    EXPECT_NE(ran.out.find(part), std::string::npos) << part << "\nin\n" << ran.out;
  EXPECT_EQ(ran.out.find("Never played"), std::string::npos) << ran.out;
  EXPECT_EQ(DescribeSession(*sandbox::MailboxJson::LoadFile(Path("out.json"))),
            DescribeSession(*sandbox::MailboxJson::LoadFile(kExample)));
  EXPECT_NE(Slurp(Path("registry.txt")).find("\"LoadBehavior\"=dword:00000003"), std::string::npos);
}

TEST_F(BuiltSandboxTest, AStepThatFailsEndsTheSessionAndWritesNothingBack) {
  const auto ran = Play("start\nopen Inbox \"No such mail\"\nwait 60\n",
                        {"--write", Path("out.json"), "--registry", Path("registry.txt"), kExample});
  EXPECT_EQ(ran.code, 3);
  EXPECT_NE(ran.err.find("line 2: open Inbox \"No such mail\": there is no item \"No such mail\" in Inbox"),
            std::string::npos)
      << ran.err;
  // The client was closed and the account printed, at the time the step failed.
  EXPECT_NE(ran.out.find("to 2024-05-06 09:00:00 (the sandbox's clock)"), std::string::npos) << ran.out;
  EXPECT_FALSE(fs::exists(Path("out.json")));
  EXPECT_FALSE(fs::exists(Path("registry.txt")));
}

// A step that fails with an error the add-in raised ends the session as
// any failed step does: the program names the line, prints the whole
// account and ends with 3, the add-in's error let go before its library is.
TEST_F(BuiltSandboxTest, AStepThatFailsInsideTheAddinEndsTheSessionWithItsAccount) {
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  fs::create_directory(Path("folder"));
  std::ofstream(Path("plain.txt")) << "no settings here\n";
  const std::string shared = "set HKCU\\Software\\Policies\\Tarvello\\PLH\\EnterpriseSettingsPath \"";
  const std::string cannotSave = "error 75: The settings could not all be saved in ";
  struct Row {
    const char* what;
    std::string before, after;  // the steps before the client starts, and before the settings are applied
    std::string err;
  } rows[] = {
      {"a shared settings file in a missing folder", shared + Path("missing/shared.settings") + "\"\n", "",
       "error 76: The settings could not all be saved in " + Path("missing/shared.settings") + "."},
      {"a folder as the shared settings file", shared + Path("folder") + "\"\n", "",
       cannotSave + Path("folder") + "."},
      {"a shared settings file without the marker", shared + Path("plain.txt") + "\"\n", "",
       cannotSave + Path("plain.txt") + "."},
      {"a pipe as the shared settings file", shared + Path("pipe") + "\"\n", "",
       cannotSave + Path("pipe") + "."},
      {"a log folder that is missing", "set HKCU\\Software\\Tarvello\\PLH\\Logging\\LogLevel 3\n",
       "set HKCU\\Software\\Tarvello\\PLH\\Logging\\LogPath \"" + Path("missing") + "\"\n",
       "error 76: The error database was not moved: the folder " + Path("missing") +
           " does not exist. The errors logged so far stay in " +
           Path("plh-" + std::to_string(geteuid()) + "/PLHERRORS.MDB") + "."},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const auto ran =
        Play("set HKCU\\SOFTWARE\\Microsoft\\Office\\Outlook\\Addins\\Parleyhold.Connect\\LoadBehavior 3\n" +
                 r.before + "start\n" + r.after + "apply settings\nquit\n",
             {kExample});
    EXPECT_EQ(ran.code, 3) << ran.err;
    EXPECT_NE(ran.err.find(": apply settings: " + r.err + "\n"), std::string::npos) << ran.err;
    EXPECT_NE(ran.out.find("\nAddress caches of the tracked folders:\n"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("\nError log:"), std::string::npos) << ran.out;
  }
}

TEST_F(SandboxProgramTest, TheCommandBarsBesideTheMailboxAreReadAndSavedBack) {
  testsupport::ScopedReset layoutGuard{[] { office::SavedLayout::Instance().Reset(); }};
  fs::copy_file(kExample, Path("box.json"));
  ASSERT_EQ(SandboxProgram::Run({Path("box.json")}, out, err), 0) << err.str();
  EXPECT_FALSE(fs::exists(Path("box.commandbars")));  // nothing to keep

  const std::string layout =
      "Command bar layout 1\n[Explorer]\nbar name=\"PLH\" builtin=0 position=1 visible=1 protection=0\n"
      "  control type=1 id=1 builtin=0 tag=\"PLH_Note\" caption=\"Note\" action=\"\" parameter=\"\" "
      "priority=0 visible=1 enabled=1\n[Inspector]\n";
  std::ofstream(Path("box.commandbars")) << layout;
  ASSERT_EQ(SandboxProgram::Run({Path("box.json")}, out, err), 0) << err.str();
  EXPECT_EQ(Slurp(Path("box.commandbars")), layout);

  std::ofstream(Path("box.commandbars")) << "not a layout";
  std::ostringstream e;
  EXPECT_EQ(SandboxProgram::Run({Path("box.json")}, out, e), 1);
  EXPECT_NE(e.str().find("box.commandbars: not a command-bar layout file"), std::string::npos) << e.str();
}

}  // namespace
