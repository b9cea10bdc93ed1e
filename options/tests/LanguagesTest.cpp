// Every window of the options page, drawn in every language the string
// tables hold, shows each of its texts whole: none cut off by the edge of
// its control, none covered by another control. A new or longer string that
// no longer fits fails here, in the language it was written for.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/forms/FormPicture.h"
#include "host/forms/ModalDriver.h"
#include "host/forms/Screen.h"
#include "host/win/Locale.h"
#include "options/frmAbout.h"
#include "options/frmAdvanced.h"
#include "options/frmBackgroundAdjust.h"
#include "options/frmCacheAdjust.h"
#include "options/frmEditFolderset.h"
#include "options/frmFolders.h"
#include "options/frmSharedFolders.h"
#include "options/frmTrackingOptions.h"
#include "options/tests/PageFixture.h"
#include "resources/StringTable.h"
#include "support/modRegistry.h"
#include "support/modResourceAccess.h"
#include "testsupport/ScratchFolder.h"

namespace options {
namespace {

using modResourceAccess::GetResString;

// The user's language for one scope; English again afterwards.
class ScopedLanguage {
 public:
  explicit ScopedLanguage(std::int32_t language) { win::SetUserLanguage(language); }
  ~ScopedLanguage() { win::SetUserLanguage(1033); }
  ScopedLanguage(const ScopedLanguage&) = delete;
  ScopedLanguage& operator=(const ScopedLanguage&) = delete;
};

class LanguagesTest : public PageFixture {
 protected:
  // Every text of the form, as it is now, shows whole.
  static void ExpectWhole(forms::Form& f, const std::string& state) {
    for (const auto& h : forms::HiddenTexts(f))
      ADD_FAILURE() << f.Caption() << " (" << state << "): \"" << h.text << "\" of "
                    << (h.control.empty() ? "the title bar" : h.control)
                    << (h.coveredBy.empty() ? " is cut off" : " is covered by " + h.coveredBy);
  }
  // The next dialog of the class shows its texts whole as it opens; then
  // `leave` does what else is to be seen and closes it (by default its Cancel).
  template <class F>
  void CheckNext(
      const std::string& state, std::function<void(F&)> leave = [](F& f) { f.cmdCancel.SimulateClick(); }) {
    driver.QueueFor<F>([state, leave](F& f) {
      ExpectWhole(f, state);
      leave(f);
    });
  }
  // Stores the fixture's foldersets over and over, `count` in all.
  void StoreFoldersets(std::size_t count) {
    FoldersetTable table;
    while (table.size() < count) table.push_back(foldersets[table.size() % foldersets.size()]);
    Settings stored = Settings::New();
    stored.Read(false, false);
    WriteFoldersets(stored, table);
    com::CallByName(stored.Object(), "Save", {false});
  }
  // The forms are laid out with the fonts they are drawn with.
  forms::Screen::ScopedSurfaceKind raster{forms::Screen::Kind::Raster};
  forms::ModalDriver& driver = forms::ModalDriver::Instance();
};

TEST_F(LanguagesTest, ThePageAndEveryDialogShowEachTextWhole) {
  testsupport::ScratchFolder scratch;
  for (std::int32_t language : resources::StringTable::Languages()) {
    SCOPED_TRACE(language);
    ScopedLanguage speaking(language);

    // The page as every user sees it, then with each footer it can show.
    auto& page = OpenOptions();
    ExpectWhole(pageObject->Window(), "as it opens");
    for (std::int32_t footer : {2017, 2018, 2019, 2020}) {
      page.lblFooter.SetCaption(GetResString(footer));
      page.lblFooter.SetVisible(true);
      ExpectWhole(pageObject->Window(), "footer " + std::to_string(footer));
    }

    // The tracking options and the monitored folders with each hint.
    CheckNext<frmTrackingOptions>("as it opens", [](frmTrackingOptions& f) {
      f.optCustom.SimulateClick();
      f.cmdCancel.SimulateClick();
    });
    driver.QueueFor<frmFolders>([&](frmFolders& f) {
      ExpectWhole(f, "the default folders' group");
      for (const char* node : {"119", "123", "118", "122", "120"}) {
        ASSERT_TRUE(f.tvFolders.SimulateNodeClick(
            f.tvFolders.Item(frmFolders::kDefaultFolderPrefix + std::string(node))));
        ExpectWhole(f, std::string("default folder ") + node);
      }
      f.lblInstructions.SetCaption(GetResString(2152));
      ExpectWhole(f, "for all users");
      f.cmdCancel.SimulateClick();
    });
    ASSERT_TRUE(page.cmdTracking.SimulateClick());

    // The advanced settings with their two sub-dialogs.
    CheckNext<frmAdvanced>("as it opens", [](frmAdvanced& f) {
      f.cmdAdjCache.SimulateClick();
      f.cmdAdjBackground.SimulateClick();
      f.cmdCancel.SimulateClick();
    });
    CheckNext<frmCacheAdjust>("as it opens");
    CheckNext<frmBackgroundAdjust>("as it opens");
    ASSERT_TRUE(page.cmdAdvanced.SimulateClick());

    // The folderset editor for a new folderset and for one with its
    // folders, and the shared folders of that one.
    CheckNext<frmEditFolderset>("adding");
    ASSERT_TRUE(page.cmdAdd.SimulateClick());
    CheckNext<frmEditFolderset>("changing", [](frmEditFolderset& f) {
      f.cmdShared.SimulateClick();
      f.cmdCancel.SimulateClick();
    });
    CheckNext<frmSharedFolders>("as it opens");
    ASSERT_TRUE(page.gd.SimulateClick(1, 0));
    ASSERT_TRUE(page.cmdChange.SimulateClick());

    // The about box, also with the enterprise settings' path.
    const auto ok = [](frmAbout& f) { f.cmdOk.SimulateClick(); };
    CheckNext<frmAbout>("per user", ok);
    ASSERT_TRUE(page.cmdAbout.SimulateClick());
    dialog->SimulateCancel();
    std::int32_t err = 0;
    modRegistry::SetString(modRegistry::HKEY_CURRENT_USER, "Software\\Policies\\Tarvello\\PLH",
                           "EnterpriseSettingsPath", scratch.Make("enterprise.xml", "<PLH></PLH>"), err);
    auto& enterprise = OpenOptions();
    CheckNext<frmAbout>("enterprise settings", ok);
    ASSERT_TRUE(enterprise.cmdAbout.SimulateClick());
    dialog->SimulateCancel();
    modRegistry::DeleteValue(modRegistry::HKEY_CURRENT_USER, "Software\\Policies\\Tarvello\\PLH",
                             "EnterpriseSettingsPath", err);

    // More foldersets than the grid shows: its scroll bar takes room from
    // the columns.
    StoreFoldersets(foldersets.size() * 3);
    auto& crowded = OpenOptions();
    EXPECT_TRUE(crowded.gd.ShowsVerticalScrollBar());
    ExpectWhole(pageObject->Window(), "more foldersets than the grid shows");
    dialog->SimulateCancel();
    StoreFoldersets(foldersets.size());

    // Read-only: the buttons that only show read "View...".
    DenySettingsWrites();
    auto& readOnly = OpenOptions();
    ExpectWhole(pageObject->Window(), "read-only");
    CheckNext<frmAdvanced>("read-only");
    ASSERT_TRUE(readOnly.cmdAdvanced.SimulateClick());
    dialog->SimulateCancel();
    reg::Registry::Instance().ClearDenials();
    // A dialog that could not open (a text its language lacks) left its
    // user unplayed and told why in a box.
    for (const auto& shown : boxes.Shown()) ADD_FAILURE() << "a box was shown: " << shown.prompt;
    boxes.Reset();
    EXPECT_EQ(driver.Pending(), 0u);
  }
}

}  // namespace
}  // namespace options
