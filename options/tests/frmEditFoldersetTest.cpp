// The folderset editor over a public store with three foldersets, played by
// the modal driver with scripted folder-picker answers.
#include <gtest/gtest.h>

#include "host/forms/Screen.h"
#include "options/frmEditFolderset.h"
#include "options/tests/FoldersetFixture.h"

namespace options {
namespace {

using EditorTest = FoldersetFixture;

TEST_F(EditorTest, AddingAppendsANewFoldersetWithItsDefaultFlags) {
  // The picker answers are used in order: the first by the contact button, the second by the
  // journal button.
  Pick(prospects);
  Pick(prospectsJournal);
  // The editor opens on a fourth folderset, one past the three in the store, with its boxes empty
  // and OK and the shared-folders button disabled.
  auto f = Run(4, false, [&](frmEditFolderset& d) {
    EXPECT_TRUE(d.txtContact.Text().empty());
    EXPECT_FALSE(d.cmdOk.Enabled());
    EXPECT_FALSE(d.cmdShared.Enabled());
    d.cmdSelContact.SimulateClick();
    EXPECT_EQ(d.txtContact.Text(), "\\Public Folders\\Prospects");
    // A chosen contact folder enables the shared-folders button, but OK still waits.
    EXPECT_TRUE(d.cmdShared.Enabled());
    EXPECT_FALSE(d.cmdOk.Enabled());  // a journal folder is required
    d.cmdSelJourn.SimulateClick();
    EXPECT_TRUE(d.cmdOk.Enabled());
    d.cmdOk.SimulateClick();
  });
  EXPECT_FALSE(f->Cancelled());
  FoldersetTable expected = original;
  // The new entry is appended after the three originals with flags 2 and no e-mail folder.
  expected.push_back(Set(prospects, prospectsJournal, nullptr, 2));
  EXPECT_EQ(ReadFoldersets(settings), expected);
}

TEST_F(EditorTest, ChangingAFoldersetKeepsItsPlaceAndEveryOtherList) {
  // A new journal folder for each folderset in turn: the changed one keeps
  // its index, contact, e-mail and shared folders and flags; the others stay.
  for (std::int16_t index : {1, 2, 3}) {
    SCOPED_TRACE(index);
    // The store is reset on each pass, so each index starts from the original table.
    WriteFoldersets(settings, original);
    Pick(teamJournal);
    auto f = Run(index, true, [&](frmEditFolderset& d) {
      EXPECT_FALSE(d.cmdOk.Enabled());  // even with valid folders, until something changes
      d.cmdSelJourn.SimulateClick();
      d.cmdOk.SimulateClick();
    });
    EXPECT_FALSE(f->Cancelled());
    FoldersetTable expected = original;
    // Indexes are 1-based, so folderset 1 is table entry 0; only its journal entry id changes.
    expected[index - 1].JournalFolderEntryID = teamJournal->EntryID();
    EXPECT_EQ(ReadFoldersets(settings), expected);
  }
}

TEST_F(EditorTest, EditModeShowsTheFoldersetsFoldersAndVariables) {
  auto f = Editor(3, true);
  // The third folderset has a separate e-mail folder, so chkEmail is ticked and its box enabled.
  // Its shared journal and FLAGS 3 come from the stored table.
  EXPECT_EQ(f->txtContact.Text(), "\\Public Folders\\Partners");
  EXPECT_EQ(f->txtJourn.Text(), "\\Public Folders\\Partners Journal");
  EXPECT_EQ(f->txtEmail.Text(), "\\Public Folders\\Partners Posts");
  EXPECT_EQ(f->chkEmail.Value(), forms::vbChecked);
  EXPECT_TRUE(f->txtEmail.Enabled());
  EXPECT_EQ(f->SharedJournEntryID, teamJournal->EntryID());
  EXPECT_EQ(f->FLAGS, 3);
  EXPECT_TRUE(f->cmdShared.Enabled());
  EXPECT_FALSE(f->cmdOk.Enabled());

  // The second folderset has no separate e-mail folder, so its box loads unticked and disabled.
  auto g = Editor(2, true);
  EXPECT_EQ(g->chkEmail.Value(), forms::vbUnchecked);
  EXPECT_FALSE(g->txtEmail.Enabled());
}

TEST_F(EditorTest, AnEmailFolderThatIsGoneOpensThePickerBeforeTheDialogShows) {
  FoldersetTable dead = original;
  // An entry id that matches no folder makes loading open the picker before the dialog shows; the
  // cancelled pick leaves the box empty and unticked.
  dead[0].EmailFolderEntryID = "00000000DEADBEEF";
  WriteFoldersets(settings, dead);
  PickCancel();
  auto f = Editor(1, true);
  EXPECT_EQ(ns->PickFolderCalls(), 1);
  EXPECT_EQ(f->chkEmail.Value(), forms::vbUnchecked);
  EXPECT_TRUE(f->txtEmail.Text().empty());
  EXPECT_FALSE(f->cmdOk.Enabled());
}

TEST_F(EditorTest, EachPickerRefusesTheWrongFolderAndOpensAgain) {
  struct Row {
    const char* name;
    forms::CommandButton frmEditFolderset::*button;
    forms::TextBox frmEditFolderset::*box;
    Folder refused;
    Folder accepted;
    std::int32_t message;
  };
  // Each row pairs a folder the picker must refuse, with its message, with one it accepts. The
  // contact picker refuses a non-contact folder (2107) and a contact folder already used by
  // another folderset or by this one (2114); the journal picker refuses a calendar (2108); the
  // e-mail picker refuses a contacts folder (2109).
  const Row rows[] = {
      {"contact: not contacts", &frmEditFolderset::cmdSelContact, &frmEditFolderset::txtContact,
       clientsJournal, prospects, 2107},
      {"contact: another folderset's", &frmEditFolderset::cmdSelContact, &frmEditFolderset::txtContact,
       suppliers, prospects, 2114},
      {"contact: its own", &frmEditFolderset::cmdSelContact, &frmEditFolderset::txtContact, clients,
       prospects, 2114},
      {"journal: a calendar", &frmEditFolderset::cmdSelJourn, &frmEditFolderset::txtJourn, teamCalendar,
       teamJournal, 2108},
      {"e-mail: contacts", &frmEditFolderset::cmdSelEmail, &frmEditFolderset::txtEmail, prospects,
       partnersPosts, 2109},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    win::MessageBoxes::Instance().Reset();
    // Earlier rows also used the picker, so the calls are counted from here.
    const std::int32_t callsBefore = ns->PickFolderCalls();
    auto f = Editor(1, true);
    f->Show();
    Pick(row.refused);
    Pick(row.accepted);
    ((*f).*row.button).SimulateClick();
    // Two picker calls: the refused folder reopens the picker, and the second folder is taken.
    EXPECT_EQ(ns->PickFolderCalls() - callsBefore, 2);
    ExpectRefusedWith(row.message);
    EXPECT_EQ(((*f).*row.box).Text(), "\\Public Folders\\" + row.accepted->Name());
    // The accepted folder is a change, so OK becomes enabled.
    EXPECT_TRUE(f->cmdOk.Enabled());
  }

  // A cancelled picker keeps what was there.
  auto f = Editor(1, true);
  f->Show();
  Pick(teamCalendar);
  // The calendar is refused and the reopened picker is cancelled, so the journal box keeps its
  // folder and nothing has changed.
  PickCancel();
  f->cmdSelJourn.SimulateClick();
  EXPECT_EQ(f->txtJourn.Text(), "\\Public Folders\\Clients Journal");
  EXPECT_FALSE(f->cmdOk.Enabled());
}

TEST_F(EditorTest, TheSeparateEmailBoxPicksOnTickingAndDropsTheFolderOnlyAtOk) {
  auto f = Run(2, true, [&](frmEditFolderset& d) {
    PickCancel();
    d.chkEmail.SimulateClick();  // no e-mail folder yet: the picker opens at once
    EXPECT_EQ(d.chkEmail.Value(), forms::vbUnchecked);
    EXPECT_FALSE(d.cmdOk.Enabled());

    Pick(partnersPosts);  // a post folder takes e-mail too
    d.chkEmail.SimulateClick();
    EXPECT_EQ(d.chkEmail.Value(), forms::vbChecked);
    EXPECT_EQ(d.txtEmail.Text(), "\\Public Folders\\Partners Posts");
    EXPECT_TRUE(d.txtEmail.Enabled());
    EXPECT_TRUE(d.cmdOk.Enabled());

    d.chkEmail.SimulateClick();  // unticked: the folder stays on show, disabled
    EXPECT_EQ(d.txtEmail.Text(), "\\Public Folders\\Partners Posts");
    EXPECT_FALSE(d.txtEmail.Enabled());
    d.cmdOk.SimulateClick();
  });
  // Two picker calls in all: the cancelled one and the post folder. Unticking the box opens no
  // picker.
  EXPECT_EQ(ns->PickFolderCalls(), 2);
  EXPECT_FALSE(f->Cancelled());
  EXPECT_EQ(ReadFoldersets(settings), original);  // e-mail folder stored as ""
}

TEST_F(EditorTest, CancelAndTheCloseBoxChangeNothing) {
  struct Row {
    const char* name;
    std::function<void(frmEditFolderset&)> close;
  };
  const Row rows[] = {
      {"Cancel", [](frmEditFolderset& d) { d.cmdCancel.SimulateClick(); }},
      {"Escape", [](frmEditFolderset& d) { d.SimulateKeyDown(forms::vbKeyEscape); }},
      {"close box", [](frmEditFolderset& d) { d.SimulateCloseBox(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Pick(prospects);
    Pick(teamJournal);
    auto f = Run(1, true, [&](frmEditFolderset& d) {
      d.cmdSelContact.SimulateClick();
      d.cmdSelJourn.SimulateClick();
      // The asserted OK proves there are changes to discard before each way of closing.
      ASSERT_TRUE(d.cmdOk.Enabled());
      row.close(d);
    });
    // Each route ends the dialog as cancelled, by its own handling rather than by the driver at
    // the end of the script, and the store is untouched.
    EXPECT_TRUE(f->Cancelled());
    EXPECT_FALSE(driver.ShownForms().back().closedByDriver);
    EXPECT_EQ(ReadFoldersets(settings), original);
  }
}

TEST_F(EditorTest, ReadOnlySettingsShowEverythingAndSaveNothing) {
  DenyWrite();
  auto f = Editor(1, true);
  driver.QueueFor<frmEditFolderset>([&](frmEditFolderset& d) {
    EXPECT_EQ(d.txtContact.Text(), "\\Public Folders\\Clients");
    EXPECT_EQ(d.txtEmail.Text(), "\\Public Folders\\Clients Mail");
    for (forms::Control* c : std::initializer_list<forms::Control*>{&d.cmdSelContact, &d.cmdSelJourn,
                                                                    &d.cmdSelEmail, &d.chkEmail, &d.cmdOk})
      EXPECT_FALSE(c->Enabled()) << c->Name();
    // The shared-folders dialog still opens, and the script queued below runs inside it.
    EXPECT_TRUE(d.cmdShared.SimulateClick());  // the shared folders can still be viewed
    EXPECT_FALSE(d.cmdOk.Enabled());
  });
  driver.QueueFor<frmSharedFolders>([&](frmSharedFolders& s) {
    EXPECT_EQ(s.txtSCal.Text(), "\\Public Folders\\Team Calendar");
    EXPECT_EQ(s.chkSCal.Value(), forms::vbChecked);
    for (forms::CheckBox* c : {&s.chkSCal, &s.chkSJourn, &s.chkSTask, &s.chkLog, &s.chkLeaveCopy})
      EXPECT_FALSE(c->Enabled()) << c->Name();
    Pick(teamCalendar);
    EXPECT_TRUE(s.cmdSelSCal.SimulateClick());  // a pick still shows, but cannot be kept
    EXPECT_FALSE(s.cmdOk.Enabled());
  });
  f->Show(forms::vbModal);
  // Two forms were shown, the editor and the shared-folders dialog, and the editor closed as
  // cancelled.
  EXPECT_EQ(driver.ShownForms().size(), 2u);
  EXPECT_TRUE(f->Cancelled());
  EXPECT_EQ(ReadFoldersets(settings), original);
}

TEST_F(EditorTest, ListsOutOfStepAreReportedAndLeftAsTheyWere) {
  auto f = Run(2, true, [&](frmEditFolderset& d) {
    Pick(teamJournal);
    d.cmdSelJourn.SimulateClick();
    // Removing an entry behind the dialog leaves the shared-calendar list shorter than the others,
    // so OK fails.
    settings.List("SharedCalendarStoreIDs").Remove(3);
    d.cmdOk.SimulateClick();
    EXPECT_TRUE(d.Visible());  // the failure is shown and the dialog stays open
  });
  // The dialog counts as cancelled even though OK was clicked.
  EXPECT_TRUE(f->Cancelled());
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_NE(Shown()[0].prompt.find("SharedCalendarStoreIDs"), std::string::npos);
  // The shortened list keeps its two entries and folderset 2's journal keeps its old id, so
  // nothing from the failed OK was written.
  EXPECT_EQ(settings.List("SharedCalendarStoreIDs").Count(), 2);
  EXPECT_EQ(settings.List("JournalFolderEntryIDs").Item(2).AsString(), suppliersJournal->EntryID());
}

TEST_F(EditorTest, APictureOfTheDialog) {
  // The raster surface lasts for this test's scope, so the picture is drawn with real pixels.
  forms::Screen::ScopedSurfaceKind raster(forms::Screen::Kind::Raster);
  auto f = Editor(1, true);
  EXPECT_GT(SavePicture(*f, "frmEditFolderset.png"), 20u);  // smoothed text, icons
}

}  // namespace
}  // namespace options
