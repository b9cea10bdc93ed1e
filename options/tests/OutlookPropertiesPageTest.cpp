#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "addin/jobs/Monitoring.h"
#include "host/forms/Screen.h"
#include "host/outlook/Pages.h"
#include "host/win/Shell.h"
#include "options/OutlookPropertiesPage.h"
#include "options/frmAdvanced.h"
#include "options/frmEditFolderset.h"
#include "options/frmTrackingOptions.h"
#include "options/tests/PageFixture.h"
#include "support/modRegistry.h"
#include "support/modResourceAccess.h"
#include "testsupport/ErrorDatabase.h"
#include "testsupport/HostState.h"
#include "testsupport/ScratchFolder.h"

namespace options {
namespace {

using modResourceAccess::GetResString;

std::vector<std::string> Row(const forms::Grid& gd, std::int32_t row) {
  return {gd.TextMatrix(row, 0), gd.TextMatrix(row, 1), gd.TextMatrix(row, 2)};
}

// The application object with its settings property refusing new settings,
// as a failed save would; everything else is the add-in's own.
class RefusingApp : public com::Object {
 public:
  explicit RefusingApp(com::ObjectPtr app) : m_App(std::move(app)) {}
  com::Variant Invoke(std::string_view name, com::Args& args) override {
    if (com::IEquals(name, "RegSettings") && args.size() == 1) {
      handed = args[0].AsObject();
      com::Raise(70, "ParleyholdApp.RegSettings", "Permission denied");
    }
    com::Variant result = com::CallByName(m_App, name, args);
    return result;
  }
  com::ObjectPtr handed;

 private:
  com::ObjectPtr m_App;
};

// The application object with its monitoring's ScanAll noted on the way;
// everything is the add-in's own.
class ScanNotingApp : public com::Object {
 public:
  explicit ScanNotingApp(com::ObjectPtr app)
      : m_App(std::move(app)), m_Monitoring(std::make_shared<NotingMonitoring>(*this)) {}
  com::Variant Invoke(std::string_view name, com::Args& args) override {
    if (com::IEquals(name, "Monitoring") && args.empty()) return com::ObjectPtr(m_Monitoring);
    return com::CallByName(m_App, name, args);
  }
  std::vector<bool> scans;  // the argument of each ScanAll

 private:
  class NotingMonitoring : public com::Object {
   public:
    explicit NotingMonitoring(ScanNotingApp& app) : m_Owner(app) {}
    com::Variant Invoke(std::string_view name, com::Args& args) override {
      if (com::IEquals(name, "ScanAll")) m_Owner.scans.push_back(args.at(0).AsBool());
      return com::CallByName(com::CallByName(m_Owner.m_App, "Monitoring").AsObject(), name, args);
    }

