/*
 * Tests the About dialog: how it finds and starts the system information program, how it reads
 * registry values, and how the options page's About button shows it. SysInfoTest keeps a scoped
 * registry, message box and shell, plus a recording logger, for the length of each test. Each
 * launch case resets that state, writes the registry values, makes machine keys read-only, calls
 * StartSysInfo, and then checks the log, the shell requests and the boxes. The button test queues
 * a handler with the modal driver before the click, so the checks run while frmAbout is shown.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "addin/core/ParleyholdClasses.h"
#include "host/forms/ModalDriver.h"
#include "host/registry/Registry.h"
#include "host/win/MessageBox.h"
#include "host/win/Shell.h"
#include "options/frmAbout.h"
#include "options/tests/PageFixture.h"
#include "support/modRegistry.h"
#include "support/modUtils.h"
#include "testsupport/HostState.h"
#include "testsupport/RecordingLogger.h"
#include "testsupport/ScratchFolder.h"

namespace options {
namespace {

// Its PATH value is used only when it names an existing file exactly; a value with arguments after
// the program counts as naming no file.
constexpr char kPathKey[] = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
// Its MSINFO value names a folder, which is searched for MSINFO32.EXE when PATH is missing or
// names no file.
constexpr char kLocationKey[] = "SOFTWARE\\Microsoft\\Shared Tools Location";
// The one prompt expected whenever nothing can be started, including after a failed start.
constexpr char kUnavailable[] = "System Information Is Unavailable At This Time";

class SysInfoTest : public testsupport::ScratchFolderTest {
 protected:
  // ASSERT_EQ in a void helper only returns from the helper, so a failed write is reported but the
  // calling case goes on.
  static void Set(const char* key, const char* name, const std::string& value) {
    std::int32_t err = 0;
    modRegistry::SetString(modRegistry::HKEY_LOCAL_MACHINE, key, name, value, err);
    ASSERT_EQ(err, 0);
  }
  testsupport::ScopedRegistry registry;
  testsupport::ScopedMessageBoxes boxesGuard;
  win::MessageBoxes& boxes = win::MessageBoxes::Instance();
  testsupport::ScopedShell shell;
  testsupport::RecordingLogger log;
};

TEST_F(SysInfoTest, StartsTheProgramTheRegistryNamesByItsPathOnlyWhenItIsThere) {
  // The scratch file made here counts as the program for cases whose PATH names it.
  const std::string program = Make("msinfo");
  const std::string folder = m_Root + "/tools";
  struct Case {
    const char* name;
    std::optional<std::string> path;      // the PATH value
    std::optional<std::string> location;  // the MSINFO value
    bool programInLocation;
    std::optional<std::int32_t> startFails;
    // An empty value means no successful start: exactly one OK-only box with the unavailable
    // prompt.
    std::string started;  // empty: the user is told it is unavailable
  } cases[] = {
      {"PATH names the program", program, std::nullopt, false, std::nullopt, program},
      {"PATH is a command line", program + " /report " + Path("out.txt"), folder, false, std::nullopt, ""},
      {"PATH missing, MSINFO32.EXE in the location", std::nullopt, folder, true, std::nullopt,
       folder + "/MSINFO32.EXE"},
      {"PATH names no file, MSINFO32.EXE in the location", Path("gone"), folder, true, std::nullopt,
       folder + "/MSINFO32.EXE"},
      {"the location has no MSINFO32.EXE", std::nullopt, folder, false, std::nullopt, ""},
      {"nothing in the registry", std::nullopt, std::nullopt, false, std::nullopt, ""},
      {"the program does not start", program, std::nullopt, false, 5, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Resetting each case keeps one case's values, boxes and queued shell answers from carrying
    // into the next.
    reg::Registry::Instance().Reset();
    boxes.Reset();
    win::Shell::Instance().Reset();
    // Removing the folder keeps an MSINFO32.EXE made by an earlier case from satisfying a later
    // one.
    std::filesystem::remove_all(folder);
    if (c.path) Set(kPathKey, "PATH", *c.path);
    if (c.location) Set(kLocationKey, "MSINFO", *c.location);
    if (c.programInLocation) {
      std::filesystem::create_directories(folder);
      // The relative name lands under m_Root, so the file is created inside folder.
      Make("tools/MSINFO32.EXE");
    }
    // Ordinary users may only read the machine's keys.
    reg::Registry::Instance().Deny(reg::HKEY_LOCAL_MACHINE, "SOFTWARE", reg::kDenyWrite | reg::kDenyDelete);
    // The queued number makes the next shell request fail with it; that number must then appear in
    // the single logged error.
    if (c.startFails) win::Shell::Instance().QueueAnswer(*c.startFails);

    log.errors.clear();
    frmAbout about;
    about.StartSysInfo();
    // Only a failure is logged, with where it happened.
    if (c.startFails) {
      ASSERT_EQ(log.errors.size(), 1u);
      EXPECT_EQ(log.errors[0].Number, *c.startFails);
      EXPECT_EQ(log.errors[0].Module, "frmAbout");
      EXPECT_EQ(log.errors[0].Procedure, "StartSysInfo");
    } else {
      EXPECT_TRUE(log.errors.empty());
    }
    const auto& asked = win::Shell::Instance().Requests();
    if (c.started.empty()) {
      // A failed start still records its one request; the other unavailable cases never reach the
      // shell.
      EXPECT_EQ(asked.size(), c.startFails ? 1u : 0u);
      ASSERT_EQ(boxes.Shown().size(), 1u);
      EXPECT_EQ(boxes.Shown()[0].prompt, kUnavailable);
      EXPECT_EQ(boxes.Shown()[0].style, win::vbOKOnly);
      continue;
    }
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Operation, "");  // by path, not through the shell
    EXPECT_EQ(asked[0].File, c.started);
    EXPECT_EQ(asked[0].Show, win::vbNormalFocus);
    EXPECT_TRUE(boxes.Shown().empty());
  }
}

// A DWORD comes back as its decimal text, e.g. 42 gives "42". A missing value or key returns false
// and clears the out string. Every opened key is closed again, even on the failing paths.
TEST_F(SysInfoTest, ReadsTextAndNumbersAndNothingElse) {
  std::int32_t err = 0;
  modRegistry::SetDWORD(modRegistry::HKEY_LOCAL_MACHINE, kPathKey, "Count", 42, err);
  Set(kPathKey, "PATH", "C:/tools/msinfo");
  std::string value = "left";
  EXPECT_TRUE(frmAbout::GetKeyValue(reg::HKEY_LOCAL_MACHINE, kPathKey, "Count", value));
  EXPECT_EQ(value, "42");
  EXPECT_TRUE(frmAbout::GetKeyValue(reg::HKEY_LOCAL_MACHINE, kPathKey, "PATH", value));
  EXPECT_EQ(value, "C:/tools/msinfo");
  EXPECT_FALSE(frmAbout::GetKeyValue(reg::HKEY_LOCAL_MACHINE, kPathKey, "Missing", value));
  EXPECT_EQ(value, "");
  // Set back to a non-empty value so the clearing is also seen for a missing key.
  value = "left";
  EXPECT_FALSE(frmAbout::GetKeyValue(reg::HKEY_LOCAL_MACHINE, "SOFTWARE\\Nowhere", "PATH", value));
  EXPECT_EQ(value, "");
  EXPECT_EQ(reg::Registry::Instance().OpenHandleCount(), 0u);
}

class AboutButtonTest : public PageFixture {};

TEST_F(AboutButtonTest, ShowsTheVersionAndTheEnterpriseSettingsPathWhenThereIsOne) {
  testsupport::ScratchFolder scratch;
  const std::string shared = scratch.Make("enterprise.xml", "<PLH></PLH>");
  struct Case {
    const char* name;
    std::string enterprisePath;
  } cases[] = {{"per user", ""}, {"enterprise", shared}};
  float fullHeight = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::int32_t err = 0;
    // Only the enterprise case writes the policy value; this is what makes the path box and its
    // label show.
    if (!c.enterprisePath.empty())
      modRegistry::SetString(modRegistry::HKEY_CURRENT_USER, "Software\\Policies\\Tarvello\\PLH",
                             "EnterpriseSettingsPath", c.enterprisePath, err);
    auto& page = OpenOptions();
    bool shown = false;
    forms::ModalDriver::Instance().QueueFor<frmAbout>([&](frmAbout& f) {
      shown = true;
      EXPECT_EQ(f.Caption(), "About this Addin");
      EXPECT_EQ(f.lblVersion.Caption(), "Version " + modUtils::AppVersionText());
      EXPECT_EQ(f.lblTitle.Caption(), "Tallyweave");
      EXPECT_EQ(f.txtEntSettingsPath.Visible(), !c.enterprisePath.empty());
      EXPECT_EQ(f.lblSettings.Visible(), !c.enterprisePath.empty());
      if (!c.enterprisePath.empty()) {
        EXPECT_EQ(f.txtEntSettingsPath.Text(), c.enterprisePath);
        EXPECT_EQ(f.Height(), fullHeight + 52);
      } else {
        fullHeight = f.Height();
      }
      // The dialog is owned by the options page's window.
      EXPECT_EQ(f.Owner(), &pageObject->Window());
      f.cmdOk.SimulateClick();
    });
    ASSERT_TRUE(page.cmdAbout.SimulateClick());
    EXPECT_TRUE(shown);
    // The dialog closed through its own OK button, not by the driver.
    EXPECT_FALSE(forms::ModalDriver::Instance().ShownForms().back().closedByDriver);
    EXPECT_FALSE(page.Dirty());
    // Cancelling the options dialog lets the next case open a fresh page.
    dialog->SimulateCancel();
  }
}

}  // namespace
}  // namespace options
