// The shared folders dialog, opened from the folderset editor's Shared
// Folders button over the three foldersets' public store.
#include <gtest/gtest.h>

#include "host/forms/Screen.h"
#include "options/frmSharedFolders.h"
#include "options/tests/FoldersetFixture.h"

namespace options {
namespace {

// Tests drive the shared folders dialog through a folderset editor built by the fixture. Each test
// queues a script for the dialog on the modal driver and clicks the editor's Shared button. It
// then checks what the dialog's OK, Cancel or close box left in the editor's shared entry IDs,
// store IDs and FLAGS, or in the stored foldersets. Pick queues the folder the next picker
// returns, so each Pick must come before the click that opens a picker.
class SharedFoldersTest : public FoldersetFixture {
 protected:
  // Opens the shared folders dialog from an editor of the folderset, with
  // the script playing the user there; the editor stays open.
  void OpenShared(frmEditFolderset& editor, std::function<void(frmSharedFolders&)> script) {
    // The Shared button is clicked on the editor, so a hidden editor is shown first.
    if (!editor.Visible()) editor.Show();
    // The script must be waiting on the driver before the click, because the driver hands it the
    // dialog as the dialog opens.
    driver.QueueFor<frmSharedFolders>(std::move(script));
    // Counting shown forms before and after the click proves the click opened exactly one form. A
    // failing ASSERT returns only from this helper, so the calling test goes on and reports its
    // own expectations.
    const auto shownBefore = driver.ShownForms().size();
    editor.cmdShared.SimulateClick();
    ASSERT_EQ(driver.ShownForms().size(), shownBefore + 1) << "the dialog did not open";
  }
};

TEST_F(SharedFoldersTest, PicksAndFlagsReachTheEditorOnOk) {
  auto editor = Editor(2, true);  // Suppliers: a shared task list, flags 2
  OpenShared(*editor, [&](frmSharedFolders& s) {
    EXPECT_EQ(s.Caption(), "Suppliers");
    EXPECT_EQ(s.chkSCal.Value(), forms::vbUnchecked);
    EXPECT_FALSE(s.txtSCal.Enabled());
    EXPECT_EQ(s.chkSTask.Value(), forms::vbChecked);
    EXPECT_EQ(s.txtSTask.Text(), "\\Public Folders\\Team Tasks");
    EXPECT_EQ(s.chkLog.Value(), forms::vbUnchecked);
    EXPECT_EQ(s.chkLeaveCopy.Value(), forms::vbChecked);
    // OK starts disabled and is enabled only by a change made in the dialog.
    EXPECT_FALSE(s.cmdOk.Enabled());

    Pick(teamCalendar);
    s.chkSCal.SimulateClick();  // no calendar yet: the picker opens at once
    EXPECT_EQ(s.txtSCal.Text(), "\\Public Folders\\Team Calendar");
    EXPECT_TRUE(s.txtSCal.Enabled());
    EXPECT_TRUE(s.cmdOk.Enabled());
    // The task path is still in the box, but with its check box unticked OK writes empty task IDs.
    s.chkSTask.SimulateClick();  // unticked: dropped at OK
    s.chkLog.SimulateClick();
    s.chkLeaveCopy.SimulateClick();
    s.cmdOk.SimulateClick();
    EXPECT_FALSE(s.Loaded());
  });
  EXPECT_EQ(editor->SharedCalEntryID, teamCalendar->EntryID());
  EXPECT_EQ(editor->SharedCalStoreID, teamCalendar->StoreID());
  EXPECT_EQ(editor->SharedTaskEntryID, "");
  EXPECT_EQ(editor->SharedTaskStoreID, "");
  // The log tick is bit 1 and leave-a-copy is bit 2. Starting from flags 2, ticking log and
  // unticking leave-a-copy gives 1.
  EXPECT_EQ(editor->FLAGS, 1);
  EXPECT_TRUE(editor->cmdOk.Enabled());  // the editor's buttons were brought up to date

  // A second opening starts from what the first one's OK wrote.
  OpenShared(*editor, [&](frmSharedFolders& s) {
    // The dialog reads its ticks and paths from the editor's fields, so this second opening shows
    // the first opening's OK.
    EXPECT_EQ(s.chkSCal.Value(), forms::vbChecked);
    EXPECT_EQ(s.chkSTask.Value(), forms::vbUnchecked);
    EXPECT_TRUE(s.txtSTask.Text().empty());
    EXPECT_EQ(s.chkLog.Value(), forms::vbChecked);
  });
}

TEST_F(SharedFoldersTest, CancelAndTheCloseBoxLeaveTheEditorAlone) {
  // The same edits are left once by Cancel and once by the close box, and neither may reach the
  // editor.
  for (bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "Cancel");
    auto editor = Editor(1, true);
    OpenShared(*editor, [&](frmSharedFolders& s) {
      Pick(teamJournal);
      s.cmdSelSJourn.SimulateClick();
      s.chkSCal.SimulateClick();
      s.chkLog.SimulateClick();
      if (closeBox)
        s.SimulateCloseBox();
      else
        s.cmdCancel.SimulateClick();
      EXPECT_FALSE(s.Loaded());
    });
    // The editor keeps its loaded calendar, no journal and flags 1, and its own OK stays disabled.
    EXPECT_EQ(editor->SharedCalEntryID, teamCalendar->EntryID());
    EXPECT_EQ(editor->SharedJournEntryID, "");
    EXPECT_EQ(editor->FLAGS, 1);
    EXPECT_FALSE(editor->cmdOk.Enabled());
  }
}

TEST_F(SharedFoldersTest, EachPickerRefusesTheWrongKindOfFolder) {
  struct Row {
    // Member pointers let one loop drive each picker button and its text box.
    forms::CommandButton frmSharedFolders::*button;
    forms::TextBox frmSharedFolders::*box;
    Folder refused;
    Folder accepted;
    std::int32_t message;
  };
  // Each row queues a folder of the wrong kind and then the right one. The picker shows the row's
  // message for the first, picks again, and takes the second.
  const Row rows[] = {
      {&frmSharedFolders::cmdSelSCal, &frmSharedFolders::txtSCal, clients, teamCalendar, 2130},
      {&frmSharedFolders::cmdSelSJourn, &frmSharedFolders::txtSJourn, teamCalendar, teamJournal, 2108},
      {&frmSharedFolders::cmdSelSTask, &frmSharedFolders::txtSTask, teamJournal, teamTasks, 2131},
  };
  auto editor = Editor(2, true);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    // Message boxes are cleared per row, so ExpectRefusedWith sees only this row's refusal.
    win::MessageBoxes::Instance().Reset();
    OpenShared(*editor, [&](frmSharedFolders& s) {
      Pick(row.refused);
      Pick(row.accepted);
      (s.*row.button).SimulateClick();
      ExpectRefusedWith(row.message);
      EXPECT_EQ((s.*row.box).Text(), "\\Public Folders\\" + row.accepted->Name());
      EXPECT_TRUE(s.cmdOk.Enabled());
    });
  }
}