   private:
    ScanNotingApp& m_Owner;
  };
  com::ObjectPtr m_App;
  std::shared_ptr<NotingMonitoring> m_Monitoring;
};

class OutlookPropertiesPageTest : public PageFixture {
 protected:
  // The Apply just made told the user once that the settings were not all
  // saved in `where`, failed with `number`, and announced the settings.
  void ExpectRefusalShownOnce(const std::string& where, std::int32_t number) {
    const std::string refusal = "The settings could not all be saved in " + where;
    EXPECT_EQ(std::count_if(boxes.Shown().begin(), boxes.Shown().end(),
                            [&](const auto& b) { return b.prompt.find(refusal) != std::string::npos; }),
              1);
    std::vector<std::int32_t> applyErrors;
    for (const auto& e : log.errors)
      if (e.Procedure == "PropertyPage_Apply") applyErrors.push_back(e.Number);
    EXPECT_EQ(applyErrors, std::vector<std::int32_t>{number});
    EXPECT_EQ(announcements, 1);
  }
};

TEST_F(OutlookPropertiesPageTest, BindsPausingTheQueueShowsTheFoldersetsAndLetsGoWhenTheDialogCloses) {
  EXPECT_FALSE(QueuePaused());
  auto& page = OpenOptions();
  EXPECT_TRUE(QueuePaused());
  EXPECT_TRUE(page.Enabled());
  EXPECT_EQ(pageObject->Window().Caption(), GetResString(2));
  EXPECT_EQ(com::CallByName(pageObject, "Name").AsString(), "Tallyweave");

  EXPECT_EQ(page.gd.Rows(), 4);
  EXPECT_EQ(Row(page.gd, 0),
            (std::vector<std::string>{"Public Contacts", "Associated Journal", "Associated Email"}));
  EXPECT_EQ(Row(page.gd, 1), (std::vector<std::string>{"Clients A", "Journal A", "Mail A"}));
  EXPECT_EQ(Row(page.gd, 2), (std::vector<std::string>{"Clients B", "Journal B", "(not found)"}));
  EXPECT_EQ(Row(page.gd, 3), (std::vector<std::string>{"Clients C", "Journal C", "(none)"}));
  // The columns fit inside the grid's borders beside its scroll bar, each
  // wide enough for its header.
  std::int32_t widths = 0;
  for (std::int32_t c = 0; c < 3; ++c) {
    widths += page.gd.ColWidth(c);
    EXPECT_GE(page.gd.ColWidth(c),
              (forms::Screen::Metrics().TextWidth(page.gd.GetFont(), Row(page.gd, 0)[c]) + 6) *
                  forms::Screen::TwipsPerPixelX);
  }
  EXPECT_LE(widths,
            (page.gd.Width() - 4 - forms::Screen::VerticalScrollBarWidth) * forms::Screen::TwipsPerPixelX);
  EXPECT_FALSE(page.lblFooter.Visible());
  EXPECT_EQ(page.cmdChange.Caption(), "Change...");
  EXPECT_TRUE(page.cmdAdd.Enabled());
  EXPECT_TRUE(page.cmdRemove.Enabled());

  dialog->SimulateCancel();
  EXPECT_FALSE(QueuePaused());
  EXPECT_FALSE(page.Enabled());
  EXPECT_EQ(com::CallByName(pageObject, "Addin").AsObject(), nullptr);
  // A hidden page applies nothing, even when it was changed before.
  page.SetDirty();
  pageObject->Apply();
  EXPECT_EQ(announcements, 0);
}

TEST_F(OutlookPropertiesPageTest, RemoveTakesTheRowOutOfEveryListAndTheGrid) {
  auto& page = OpenOptions();
  ASSERT_TRUE(page.gd.SimulateClick(2, 0));
  EXPECT_FALSE(dialog->ApplyEnabled());
  ASSERT_TRUE(page.cmdRemove.SimulateClick());

  // Clients C keeps its own journal, shared folders and flags.
  EXPECT_EQ(ReadFoldersets(page.RegSettings()), (FoldersetTable{foldersets[0], foldersets[2]}));
  EXPECT_EQ(page.RegSettings().Long("FoldersetCount"), 2);
  EXPECT_EQ(page.gd.Rows(), 3);
  EXPECT_EQ(Row(page.gd, 2), (std::vector<std::string>{"Clients C", "Journal C", "(none)"}));
  EXPECT_TRUE(page.Dirty());
  EXPECT_TRUE(dialog->ApplyEnabled());
  // Nothing reaches the add-in before Apply.
  EXPECT_EQ(Live(), foldersets);

  // The last data row is emptied rather than removed: the grid keeps one.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(page.gd.SimulateClick(1, 0));
    ASSERT_TRUE(page.cmdRemove.SimulateClick());
  }
  EXPECT_TRUE(ReadFoldersets(page.RegSettings()).empty());
  EXPECT_EQ(page.gd.Rows(), 2);
  EXPECT_EQ(Row(page.gd, 1), (std::vector<std::string>{"", "", ""}));
  EXPECT_FALSE(page.cmdRemove.Enabled());
  EXPECT_FALSE(page.cmdChange.Enabled());
}

TEST_F(OutlookPropertiesPageTest, EnterInTheGridAddsOnAnEmptyRowAndChangesOnAFolderset) {
  auto& page = OpenOptions();
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(page.gd.SimulateClick(1, 0));
    ASSERT_TRUE(page.cmdRemove.SimulateClick());
  }
  // Filled again with one folderset, the grid has a row without one.
  dialog->SimulateApply();
  ASSERT_EQ(page.gd.Rows(), 3);
  page.cmdAbout.SetFocus();
  page.gd.SetRow(2);
  EXPECT_FALSE(page.cmdChange.Enabled());
  EXPECT_FALSE(page.cmdRemove.Enabled());
  page.gd.SetFocus();
  EXPECT_TRUE(page.cmdAdd.Default());

  page.cmdAbout.SetFocus();
  EXPECT_FALSE(page.cmdAdd.Default());
  page.gd.SetRow(1);
  page.gd.SetFocus();
  EXPECT_TRUE(page.cmdChange.Default());
  EXPECT_TRUE(page.cmdRemove.Enabled());
}

