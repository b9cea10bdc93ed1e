#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/office/SavedLayout.h"
#include "host/registry/Registry.h"
#include "sandbox/MailboxJson.h"
#include "sandbox/SandboxProgram.h"
#include "tests/StoreWalk.h"
#include "testsupport/HostState.h"
#include "testsupport/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
namespace SandboxProgram = sandbox::SandboxProgram;

const std::string kExample = std::string(PLH_EXAMPLES_DIR) + "/office.json";

class SandboxProgramTest : public testsupport::ScratchFolderTest {
 protected:
  testsupport::ScopedRegistry m_Registry;
  std::ostringstream out, err;

  static std::string Slurp(const std::string& path) {
    std::stringstream s;
    s << std::ifstream(path).rdbuf();
    return s.str();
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
      {{"--write", Path("nowhere/out.json"), kExample}, 1, "out.json: the file cannot be created"},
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