TEST_F(SharedFoldersTest, FlagsBeyondTheTwoBitsAreReplacedByThem) {
  auto editor = Editor(1, true);
  editor->FLAGS = 6;  // leave a copy, and a bit this version does not know
  OpenShared(*editor, [&](frmSharedFolders& s) {
    EXPECT_EQ(s.chkLog.Value(), forms::vbUnchecked);
    EXPECT_EQ(s.chkLeaveCopy.Value(), forms::vbChecked);
    s.chkLog.SimulateClick();
    s.cmdOk.SimulateClick();
  });
  // Flags 6 is bit 2 plus bit 4. Ticking log adds bit 1, and OK writes only the two known bits: 1
  // | 2 gives 3, and bit 4 is dropped.
  EXPECT_EQ(editor->FLAGS, 3);
}

TEST_F(SharedFoldersTest, ADeletedSharedFolderShowsAsNotFoundAndCanBeCleared) {
  // Clients' shared calendar is gone from the store; its entry stays.
  FoldersetTable dead = original;
  // The calendar entry names no folder in the store. It is written to the settings, so the editor
  // loads it from there.
  dead[0].SharedCalendarEntryID = "00000000DEADBEEF";
  WriteFoldersets(settings, dead);
  auto editor = Editor(1, true);
  // Here the editor is shown modally, so its own part is queued as a script. Its OK then saves the
  // foldersets that the test compares at the end.
  driver.QueueFor<frmEditFolderset>([&](frmEditFolderset& d) {
    OpenShared(d, [&](frmSharedFolders& s) {
      EXPECT_EQ(s.txtSCal.Text(), "(not found)");
      EXPECT_EQ(s.chkSCal.Value(), forms::vbChecked);
      // Unticking a folder that was not found clears both its IDs at OK.
      s.chkSCal.SimulateClick();
      EXPECT_TRUE(s.cmdOk.Enabled());
      s.cmdOk.SimulateClick();
    });
    EXPECT_TRUE(d.cmdOk.Enabled());
    d.cmdOk.SimulateClick();
  });
  editor->Show(forms::vbModal);
  EXPECT_FALSE(editor->Cancelled());
  FoldersetTable expected = original;
  expected[0].SharedCalendarEntryID.clear();
  expected[0].SharedCalendarStoreID.clear();
  EXPECT_EQ(ReadFoldersets(settings), expected);
}

TEST_F(SharedFoldersTest, OpensForAContactFolderThatIsGone) {
  FoldersetTable dead = original;
  dead[0].ContactFolderEntryID = "00000000DEADBEEF";
  WriteFoldersets(settings, dead);
  auto editor = Editor(1, true);
  // The editor shows an empty contact box for the missing folder, and the dialog's caption shows
  // "(not found)" where a folder name stands.
  EXPECT_TRUE(editor->txtContact.Text().empty());
  OpenShared(*editor, [&](frmSharedFolders& s) {
    EXPECT_EQ(s.Caption(), "(not found)");
    EXPECT_EQ(s.txtSCal.Text(), "\\Public Folders\\Team Calendar");
  });
}

TEST_F(SharedFoldersTest, APictureOfTheDialog) {
  // The raster surface kind gives the dialog pixels to save.
  forms::Screen::ScopedSurfaceKind raster(forms::Screen::Kind::Raster);
  auto editor = Editor(1, true);
  auto s = std::make_shared<frmSharedFolders>();
  s->Initialize(addin, *editor, "Clients", true);
  EXPECT_GT(SavePicture(*s, "frmSharedFolders.png"), 20u);
}

}  // namespace
}  // namespace options