TEST_F(OutlookPropertiesPageTest, AddAndChangeGoThroughTheFoldersetEditor) {
  auto& page = OpenOptions();
  auto clientsD = b.AddFolder(contacts, "Clients D", mapi::olContactItem);
  auto journalD = b.AddFolder(box->RootFolder(), "Journal D", mapi::olJournalItem);
  client->Session()->QueuePickedFolder(client->WrapFolder(clientsD));
  client->Session()->QueuePickedFolder(client->WrapFolder(journalD));
  auto& driver = forms::ModalDriver::Instance();
  driver.QueueFor<frmEditFolderset>([](frmEditFolderset& f) {
    f.cmdSelContact.SimulateClick();
    f.cmdSelJourn.SimulateClick();
    f.cmdOk.SimulateClick();
  });
  ASSERT_TRUE(page.cmdAdd.SimulateClick());
  EXPECT_EQ(Row(page.gd, 4), (std::vector<std::string>{"Clients D", "Journal D", "(none)"}));
  const auto added = ReadFoldersets(page.RegSettings());
  ASSERT_EQ(added.size(), 4u);
  EXPECT_EQ(added[3].ContactFolderEntryID, clientsD->EntryID());
  EXPECT_TRUE(page.Dirty());
  EXPECT_TRUE(dialog->ApplyEnabled());

  // Cancelled, the editor changes neither the grid nor the settings.
  ASSERT_TRUE(page.gd.SimulateClick(2, 0));
  driver.QueueFor<frmEditFolderset>([](frmEditFolderset& f) { f.cmdCancel.SimulateClick(); });
  ASSERT_TRUE(page.cmdChange.SimulateClick());
  EXPECT_EQ(ReadFoldersets(page.RegSettings()), added);
  EXPECT_EQ(Row(page.gd, 2)[0], "Clients B");
  EXPECT_EQ(driver.Pending(), 0u);
  EXPECT_EQ(Live(), foldersets);
}

TEST_F(OutlookPropertiesPageTest, ACancelledAddLeavesThePageAsItWas) {
  auto& page = OpenOptions();
  forms::ModalDriver::Instance().QueueFor<frmEditFolderset>(
      [](frmEditFolderset& f) { f.cmdCancel.SimulateClick(); });
  ASSERT_TRUE(page.cmdAdd.SimulateClick());
  EXPECT_FALSE(page.Dirty());
  EXPECT_FALSE(dialog->ApplyEnabled());
  EXPECT_EQ(page.gd.Rows(), 4);
  EXPECT_EQ(Row(page.gd, 3), (std::vector<std::string>{"Clients C", "Journal C", "(none)"}));
  EXPECT_EQ(page.RegSettings().Long("FoldersetCount"), 3);
  EXPECT_EQ(ReadFoldersets(page.RegSettings()), foldersets);
}

TEST_F(OutlookPropertiesPageTest, AStoredNegativeCountShowsNoFoldersetsAndAddStillWorks) {
  std::int32_t err = 0;
  modRegistry::SetDWORD(modRegistry::HKEY_CURRENT_USER, std::string(kSettingsKey) + "\\Foldersets", "Count",
                        -1, err);
  ASSERT_EQ(err, 0);
  auto& page = OpenOptions();
  EXPECT_EQ(page.RegSettings().Long("FoldersetCount"), 0);
  EXPECT_EQ(page.gd.Rows(), 3);
  EXPECT_EQ(Row(page.gd, 1), (std::vector<std::string>{"", "", ""}));
  auto clientsD = b.AddFolder(contacts, "Clients D", mapi::olContactItem);
  auto journalD = b.AddFolder(box->RootFolder(), "Journal D", mapi::olJournalItem);
  client->Session()->QueuePickedFolder(client->WrapFolder(clientsD));
  client->Session()->QueuePickedFolder(client->WrapFolder(journalD));
  forms::ModalDriver::Instance().QueueFor<frmEditFolderset>([](frmEditFolderset& f) {
    f.cmdSelContact.SimulateClick();
    f.cmdSelJourn.SimulateClick();
    f.cmdOk.SimulateClick();
  });
  ASSERT_TRUE(page.cmdAdd.SimulateClick());
  EXPECT_EQ(page.RegSettings().Long("FoldersetCount"), 1);
  EXPECT_EQ(Row(page.gd, 1), (std::vector<std::string>{"Clients D", "Journal D", "(none)"}));
  dialog->SimulateOK();
  EXPECT_EQ(Stored().size(), 1u);
}

