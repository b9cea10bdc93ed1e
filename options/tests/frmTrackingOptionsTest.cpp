/*
 * Tests play the tracking options dialog through the modal driver. Open queues the user's script,
 * builds and initializes the dialog over the fixture's settings and page, and shows it modally, so
 * the script runs while the dialog is up. Snapshot reads every setting the dialog can write, and
 * tests compare it before and after to find what OK, Cancel or the close box wrote. kBoxes pairs
 * each setting check box with its setting name, and one test keeps that table in step with the
 * dialog's controls. Nested folders dialogs and message boxes are answered from scripts or answers
 * queued before the click that opens them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/forms/FormPicture.h"
#include "host/forms/Screen.h"
#include "options/frmFolders.h"
#include "options/frmTrackingOptions.h"
#include "options/tests/DialogFixture.h"
#include "testsupport/Pictures.h"

namespace options {
namespace {

using testing::DialogFixture;

// The settings the dialog shows, each with the check box that shows it.
struct BoxRow {
  // A member pointer, so each row can be applied to any dialog instance.
  forms::CheckBox frmTrackingOptions::*box;
  const char* setting;
};
const BoxRow kBoxes[] = {
    {&frmTrackingOptions::chkIgnoreInternal, "IgnoreItemsFromInternal"},
    {&frmTrackingOptions::chkEnableBlanketDomain, "EnableBlanketDomain"},
    {&frmTrackingOptions::chkScanInbox, "ScanInbox"},
    {&frmTrackingOptions::chkStripAttachments, "StripAttachments"},
    {&frmTrackingOptions::chkIgnorePrivate, "IgnorePrivateContacts"},
    {&frmTrackingOptions::chkAudit, "AuditTrail"},
    {&frmTrackingOptions::chkUpdateShared, "KeepSharedCopiesUpToDate"},
    {&frmTrackingOptions::chkUpdateLogged, "KeepLoggedCopiesUpToDate"},
};

class TrackingOptionsTest : public DialogFixture {
 protected:
  // Opens the dialog as the page does, with the user played by `user`.
  void Open(std::function<void(frmTrackingOptions&)> user) {
    // Show runs modally until the dialog closes, so the script must be queued before it.
    forms::ModalDriver::Instance().QueueFor<frmTrackingOptions>(std::move(user));
    auto dialog = std::make_shared<frmTrackingOptions>();
    dialog->Initialize(addin, settings, page);
    dialog->Show(forms::vbModal);
  }
  // Every setting the dialog can write, as text.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> values;
    // Booleans are kept as "1" or "0", so one string map holds every kind of setting.
    for (const auto& row : kBoxes) values[row.setting] = settings.Bool(row.setting) ? "1" : "0";
    values["MonitorMethod"] = std::to_string(settings.Long("MonitorMethod"));
    values["TrackedContactCategories"] = settings.Text("TrackedContactCategories");
    return values;
  }
};

TEST_F(TrackingOptionsTest, EachBoxShowsItsSettingAndOkWritesWhatTheUserMade) {
  for (const auto& row : kBoxes) {
    for (bool stored : {false, true}) {
      SCOPED_TRACE(std::string(row.setting) + (stored ? " stored on" : " stored off"));
      // The snapshot is taken after the setting is stored, so the expected map differs from it
      // only in this row's setting.
      settings.Let(row.setting, stored);
      const auto before = Snapshot();
      Open([&](frmTrackingOptions& f) {
        forms::CheckBox& box = f.*row.box;
        EXPECT_EQ(box.Value(), stored ? forms::vbChecked : forms::vbUnchecked);
        // Showing the stored values counts as no change, so OK is still disabled.
        EXPECT_FALSE(f.cmdOk.Enabled());
        // The hidden boxes are changed from code, as the user cannot reach them.
        if (box.Visible()) {
          EXPECT_TRUE(box.SimulateClick());
        } else {
          // The value is set to the opposite of the stored one, the same flip a click would make.
          box.SetValue(stored ? forms::vbUnchecked : forms::vbChecked);
        }
        EXPECT_TRUE(f.cmdOk.SimulateClick());
      });
      auto expected = before;
      // Only this row's setting flips: for example, stored on must read back as "0" and leave
      // every other entry unchanged.
      expected[row.setting] = stored ? "0" : "1";
      EXPECT_EQ(Snapshot(), expected);
    }
  }
}

// The rows above are the dialog's boxes, each once: a box the dialog gains
// without a row would ship untried by the round trip above.
TEST_F(TrackingOptionsTest, EveryCheckBoxOfTheDialogHasARow) {
  // The dialog is built without Initialize, only to enumerate its controls.
  frmTrackingOptions dialog;
  std::map<const forms::CheckBox*, int> rows;
  // A box listed twice in kBoxes counts 2 here and fails the check below.
  for (const auto& row : kBoxes) ++rows[&(dialog.*row.box)];
  for (const forms::Control* control : dialog.AllControls()) {
    const auto* box = dynamic_cast<const forms::CheckBox*>(control);
    // The search box shows no setting: it asks the page for a search.
    if (!box || box == &dialog.chkSearchNow) continue;
    SCOPED_TRACE(box->Name());
    EXPECT_EQ(rows[box], 1) << "rows of kBoxes for this check box of the dialog";
    // Each matched box is erased, so whatever is left names no check box of the dialog.
    rows.erase(box);
  }
  EXPECT_TRUE(rows.empty()) << "a row of kBoxes names no check box of the dialog";
}

TEST_F(TrackingOptionsTest, TheMethodsRoundTripAndAHiddenOneSurvives) {
  struct Row {
    std::int32_t stored;
    forms::OptionButton frmTrackingOptions::*click;  // none: OK at once
    std::int32_t written;
    bool foldersEnabled;  // after the click
  } rows[] = {
      {0, &frmTrackingOptions::optPersonal, 2, false},
      {2, &frmTrackingOptions::optDefault, 0, false},
      {4, nullptr, 4, false},  // window monitoring is never shown
      {3, nullptr, 3, true},
      // Methods the dialog does not know select no option and keep Select... disabled.
      {1, nullptr, 1, false},
      {7, nullptr, 7, false},
      {-1, nullptr, -1, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.stored);
    settings.Let("MonitorMethod", row.stored);
    // The two keep-up-to-date settings get opposite values and must survive unchanged, which shows
    // that writing the method touches neither.
    settings.Let("KeepSharedCopiesUpToDate", false);
    settings.Let("KeepLoggedCopiesUpToDate", true);
    Open([&](frmTrackingOptions& f) {
      EXPECT_FALSE(f.optWindowMode.Visible());
      // Only 0, 2, 3 and 4 select an option. For example, 1 falls in the gap, and 7 and -1 are out
      // of range.
      const bool known = row.stored == 0 || (row.stored >= 2 && row.stored <= 4);
      EXPECT_EQ(
          f.optDefault.Value() || f.optPersonal.Value() || f.optCustom.Value() || f.optWindowMode.Value(),
          known);
      if (row.click) {
        EXPECT_TRUE((f.*row.click).SimulateClick());
      }
      EXPECT_EQ(f.cmdFolders.Enabled(), row.foldersEnabled);
      // Marking the dialog dirty lets OK write even in rows where nothing was clicked.
      f.SetDirty();
      EXPECT_TRUE(f.cmdOk.SimulateClick());
    });
    EXPECT_EQ(settings.Long("MonitorMethod"), row.written);
    EXPECT_FALSE(settings.Bool("KeepSharedCopiesUpToDate"));
    EXPECT_TRUE(settings.Bool("KeepLoggedCopiesUpToDate"));
  }
  // Loading the custom method opened no folders dialog.
  EXPECT_EQ(forms::ModalDriver::Instance().ShownForms().size(), 7u);
}

TEST_F(TrackingOptionsTest, ChoosingCustomOpensTheFoldersWhoseOkAloneMarksTheDialogChanged) {
  for (bool foldersOk : {false, true}) {
    SCOPED_TRACE(foldersOk);
    Open([&](frmTrackingOptions& f) {
      // The folders dialog opens from the Custom click, so its script is queued inside the user's
      // script and before that click.
      forms::ModalDriver::Instance().QueueFor<frmFolders>(
          [&](frmFolders& folders) { (foldersOk ? folders.cmdOk : folders.cmdCancel).SimulateClick(); });
      EXPECT_TRUE(f.optCustom.SimulateClick());
      // No pending script shows that the folders dialog did open and consumed it.
      EXPECT_EQ(forms::ModalDriver::Instance().Pending(), 0u);
      EXPECT_TRUE(f.cmdFolders.Enabled());
      // Only the folders dialog's OK enables this dialog's OK; its Cancel leaves the dialog
      // unchanged.
      EXPECT_EQ(f.cmdOk.Enabled(), foldersOk);
      // Leaving by Cancel writes nothing, so the next pass starts from the same settings.
      f.cmdCancel.SimulateClick();
    });
  }
}

// The folders chosen in the monitored-folders dialog wait for this dialog's
// OK: every other way out takes them back.
TEST_F(TrackingOptionsTest, FoldersChosenBelowReachTheSettingsOnlyWithThisDialogsOk) {
  const std::vector<MonitoredFolder> calendar{{"9", "", 2 | kIsDefault}};
  const std::string inbox = std::string(frmFolders::kDefaultFolderPrefix) + "120";
  struct Row {
    const char* name;
    std::function<bool(frmTrackingOptions&)> leave;
    bool kept;
  } rows[] = {
      {"Cancel", [](frmTrackingOptions& f) { return f.cmdCancel.SimulateClick(); }, false},
      {"the close box", [](frmTrackingOptions& f) { return f.SimulateCloseBox(); }, false},
      {"OK", [](frmTrackingOptions& f) { return f.cmdOk.SimulateClick(); }, true},
  };
  // Method 3 selects Custom, which keeps Select... enabled, and one monitored folder is stored to
  // start from.
  settings.Let("MonitorMethod", 3);
  StoreMonitoredFolders(calendar);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Open([&](frmTrackingOptions& f) {
      auto& driver = forms::ModalDriver::Instance();
      driver.QueueFor<frmFolders>([&](frmFolders& folders) {
        EXPECT_TRUE(folders.tvFolders.SimulateCheck(folders.tvFolders.Item(inbox)));
        EXPECT_TRUE(folders.cmdOk.SimulateClick());
      });
      // Opened again, the monitored-folders dialog shows the choice it made.
      driver.QueueFor<frmFolders>([&](frmFolders& folders) {
        EXPECT_TRUE(folders.tvFolders.Item(inbox).Checked());
        EXPECT_TRUE(folders.cmdCancel.SimulateClick());
      });
      EXPECT_TRUE(f.cmdFolders.SimulateClick());
      // After the folders dialog's OK, the settings still hold only the calendar: the choice waits
      // in this dialog.
      EXPECT_EQ(MonitoredFolders(), calendar);
      // The second opening checks that the dialog kept the checked inbox.
      EXPECT_TRUE(f.cmdFolders.SimulateClick());
      EXPECT_EQ(driver.Pending(), 0u);
      EXPECT_TRUE(f.cmdOk.Enabled());
      EXPECT_TRUE(row.leave(f));
    });
    if (row.kept) {
      // With OK, the checked inbox is appended after the calendar as a default folder of all item
      // types.
      EXPECT_EQ(MonitoredFolders(),
                (std::vector<MonitoredFolder>{calendar[0], {"6", "", kAllTypes | kIsDefault}}));
    } else {
      EXPECT_EQ(MonitoredFolders(), calendar);
    }
  }
}

TEST_F(TrackingOptionsTest, CategoriesAreShownAndStoredInLowerCase) {
  settings.Let("TrackedContactCategories", std::string("Key Clients"));
  Open([&](frmTrackingOptions& f) {
    EXPECT_EQ(f.txtCategories.Text(), "key clients");
    // Lowering the stored text for display is not a change, so OK stays disabled.
    EXPECT_FALSE(f.cmdOk.Enabled());
    // Selecting well past the end of the text makes the typing replace all of it.
    f.txtCategories.SetSelStart(0);
    f.txtCategories.SetSelLength(100);
    EXPECT_TRUE(f.txtCategories.SimulateTyping("Press,VIP"));
    EXPECT_TRUE(f.cmdOk.Enabled());
    EXPECT_TRUE(f.chkAudit.SimulateClick());  // the text box loses the focus
    // The text is lowered when the box loses the focus, not while typing.
    EXPECT_EQ(f.txtCategories.Text(), "press,vip");
    EXPECT_TRUE(f.cmdOk.SimulateClick());
  });
  EXPECT_EQ(settings.Text("TrackedContactCategories"), "press,vip");
}

TEST_F(TrackingOptionsTest, TheSearchBoxAsksHowFarToSearchAndTellsThePage) {
  struct Row {
    const char* name;
    bool requested;  // the page holds a search asked for to stop at a handled item
    bool scanning;
    std::int32_t answer;  // 0: the box is not ticked by the user
    bool searchAll, stopWhenFound;
  } rows[] = {
      {"Yes: stop at a handled item", false, false, win::vbYes, true, true},
      {"No: search everything", false, false, win::vbNo, true, false},
      {"Cancel: the box is unticked again", false, false, win::vbCancel, false, false},
      {"a scan runs: no second one", false, true, 0, false, false},
      {"asked before: the answer stands", true, false, 0, true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from an empty page, then sets the request and scanning state it needs.
    page = {};
    page.searchAll = page.stopWhenFound = row.requested;
    addin->monitoring->scanning = row.scanning;
    win::MessageBoxes::Instance().Reset();
    Open([&](frmTrackingOptions& f) {
      EXPECT_EQ(f.chkSearchNow.Enabled(), !row.scanning);
      EXPECT_EQ(f.chkSearchNow.Value(),
                row.scanning || row.requested ? forms::vbChecked : forms::vbUnchecked);
      if (row.answer) {
        // The answer is queued before the click that raises the message box.
        win::MessageBoxes::Instance().QueueAnswer(row.answer);
        EXPECT_TRUE(f.chkSearchNow.SimulateClick());
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].title, "Complete Folder Search");
        EXPECT_EQ(Boxes()[0].style, 67);
        // The prompt carries a blank line before its paragraph starting "Usually".
        EXPECT_NE(Boxes()[0].prompt.find("\r\n\r\nUsually"), std::string::npos);
      }
      f.SetDirty();
      EXPECT_TRUE(f.cmdOk.SimulateClick());
    });
    // A message box appears only in rows where the user ticks the box. Yes sets both page flags,
    // No sets searchAll alone, and Cancel sets neither.
    EXPECT_EQ(Boxes().size(), row.answer ? 1u : 0u);
    EXPECT_EQ(page.searchAll, row.searchAll);
    EXPECT_EQ(page.stopWhenFound, row.stopWhenFound);
  }
}

// A read-only page shows everything, lets the user ask for a search, and
// writes nothing else: the boxes it disabled are not written as unticked.
TEST_F(TrackingOptionsTest, ReadOnlyChangesNothingButTheSearchRequest) {
  settings.Let("MonitorMethod", 3);
  settings.Let("TrackedContactCategories", std::string("vip"));
  // Read-only is set after the settings, so the dialog loads method 3 and "vip" but may not change
  // them.
  MakeReadOnly();
  const auto before = Snapshot();
  // This answer serves the search box, the one setting control left enabled on a read-only page.
  win::MessageBoxes::Instance().QueueAnswer(win::vbYes);
  Open([&](frmTrackingOptions& f) {
    for (const auto& row : kBoxes) EXPECT_FALSE((f.*row.box).Enabled()) << row.setting;
    for (auto* option : {&f.optDefault, &f.optPersonal, &f.optCustom, &f.optWindowMode})
      EXPECT_FALSE(option->Enabled());
    EXPECT_FALSE(f.txtCategories.Enabled());
    // On a read-only page the folders button is captioned View... and stays enabled for looking.
    EXPECT_EQ(f.cmdFolders.Caption(), "View...");
    EXPECT_TRUE(f.cmdFolders.Enabled());
    EXPECT_TRUE(f.chkSearchNow.SimulateClick());
    EXPECT_TRUE(f.cmdOk.SimulateClick());
  });
  EXPECT_EQ(Snapshot(), before);
  // These two settings stay on after OK, though their boxes were disabled.
  EXPECT_TRUE(settings.Bool("IgnorePrivateContacts"));
  EXPECT_TRUE(settings.Bool("IgnoreItemsFromInternal"));
  EXPECT_TRUE(page.searchAll);
  EXPECT_TRUE(page.stopWhenFound);
}

TEST_F(TrackingOptionsTest, CancelAndTheCloseBoxWriteNothing) {
  const auto before = Snapshot();
  for (bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox);
    // The Yes answer lets the search box click finish, so Cancel or the close box must then drop
    // the search request too.
    win::MessageBoxes::Instance().QueueAnswer(win::vbYes);
    Open([&](frmTrackingOptions& f) {
      for (const auto& row : kBoxes)
        if ((f.*row.box).Visible()) (f.*row.box).SimulateClick();
      f.optPersonal.SimulateClick();
      f.txtCategories.SimulateTyping("press");
      f.chkSearchNow.SimulateClick();
      if (closeBox) {
        EXPECT_TRUE(f.SimulateCloseBox());
      } else {
        EXPECT_TRUE(f.cmdCancel.SimulateClick());
      }
      EXPECT_FALSE(f.Loaded());
    });
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(page.searchAll);
  }
}

TEST_F(TrackingOptionsTest, APictureOfTheDialog) {
  const auto dir = std::filesystem::path(PLH_PICTURES_DIR);
  // The pictures directory may not exist yet; create_directories does nothing when it does.
  std::filesystem::create_directories(dir);
  forms::Screen::ScopedSurfaceKind raster(forms::Screen::Kind::Raster);
  const auto path = (dir / "frmTrackingOptions.png").string();
  Open([&](frmTrackingOptions& f) {
    // The picture is saved while the dialog is up, and Cancel then closes it without writing.
    forms::SaveFormPicture(f, path);
    f.cmdCancel.SimulateClick();
  });
  // More than 20 distinct colours shows the saved image holds a drawn dialog rather than a flat
  // surface.
  EXPECT_GT(testsupport::DistinctColours(*testsupport::ReadPng(path)), 20u);
}

}  // namespace
}  // namespace options