TEST_F(OutlookPropertiesPageTest, ApplyStartsTheScanTheTrackingOptionsAskedForOnce) {
  struct Row {
    std::int32_t answer;  // to the question whether a folder's scan stops at an item scanned before
    bool stopWhenFound;
  } rows[] = {{win::vbYes, true}, {win::vbNo, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.answer);
    auto noting = std::make_shared<ScanNotingApp>(app);
    auto object = std::make_shared<OutlookPropertiesPageObject>();
    auto& page = object->Page();
    com::CallByName(object, "Initialize", {com::Variant(noting)});
    object->ShowPage();
    forms::ModalDriver::Instance().QueueFor<frmTrackingOptions>([&](frmTrackingOptions& f) {
      boxes.QueueAnswer(r.answer);
      EXPECT_TRUE(f.chkSearchNow.SimulateClick());
      EXPECT_TRUE(f.cmdOk.SimulateClick());
    });
    ASSERT_TRUE(page.cmdTracking.SimulateClick());
    EXPECT_TRUE(noting->scans.empty());  // nothing before Apply
    object->Apply();
    EXPECT_EQ(noting->scans, std::vector<bool>{r.stopWhenFound});
    EXPECT_TRUE(app->Monitoring()->Scanning());
    // Asked for once, started once.
    page.SetDirty();
    object->Apply();
    EXPECT_EQ(noting->scans.size(), 1u);
    object->HidePage();
    // The scans run on through the second apply, to their end.
    EXPECT_TRUE(app->Monitoring()->Scanning());
    win::MessageLoop::Instance().RunUntilIdle();
    EXPECT_FALSE(app->Monitoring()->Scanning());
  }
}

// A refused write of the settings costs nothing else the user asked for:
// the scan still starts, and the refusal, the first failure, is shown once.
TEST_F(OutlookPropertiesPageTest, ARefusedSaveStillStartsTheScanAskedFor) {
  auto noting = std::make_shared<ScanNotingApp>(app);
  auto object = std::make_shared<OutlookPropertiesPageObject>();
  auto& page = object->Page();
  com::CallByName(object, "Initialize", {com::Variant(noting)});
  object->ShowPage();
  page.SetSearchAllOnClose(true);
  page.SetSearchAll_StopWhenFound(true);
  page.SetDirty();
  DenySettingsWrites();
  object->Apply();
  EXPECT_EQ(noting->scans, std::vector<bool>{true});
  EXPECT_FALSE(page.SearchAllOnClose());
  ExpectRefusalShownOnce("HKEY_CURRENT_USER\\" + std::string(kSettingsKey), com::errPermissionDenied);
  reg::Registry::Instance().ClearDenials();
  object->HidePage();
}

TEST_F(OutlookPropertiesPageTest, TheTrackingDialogMarksThePageChangedAndCancelledAdvancedSettingsDoNot) {
  auto& page = OpenOptions();
  auto& driver = forms::ModalDriver::Instance();
  driver.QueueFor<frmAdvanced>([](frmAdvanced& f) { f.cmdCancel.SimulateClick(); });
  ASSERT_TRUE(page.cmdAdvanced.SimulateClick());
  EXPECT_FALSE(page.Dirty());
  driver.QueueFor<frmTrackingOptions>([](frmTrackingOptions& f) { f.cmdCancel.SimulateClick(); });
  ASSERT_TRUE(page.cmdTracking.SimulateClick());
  EXPECT_TRUE(page.Dirty());
  EXPECT_TRUE(dialog->ApplyEnabled());
  EXPECT_EQ(driver.Pending(), 0u);
  ASSERT_EQ(driver.ShownForms().size(), 2u);
  EXPECT_FALSE(driver.ShownForms()[1].closedByDriver);
}

TEST_F(OutlookPropertiesPageTest, ApplyMakesTheCopyLiveOnceAndBindsAFreshOne) {
  auto& page = OpenOptions();
  ASSERT_TRUE(page.gd.SimulateClick(1, 0));
  ASSERT_TRUE(page.cmdRemove.SimulateClick());
  const com::ObjectPtr copy = page.RegSettings().Object();
  page.SetSearchAllOnClose(true);

  dialog->SimulateApply();
  EXPECT_EQ(announcements, 1);
  EXPECT_EQ(app->RegSettings(), copy);
  EXPECT_EQ(Live(), (FoldersetTable{foldersets[1], foldersets[2]}));
  EXPECT_EQ(Stored(), Live());
  EXPECT_FALSE(page.SearchAllOnClose());
  // The page goes on with a copy of its own, still bound.
  EXPECT_NE(page.RegSettings().Object(), copy);
  EXPECT_EQ(ReadFoldersets(page.RegSettings()), Live());
  EXPECT_TRUE(QueuePaused());
  EXPECT_EQ(Row(page.gd, 1)[0], "Clients B");

  // OK after Apply has nothing more to hand over.
  dialog->SimulateOK();
  EXPECT_EQ(announcements, 1);
  EXPECT_FALSE(QueuePaused());
  for (const auto& e : log.errors) EXPECT_NE(e.Procedure, "PropertyPage_Apply");
}

// The registry refuses the writes only after the page was bound: the user
// who applies is told that the settings were not all stored, and the add-in
// goes on with them for this session.
TEST_F(OutlookPropertiesPageTest, ASaveTheRegistryRefusesIsShownToTheUserWhoApplied) {
  auto& page = OpenOptions();
  ASSERT_TRUE(page.gd.SimulateClick(1, 0));
  ASSERT_TRUE(page.cmdRemove.SimulateClick());
  DenySettingsWrites();
  dialog->SimulateOK();

  // (The tracked contacts, rebuilt for the new settings, say what they miss.)
  ExpectRefusalShownOnce("HKEY_CURRENT_USER\\" + std::string(kSettingsKey), com::errPermissionDenied);
  EXPECT_EQ(Live(), (FoldersetTable{foldersets[1], foldersets[2]}));
  reg::Registry::Instance().ClearDenials();
  EXPECT_EQ(Stored(), foldersets);
  EXPECT_FALSE(QueuePaused());
}

// A write to the shared settings file is refused (an element an
// administrator left open) as the user moves the log folder: the rest of the
// Apply still happens. The error database moves, logging follows it, and the
// user is told of the refusal once.
TEST_F(OutlookPropertiesPageTest, ARefusedSharedWriteLeavesNoApplyHalfWay) {
  testsupport::ScratchFolder scratch;
  testsupport::ScopedTempFolder temp{scratch.Root()};
  modErrorHandling::InitLogging();
  const std::string before = modErrorHandling::Client().DatabasePath();
  ASSERT_EQ(before.rfind(scratch.Root(), 0), 0u) << before;
  testsupport::MakeErrorDatabase(before);
  const std::string file = scratch.Make(
      "enterprise.xml", "; PLH3.0.x Settings File\r\n<Software\\Tarvello\\PLH\\AuditTrail>1\r\n");
  std::int32_t err = 0;
  modRegistry::SetString(modRegistry::HKEY_CURRENT_USER, "Software\\Policies\\Tarvello\\PLH",
                         "EnterpriseSettingsPath", file, err);
  const std::string folder = scratch.Path("Logs");
  std::filesystem::create_directory(folder);

  auto& page = OpenOptions();
  page.RegSettings().Let("LogPath", folder);
  page.SetDirty();
  dialog->SimulateApply();

  EXPECT_EQ(modErrorHandling::Client().DatabasePath(), folder + "/PLHERRORS.MDB");
  EXPECT_TRUE(std::filesystem::exists(folder + "/PLHERRORS.MDB"));
  EXPECT_FALSE(std::filesystem::exists(before));
  ExpectRefusalShownOnce(file, com::errInvalidCall);
  dialog->SimulateCancel();
}

TEST_F(OutlookPropertiesPageTest, CancelChangesNothing) {
  auto& page = OpenOptions();
  ASSERT_TRUE(page.gd.SimulateClick(3, 0));
  ASSERT_TRUE(page.cmdRemove.SimulateClick());
  dialog->SimulateCancel();
  EXPECT_EQ(announcements, 0);
  EXPECT_EQ(Live(), foldersets);
  EXPECT_EQ(Stored(), foldersets);
  EXPECT_FALSE(QueuePaused());
}

TEST_F(OutlookPropertiesPageTest, WithoutWriteAccessThePageOnlyShowsAndChangesNothingShared) {
  DenySettingsWrites();
  auto& page = OpenOptions();
  EXPECT_EQ(page.cmdChange.Caption(), "View...");
  EXPECT_EQ(page.cmdTracking.Caption(), "View...");
  EXPECT_FALSE(page.cmdAdd.Enabled());
  EXPECT_TRUE(page.lblFooter.Visible());
  EXPECT_EQ(page.lblFooter.Caption(), "Cannot make changes; insufficient registry access");

  ASSERT_TRUE(page.gd.SimulateClick(2, 0));
  EXPECT_TRUE(page.cmdChange.Enabled());
  EXPECT_FALSE(page.cmdRemove.Enabled());
  EXPECT_FALSE(page.cmdRemove.SimulateClick());
  EXPECT_FALSE(dialog->ApplyEnabled());
  // Viewing the tracking options marks the page changed; Apply hands the
  // add-in a copy in which nothing shared changed.
  forms::ModalDriver::Instance().QueueFor<frmTrackingOptions>(
      [](frmTrackingOptions& f) { f.cmdOk.SimulateClick(); });
  ASSERT_TRUE(page.cmdTracking.SimulateClick());
  ASSERT_TRUE(dialog->ApplyEnabled());
  dialog->SimulateOK();
  EXPECT_EQ(announcements, 1);
  EXPECT_EQ(Live(), foldersets);
  EXPECT_EQ(Stored(), foldersets);
  EXPECT_FALSE(QueuePaused());
}

class FooterTest : public PageFixture {
 protected:
  testsupport::ScratchFolder scratch;
};

TEST_F(FooterTest, SaysWhoseSettingsAChangeAffects) {
  const std::string policyKey = "Software\\Policies\\Tarvello\\PLH";
  const std::string loadKey = "SOFTWARE\\Microsoft\\Office\\Outlook\\Addins\\Parleyhold.Connect";
  // A missing file is created as the first save would.
  const std::string sharedFile = scratch.Path("enterprise.plh");
  struct Case {
    const char* name;
    std::string enterprisePath;  // empty: none
    bool machineWide;
    bool denied;
    std::string footer;  // empty: hidden
  } cases[] = {
      {"enterprise file writable", sharedFile, false, false,
       "Changes made will affect the enterprise settings"},
      {"enterprise file out of reach", scratch.Path("missing/enterprise.xml"), false, false,
       "You cannot change the enterprise settings"},
      {"all users", "", true, false, "Changes made will affect all users on this computer"},
      {"this user", "", false, false, ""},
      {"this user, no access", "", false, true, "Cannot make changes; insufficient registry access"},
  };
  auto& r = reg::Registry::Instance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    r.ClearDenials();
    std::int32_t err = 0;
    modRegistry::DeleteValue(modRegistry::HKEY_CURRENT_USER, policyKey, "EnterpriseSettingsPath", err);
    modRegistry::DeleteKey(modRegistry::HKEY_LOCAL_MACHINE, loadKey, err);
    if (!c.enterprisePath.empty())
      modRegistry::SetString(modRegistry::HKEY_CURRENT_USER, policyKey, "EnterpriseSettingsPath",
                             c.enterprisePath, err);
    if (c.machineWide)
      modRegistry::SetDWORD(modRegistry::HKEY_LOCAL_MACHINE, loadKey, "LoadBehavior", 3, err);
    if (c.denied) DenySettingsWrites();
    auto& page = OpenOptions();
    EXPECT_EQ(page.lblFooter.Visible(), !c.footer.empty());
    EXPECT_EQ(page.lblFooter.Caption(), c.footer);
    dialog->SimulateCancel();
  }
}

TEST_F(OutlookPropertiesPageTest, ReinitialisingDecidesTheReadOnlyStateAndFooterAfresh) {
  DenySettingsWrites();
  auto& page = OpenOptions();
  ASSERT_EQ(page.cmdChange.Caption(), "View...");
  reg::Registry::Instance().ClearDenials();
  com::CallByName(pageObject, "Initialize", {com::Variant(), true});
  EXPECT_EQ(page.cmdChange.Caption(), "Change...");
  EXPECT_EQ(page.cmdTracking.Caption(), "Configure...");
  EXPECT_TRUE(page.cmdAdd.Enabled());
  EXPECT_FALSE(page.lblFooter.Visible());
  // The page kept its application object: the queue is still the one it paused.
  EXPECT_EQ(page.Addin(), app);
  EXPECT_TRUE(QueuePaused());
}

TEST_F(OutlookPropertiesPageTest, AFailedBindingLeavesTheQueueRunning) {
  testsupport::ScopedClass broken("Parleyhold.RegSettings",
                                  []() -> com::ObjectPtr { com::Raise(7, "RegSettings", "Out of memory"); });
  auto pages = client->ShowOptionsDialog();
  EXPECT_EQ(pages->Count(), 0);
  EXPECT_FALSE(QueuePaused());
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0].Procedure, "OLApp_OptionsPagesAdd");
  EXPECT_EQ(boxes.Shown().size(), 1u);
}

// The page pauses the queue as it binds; one the client refuses is never
// shown nor hidden, and the queue must not stay paused for the session.
TEST_F(OutlookPropertiesPageTest, APageTheClientRefusesLeavesTheQueueRunning) {
  auto pages = std::make_shared<ol::Pages>();
  pages->FailNextAdd(com::errOutOfMemory);
  client->OptionsPagesAdd.Raise(pages);
  EXPECT_EQ(pages->Count(), 0);
  EXPECT_FALSE(QueuePaused());
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0].Procedure, "OLApp_OptionsPagesAdd");
  EXPECT_EQ(log.errors[0].Number, com::errOutOfMemory);
  EXPECT_EQ(boxes.Shown().size(), 1u);

  // The next dialog gets its page, which pauses the queue while it is bound.
  OpenOptions();
  EXPECT_TRUE(QueuePaused());
  dialog->SimulateCancel();
  EXPECT_FALSE(QueuePaused());
}

TEST_F(OutlookPropertiesPageTest, AFailedApplyIsShownAndThePageBindsToAFreshCopy) {
  auto refusing = std::make_shared<RefusingApp>(app);
  auto object = std::make_shared<OutlookPropertiesPageObject>();
  auto& page = object->Page();
  com::CallByName(object, "Initialize", {com::Variant(refusing)});
  ASSERT_TRUE(QueuePaused());
  page.gd.SetRow(1);
  page.SetDirty();
  object->Apply();

  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0].Procedure, "PropertyPage_Apply");
  EXPECT_EQ(log.errors[0].Number, 70);
  EXPECT_EQ(boxes.Shown().size(), 1u);
  ASSERT_NE(refusing->handed, nullptr);
  EXPECT_NE(page.RegSettings().Object(), refusing->handed);
  EXPECT_TRUE(page.Enabled());
  EXPECT_EQ(announcements, 0);
  // One failure, one message: the copy is handed over, so the page has no
  // change left for the dialog's OK to apply and refuse again.
  EXPECT_FALSE(page.Dirty());
  object->Apply();
  EXPECT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(boxes.Shown().size(), 1u);

  object->HidePage();
  EXPECT_FALSE(QueuePaused());
}

TEST_F(OutlookPropertiesPageTest, WhenBindingAgainFailsTooTheFailedApplyIsTheOneShown) {
  auto refusing = std::make_shared<RefusingApp>(app);
  auto object = std::make_shared<OutlookPropertiesPageObject>();
  com::CallByName(object, "Initialize", {com::Variant(refusing)});
  object->Page().SetDirty();
  testsupport::ScopedClass broken("Parleyhold.RegSettings",
                                  []() -> com::ObjectPtr { com::Raise(7, "RegSettings", "Out of memory"); });
  object->Apply();

  ASSERT_EQ(log.errors.size(), 2u);
  EXPECT_EQ(log.errors[0].Number, 7);  // binding again, logged only
  EXPECT_EQ(log.errors[1].Number, 70);
  EXPECT_EQ(log.errors[1].Procedure, "PropertyPage_Apply");
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_NE(boxes.Shown()[0].prompt.find("Permission denied"), std::string::npos) << boxes.Shown()[0].prompt;
  object->HidePage();
  EXPECT_FALSE(QueuePaused());
}

TEST_F(OutlookPropertiesPageTest, OnAReadOnlyPageTheUsersOwnLoggingChangeIsApplied) {
  // The enterprise file cannot be written: the page is read-only, but the
  // advanced settings still let the user choose how much is logged.
  testsupport::ScratchFolder scratch;
  std::int32_t err = 0;
  modRegistry::SetString(modRegistry::HKEY_CURRENT_USER, "Software\\Policies\\Tarvello\\PLH",
                         "EnterpriseSettingsPath", scratch.Path("missing/enterprise.xml"), err);
  auto& page = OpenOptions();
  ASSERT_EQ(page.lblFooter.Caption(), "You cannot change the enterprise settings");
  forms::ModalDriver::Instance().QueueFor<frmAdvanced>([](frmAdvanced& f) {
    f.sldLogLevel.SimulateClick(3);  // nothing logged
    f.cmdOk.SimulateClick();
  });
  ASSERT_TRUE(page.cmdAdvanced.SimulateClick());
  dialog->SimulateOK();

  EXPECT_EQ(announcements, 1);
  // The shared settings could not be saved, as the page said; the user is
  // told so on Apply.
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_NE(boxes.Shown()[0].prompt.find(scratch.Path("missing/enterprise.xml")), std::string::npos)
      << boxes.Shown()[0].prompt;
  EXPECT_EQ(Settings(app->RegSettings()).Long("LogLevel"), 0);
  Settings stored = Settings::New();
  stored.Read(false, false);
  EXPECT_EQ(stored.Long("LogLevel"), 0);
  EXPECT_FALSE(QueuePaused());
}

TEST_F(OutlookPropertiesPageTest, RestoreDialogsAsksFirstAndActsAtOnce) {
  std::int32_t err = 0;
  const std::string suppressed = std::string(kSettingsKey) + "\\SuppressDialogs";
  modRegistry::SetDWORD(modRegistry::HKEY_CURRENT_USER, suppressed, "1", 1, err);
  auto& page = OpenOptions();

  boxes.QueueAnswer(win::vbCancel);
  ASSERT_TRUE(page.cmdRestoreDialogs.SimulateClick());
  EXPECT_TRUE(reg::Registry::Instance().KeyExists(reg::HKEY_CURRENT_USER, suppressed));

  boxes.QueueAnswer(win::vbOK);
  ASSERT_TRUE(page.cmdRestoreDialogs.SimulateClick());
  EXPECT_FALSE(reg::Registry::Instance().KeyExists(reg::HKEY_CURRENT_USER, suppressed));
  ASSERT_EQ(boxes.Shown().size(), 2u);
  EXPECT_EQ(boxes.Shown()[0].prompt, GetResString(2006));
  EXPECT_EQ(boxes.Shown()[0].style, win::vbOKCancel);
  EXPECT_EQ(boxes.Shown()[0].title, "Tallyweave");
  EXPECT_FALSE(page.Dirty());
}

// Every button whose work can fail records its error with the page's trail
// and shows it to the user who clicked; none is left to the click, which
// would drop it unrecorded.
TEST_F(OutlookPropertiesPageTest, AFailingButtonLogsAndShowsItsErrorWithItsTrail) {
  constexpr std::int32_t kFailed = 1004;
  const std::string kWhy = "The click failed half-way";
  // The user's answer to the dialog the button opens fails.
  const auto dialogFails = [&](OutlookPropertiesPage&) {
    forms::ModalDriver::Instance().Queue([&](forms::Form&) { com::Raise(kFailed, "Script", kWhy); });
  };
  // The working copy refuses every call.
  class Refusing : public com::Object {
   public:
    explicit Refusing(std::string why) : m_Why(std::move(why)) {}
    com::Variant Invoke(std::string_view, com::Args&) override { com::Raise(kFailed, "Settings", m_Why); }

   private:
    std::string m_Why;
  };
  const auto settingsFail = [&](OutlookPropertiesPage& page) {
    page.SetRegSettings(Settings(std::make_shared<Refusing>(kWhy)));
  };
  struct Case {
    const char* procedure;
    forms::CommandButton OutlookPropertiesPage::*button;
    std::function<void(OutlookPropertiesPage&)> fail;
  } cases[] = {
      {"cmdAdvanced_Click", &OutlookPropertiesPage::cmdAdvanced, dialogFails},
      {"cmdTracking_Click", &OutlookPropertiesPage::cmdTracking, dialogFails},
      {"cmdAbout_Click", &OutlookPropertiesPage::cmdAbout, dialogFails},
      {"cmdChange_Click", &OutlookPropertiesPage::cmdChange, dialogFails},
      {"cmdRemove_Click", &OutlookPropertiesPage::cmdRemove, settingsFail},
      {"cmdRestoreDialogs_Click", &OutlookPropertiesPage::cmdRestoreDialogs,
       [&](OutlookPropertiesPage& page) {
         boxes.QueueAnswer(win::vbOK);
         settingsFail(page);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.procedure);
    auto& page = OpenOptions();
    [&] {
      ASSERT_TRUE(page.gd.SimulateClick(1, 0));
      log.errors.clear();
      log.swallowed.errors.clear();
      boxes.Reset();
      c.fail(page);
      ASSERT_TRUE((page.*c.button).SimulateClick());

      for (const auto& dropped : log.swallowed.errors) EXPECT_NE(dropped.Description, kWhy) << dropped.Where;
      ASSERT_EQ(log.errors.size(), 1u);
      EXPECT_EQ(log.errors[0].Number, kFailed);
      EXPECT_EQ(log.errors[0].Module, "OutlookPropertiesPage");
      EXPECT_EQ(log.errors[0].Procedure, c.procedure);
      EXPECT_NE(log.errors[0].PropogationTrail.find(std::string("OutlookPropertiesPage.") + c.procedure),
                std::string::npos)
          << log.errors[0].PropogationTrail;
      ASSERT_FALSE(boxes.Shown().empty());
      EXPECT_NE(boxes.Shown().back().prompt.find(kWhy), std::string::npos) << boxes.Shown().back().prompt;
    }();
    dialog->SimulateCancel();
  }
}

TEST_F(OutlookPropertiesPageTest, HelpOpensTheFileBesideTheAddinAndLogsWhatTheShellRefused) {
  auto& page = OpenOptions();
  struct Case {
    std::optional<std::int32_t> answer;  // none: the shell looks for the file, which is missing
    std::string logged;                  // empty: nothing logged
  } cases[] = {
      {std::nullopt, "\"File not found\", while trying to open "},
      {31, "\"No association for file extension\", while trying to open "},
      {4, "\"Unknown error\", while trying to open "},
      {42, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.value_or(-1));
    log.errors.clear();
    win::Shell::Instance().Reset();
    if (c.answer) win::Shell::Instance().QueueAnswer(*c.answer);
    ASSERT_TRUE(page.cmdHelp.SimulateClick());
    ASSERT_EQ(win::Shell::Instance().Requests().size(), 1u);
    const auto& asked = win::Shell::Instance().Requests()[0];
    EXPECT_EQ(asked.Operation, "Open");
    EXPECT_TRUE(asked.File.ends_with("/PLH3.chm")) << asked.File;
    EXPECT_EQ(asked.Directory, "C:\\");
    EXPECT_EQ(asked.Show, win::SW_SHOWNORMAL);
    EXPECT_EQ(asked.Parent, win::GetDesktopWindow());
    if (c.logged.empty()) {
      EXPECT_TRUE(log.errors.empty());
      continue;
    }
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0].Number, 75);
    EXPECT_EQ(log.errors[0].Message, c.logged + asked.File);
    EXPECT_EQ(log.errors[0].Procedure, "cmdHelp_Click");
  }
  // Only logged: nobody is shown a message.
  EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
}  // namespace options
