// The application object: its start in order, the version gate, the orderly
// stop with and without a running job, the settings property, and the mail
// client's events it answers.
#include <gtest/gtest.h>

#include "addin/app/tests/AppFixture.h"
#include "addin/core/PLHUtils.h"
#include "addin/core/RegSettings.h"
#include "addin/jobs/Monitoring.h"
#include "addin/toolbars/Toolbars.h"
#include "addin/tracking/TrackedContacts.h"
#include "host/com/Connection.h"
#include "host/com/ErrorNumberOf.h"
#include "host/mapi/TVLRDOSession.h"
#include "host/outlook/Explorers.h"
#include "host/registry/Registry.h"
#include "host/win/MessageBox.h"
#include "testsupport/WindowBars.h"

namespace {

class ParleyholdAppTest : public AppFixture {
 protected:
  // A note shown in an inspector whose window handle cannot be read: the
  // command-bar manager cannot watch it, so it cannot start.
  std::shared_ptr<ol::Item> ShowUnwatchableNote() {
    auto note = client->Wrap(b.AddItem(box->DefaultFolder(ol::olFolderNotes), "IPM.StickyNote", "Call Ruth"));
    note->Display();
    note->GetInspector()->SetWindowUnavailable(true);
    return note;
  }
};

constexpr char kLoadKey[] = "SOFTWARE\\Microsoft\\Office\\Outlook\\Addins\\Parleyhold.Connect";

bool LoadKeyIn(reg::HKEY hive) {
  reg::HKEY key = 0;
  if (reg::Registry::Instance().OpenKey(hive, kLoadKey, reg::KEY_READ, key) != 0) return false;
  reg::Registry::Instance().CloseKey(key);
  return true;
}

TEST_F(ParleyholdAppTest, StartsWhatIsBuiltAndBindsTheLibrarySessionToTheClients) {
  Start();
  EXPECT_EQ(app->OLApp(), client);
  EXPECT_EQ(app->Namespace(), client->Session());
  ASSERT_TRUE(app->Utils());
  ASSERT_TRUE(app->JobQueue());
  EXPECT_TRUE(app->JobQueue()->QueueEnabled());
  EXPECT_TRUE(app->MAPIUtils());
  ASSERT_TRUE(app->RDOSession());
  EXPECT_EQ(app->RDOSession()->MAPIOBJECT(), client->Session()->MAPIOBJECT());
  ASSERT_TRUE(app->TrackedContacts());
  EXPECT_EQ(app->TrackedContacts()->FolderCount(), 0);  // the settings name no folderset
  ASSERT_TRUE(app->Monitoring());
  EXPECT_GT(app->Monitoring()->Monitors()->Count(), 0);  // the default folders
  ASSERT_TRUE(app->Toolbars());
  EXPECT_EQ(com::CallByName(app, "Toolbars").AsObject(), app->Toolbars());
  // The first run is over.
  EXPECT_FALSE(app->RegSettings()->UserFirstRun());
  EXPECT_TRUE(log.errors.empty());
}

TEST_F(ParleyholdAppTest, AClientOlderThan2000IsToldSoAndNothingStarts) {
  struct Row {
    const char* version;
    bool gated;
  } rows[] = {{"8.5.0.1234", true}, {"8", true}, {"9.0.0.2711", false}, {"12.0.0.6423", false}};
  for (const auto& r : rows) {  // the gated first: a start clears the first-run flag
    SCOPED_TRACE(r.version);
    win::MessageBoxes::Instance().Reset();
    client->SetVersion(r.version);
    Start();
    const auto& shown = win::MessageBoxes::Instance().Shown();
    if (r.gated) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].prompt, "You must be running Outlook 2000 or later to use this add-in.");
      EXPECT_EQ(shown[0].title, "Tallyweave");
      EXPECT_EQ(shown[0].style & win::vbCritical, win::vbCritical);
      EXPECT_TRUE(app->Utils());
      EXPECT_TRUE(app->RegSettings());
      EXPECT_FALSE(app->JobQueue());
      EXPECT_FALSE(app->RDOSession());
      EXPECT_TRUE(app->RegSettings()->UserFirstRun());
      // Killed already: the later Quit does nothing at all.
      const auto before = log.messages.size();
      app->Quit(true);
      EXPECT_EQ(log.messages.size(), before);
    } else {
      EXPECT_TRUE(shown.empty());
      EXPECT_TRUE(app->JobQueue());
      app->Quit(true);
    }
  }
}

TEST_F(ParleyholdAppTest, QuitWithNoJobRunningRunsWhatWaitsThenKillsEverythingOnce) {
  Start();
  int kills = 0;
  auto sink = app->Kill.Subscribe([&] { ++kills; });
  app->JobQueue()->Queue(Job("first"));
  app->JobQueue()->Queue(Job("second"));

  app->Quit(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"first ran", "second ran"}));
  EXPECT_EQ(kills, 1);
  EXPECT_EQ(Logged(kQuitLine), 1);
  EXPECT_TRUE(app->Quitting());
  // Only the utilities and the settings outlive the kill step.
  EXPECT_TRUE(app->Utils());
  EXPECT_TRUE(app->RegSettings());
  EXPECT_FALSE(app->OLApp());
  EXPECT_FALSE(app->JobQueue());
  EXPECT_FALSE(app->MAPIUtils());
  EXPECT_FALSE(app->RDOSession());

  const auto before = log.messages.size();
  app->Quit(true);
  app->Shutdown();
  EXPECT_EQ(log.messages.size(), before);
  EXPECT_EQ(kills, 1);
}

TEST_F(ParleyholdAppTest, QuitDuringAStepWaitsForItAndKeepsTheClientAliveMeanwhile) {
  struct Row {
    const char* version;
    bool companion;
  } rows[] = {{"11.0.0.8169", true}, {"9.0.0.2711", false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.version);
    journal.clear();
    client->SetVersion(r.version);
    Start();
    const auto runsBefore = CompanionRuns();
    bool killedInStep = true;
    app->JobQueue()->Queue(Job("step", [&] {
      app->Quit(true);
      killedInStep = app->JobQueue() == nullptr;
      EXPECT_EQ(CompanionRuns().size() > runsBefore.size(), r.companion);
    }));
    app->JobQueue()->Queue(Job("next"));
    win::MessageLoop::Instance().RunUntilIdle();

    EXPECT_FALSE(killedInStep);
    EXPECT_EQ(journal, (std::vector<std::string>{"step ran", "next ran"}));
    EXPECT_FALSE(app->JobQueue());
    const auto runs = CompanionRuns();
    if (r.companion) {
      ASSERT_GT(runs.size(), runsBefore.size());
      // Let go in the kill step.
      EXPECT_NE(runs.substr(runsBefore.size()).find(" to "), std::string::npos) << runs;
    } else {
      EXPECT_EQ(runs, runsBefore);
    }
  }
}

// A companion that cannot be had still leaves the add-in to stop after the step.
TEST_F(ParleyholdAppTest, ACompanionThatFailsNeverKeepsTheAddinFromStopping) {
  class Refusing : public com::Object {
   public:
    com::Variant Invoke(std::string_view, com::Args&) override {
      com::Raise(70, "KeepAlive", "Permission denied");
    }
  };
  struct Row {
    const char* what;
    com::Factory factory;
    std::int32_t number;
  } rows[] = {
      {"cannot be created", []() -> com::ObjectPtr { com::Raise(429); }, 429},
      {"refuses Initialize", [] { return std::make_shared<Refusing>(); }, 70},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    journal.clear();
    log.errors.clear();
    testsupport::ScopedClass companion("PLHKeepAlive.KeepAlive", r.factory);
    Start();
    int kills = 0;
    auto sink = app->Kill.Subscribe([&] { ++kills; });
    bool raised = false;
    app->JobQueue()->Queue(Job("step", [&] {
      try {
        app->Quit(true);
      } catch (...) {
        raised = true;
      }
    }));
    app->JobQueue()->Queue(Job("next"));
    win::MessageLoop::Instance().RunUntilIdle();

    EXPECT_TRUE(raised);
    ASSERT_FALSE(log.errors.empty());
    EXPECT_EQ(log.errors[0].Number, r.number);
    EXPECT_EQ(log.errors[0].Procedure, "Quit");
    EXPECT_EQ(journal, (std::vector<std::string>{"step ran", "next ran"}));
    EXPECT_EQ(kills, 1);
  }
}

// The user's Abort All is flushing the queue when the client closes: the
// refused pause does not stop the quit, and every waiting job is aborted
// through its own Abort before the kill step.
TEST_F(ParleyholdAppTest, QuitDuringAFlushStillStopsAndAbortsEveryWaitingJob) {
  Start();
  int kills = 0;
  auto sink = app->Kill.Subscribe([&] { ++kills; });
  bool raised = false;
  auto queue = app->JobQueue();
  queue->Queue(Job("first", [&] {
    try {
      app->Quit(true);
    } catch (...) {
      raised = true;
    }
  }));
  queue->Queue(Job("second"));
  queue->Queue(Job("third"));

  queue->Flush(true);
  win::MessageLoop::Instance().RunUntilIdle();
  EXPECT_FALSE(raised);
  EXPECT_EQ(journal, (std::vector<std::string>{"first aborted", "second aborted", "third aborted"}));
  EXPECT_EQ(kills, 1);
  EXPECT_TRUE(log.errors.empty());
}

// The client closes inside a step of a run that itself runs inside another
// job's step (the options page paused and resumed the queue while the outer
// job let the platform work). The outer step ends first; what still waits
// then runs, instead of being dropped by the kill step.
TEST_F(ParleyholdAppTest, ShutdownInsideAnotherJobsStepWaitsForThatStep) {
  Start();
  auto queue = app->JobQueue();
  bool killedInOuterStep = true;
  queue->Queue(Job("outer", [&] {
    bool state = true;
    app->PauseJobQueue(state);
    state = false;
    app->PauseJobQueue(state);
    win::MessageLoop::Instance().AdvanceBy(20);  // the next tick arrives inside this step
    killedInOuterStep = app->JobQueue() == nullptr;
  }));
  queue->Queue(Job("inner", [&] { app->Quit(true); }));
  queue->Queue(Job("last"));

  win::MessageLoop::Instance().RunUntilIdle();
  EXPECT_FALSE(killedInOuterStep);
  EXPECT_EQ(journal, (std::vector<std::string>{"outer ran", "inner ran", "last ran"}));
  EXPECT_FALSE(app->JobQueue());
  EXPECT_EQ(Logged(kQuitLine), 1);
}

TEST_F(ParleyholdAppTest, AShutdownThatFailsStillRunsTheKillStep) {
  app = std::make_shared<ParleyholdApp>();  // never started: it has no queue
  int kills = 0;
  auto sink = app->Kill.Subscribe([&] { ++kills; });
  app->Shutdown();
  EXPECT_EQ(kills, 1);
  ASSERT_FALSE(log.errors.empty());
  EXPECT_EQ(log.errors[0].Number, 91);
  EXPECT_EQ(log.errors[0].Procedure, "Shutdown");
}

TEST_F(ParleyholdAppTest, TheCommandBarStartsUnlessNeverLoadedFollowsItsSwitchAndStopsWithTheAddin) {
  auto watchers = [&] { return client->Explorers()->NewExplorer.Count(); };
  {
    RegSettings never;
    never.Read(false, false, false);
    never.SetNeverLoadToolbars(true);
    never.SetShowPLH2Buttons(true);  // only NeverLoadToolbars decides
    never.Save(false);
  }
  Start();
  EXPECT_FALSE(app->Toolbars());
  EXPECT_EQ(watchers(), 0u);
  app->Quit(true);

  {
    RegSettings load;
    load.Read(false, false, false);
    load.SetNeverLoadToolbars(false);
    load.SetShowPLH2Buttons(false);
    load.Save(false);
  }
  Start();
  ASSERT_TRUE(app->Toolbars());
  EXPECT_EQ(watchers(), 1u);
  // The user switches the buttons on, then off, on the options page.
  for (const bool on : {true, false}) {
    auto next = std::make_shared<RegSettings>();
    next->Read(false, false, false);
    next->SetShowPLH2Buttons(on);
    app->SetRegSettings(next);
    EXPECT_EQ(testsupport::BarCount(explorer, "PLH"), on ? 1 : 0) << on;
  }
  EXPECT_TRUE(log.errors.empty());

  app->Quit(true);
  EXPECT_FALSE(app->Toolbars());
  EXPECT_EQ(watchers(), 0u);
}

// The command-bar manager cannot watch a note whose window handle cannot be
// read, so it cannot start: the user is told, and everything else starts.
TEST_F(ParleyholdAppTest, ACommandBarThatCannotStartIsShownAndTheRestStartsWithoutIt) {
  ShowUnwatchableNote();
  Start();

  EXPECT_FALSE(app->Toolbars());
  EXPECT_EQ(client->Explorers()->NewExplorer.Count(), 0u);  // no manager left watching
  ASSERT_TRUE(app->Monitoring());
  EXPECT_GT(app->Monitoring()->Monitors()->Count(), 0);
  ASSERT_TRUE(app->JobQueue());
  EXPECT_TRUE(app->JobQueue()->QueueEnabled());
  EXPECT_FALSE(app->RegSettings()->UserFirstRun());
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0].Message, "Unable to get hWnd for Note window");
  EXPECT_EQ(log.errors[0].Procedure, "Initialize");
  const auto& shown = win::MessageBoxes::Instance().Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].prompt.find("Unable to get hWnd for Note window"), std::string::npos) << shown[0].prompt;
  EXPECT_EQ(shown[0].style & win::vbCritical, win::vbCritical);

  // It runs, so its quit is the orderly one.
  app->Quit(true);
  EXPECT_EQ(Logged(kQuitLine), 1);
  EXPECT_FALSE(app->Monitoring());
}

// Buttons switched on in a session whose command bar failed to start cannot
// show: the user who switched them on is told so, once.
TEST_F(ParleyholdAppTest, ButtonsSwitchedOnWithoutACommandBarAreToldOnce) {
  auto note = ShowUnwatchableNote();
  Start();
  ASSERT_FALSE(app->Toolbars());
  win::MessageBoxes::Instance().Reset();
  const std::string told =
      "The command bar cannot be shown in this session because it could not be started when Outlook "
      "started. Restart Outlook to try again.";

  for (const bool on : {false, true, false, true}) {
    auto next = std::make_shared<RegSettings>();
    next->Read(false, false, false);
    next->SetShowPLH2Buttons(on);
    app->SetRegSettings(next);
  }
  const auto& shown = win::MessageBoxes::Instance().Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].prompt, told);
  EXPECT_EQ(shown[0].style & win::vbExclamation, win::vbExclamation);
  EXPECT_EQ(log.Warnings(), std::vector<std::string>{
                                "The buttons were switched on, but the command bar cannot be shown in this "
                                "session: it failed to start"});
  EXPECT_EQ(testsupport::BarCount(explorer, "PLH"), 0);

  // A command bar that started, or that the settings never load, says nothing.
  for (const bool never : {false, true}) {
    SCOPED_TRACE(never);
    note->GetInspector()->SetWindowUnavailable(false);
    app->Quit(true);
    {
      RegSettings start;
      start.Read(false, false, false);
      start.SetShowPLH2Buttons(false);
      start.SetNeverLoadToolbars(never);
      start.Save(false);
    }
    Start();
    win::MessageBoxes::Instance().Reset();
    auto next = std::make_shared<RegSettings>();
    next->Read(false, false, false);
    next->SetShowPLH2Buttons(true);
    app->SetRegSettings(next);
    EXPECT_TRUE(win::MessageBoxes::Instance().Shown().empty());
  }
}

TEST_F(ParleyholdAppTest, NewSettingsAreSavedMovedAndAnnouncedOnce) {
  struct Row {
    const char* what;
    bool multiUser;
    bool inMachineHive;
  } rows[] = {{"same hive", false, false}, {"for every user", true, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    Start();
    auto old = app->RegSettings();
    std::vector<std::shared_ptr<RegSettings>> announced;
    auto sink = app->RegSettingsChanged.Subscribe([&](const auto& o) { announced.push_back(o); });
    auto other = std::make_shared<testsupport::NotingSink>();
    auto advised = com::Advise(app, other);

    auto next = std::make_shared<RegSettings>();
    next->Read(false, false, false);
    next->SetMultiUser(r.multiUser);
    next->SetAuditTrail(!old->AuditTrail());
    app->SetRegSettings(next);

    EXPECT_EQ(app->RegSettings(), next);
    EXPECT_EQ(announced, (std::vector<std::shared_ptr<RegSettings>>{old}));
    EXPECT_EQ(other->heard, (std::vector<std::string>{"RegSettingsChanged"}));
    EXPECT_EQ(other->argument.AsObject(), old);
    // Saved: a fresh read sees the change.
    RegSettings reread;
    reread.Read(false, false, false);
    EXPECT_EQ(reread.AuditTrail(), next->AuditTrail());
    if (r.multiUser != old->MultiUser()) {
      EXPECT_EQ(LoadKeyIn(reg::HKEY_LOCAL_MACHINE), r.inMachineHive);
      EXPECT_EQ(LoadKeyIn(reg::HKEY_CURRENT_USER), !r.inMachineHive);
    }
    app->Quit(true);
  }
}

// A step after the new settings went live fails: they are still announced,
// and the error reaches the caller after that.
TEST_F(ParleyholdAppTest, SettingsWhoseApplyingFailsAreStillAnnouncedThenTheErrorIsRaised) {
  Start();
  auto old = app->RegSettings();
  int announced = 0;
  auto sink = app->RegSettingsChanged.Subscribe([&](const auto& o) {
    ++announced;
    EXPECT_EQ(o, old);
  });
  app->Utils()->Kill();  // the client's version can no longer be told

  auto next = std::make_shared<RegSettings>();
  next->Read(false, false, false);
  try {
    app->SetRegSettings(next);
    ADD_FAILURE() << "no error";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), 91);
  }
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(app->RegSettings(), next);
}

TEST_F(ParleyholdAppTest, SendsAreCancelledOnlyInsideTheAddinsOwnSaves) {
  Start();
  auto mail = NewMail();
  struct Row {
    bool insideSave;
    bool passed;
    bool expected;
  } rows[] = {{false, false, false}, {false, true, true}, {true, false, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "inside a save " << r.insideSave << ", passed " << r.passed);
    if (r.insideSave) app->Utils()->PreSaveItem();
    bool cancel = r.passed;
    client->ItemSend.Raise(mail, &cancel);
    if (r.insideSave) app->Utils()->PostSaveItem();
    EXPECT_EQ(cancel, r.expected);
  }
}

TEST_F(ParleyholdAppTest, WithoutTheOptionsPageTheUserIsToldAndNoPageIsAdded) {
  Start();
  auto pages = client->ShowOptionsDialog();
  EXPECT_EQ(pages->Count(), 0);
  const auto& shown = win::MessageBoxes::Instance().Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].prompt.find("Please reinstall this product."), std::string::npos) << shown[0].prompt;
  EXPECT_EQ(Logged("Could not create class: Parleyview.OutlookPropertiesPage"), 1);
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0].Procedure, "OLApp_OptionsPagesAdd");
}

TEST_F(ParleyholdAppTest, EachOptionsDialogGetsAFreshPageThatCallsBackLateBound) {
  Start();
  testsupport::OptionsPageStandIn page;
  const auto& handed = page.handed;
  auto first = client->ShowOptionsDialog();
  auto second = client->ShowOptionsDialog();
  ASSERT_EQ(first->Count(), 1);
  ASSERT_EQ(second->Count(), 1);
  EXPECT_NE(first->Item(1), second->Item(1));
  EXPECT_EQ(first->Caption(1), "Tallyweave");
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_EQ(handed[0], app);

  // What the page calls: the queue paused by reference while it is open.
  com::Args state{true};
  handed[0]->Invoke("PauseJobQueue", state);
  EXPECT_TRUE(state[0].AsBool());
  EXPECT_TRUE(app->JobQueue()->Paused());
  // Pausing during a flush is refused, and the refusal reaches the page.
  app->JobQueue()->Queue(Job("flushing", [&] {
    com::Args again{true};
    try {
      handed[0]->Invoke("PauseJobQueue", again);
      ADD_FAILURE() << "paused during a flush";
    } catch (const com::Error& e) {
      EXPECT_EQ(e.Number(), 5);
    }
  }));
  app->JobQueue()->Flush(false);
  EXPECT_EQ(journal, (std::vector<std::string>{"flushing ran"}));

  auto settings = std::make_shared<RegSettings>();
  settings->Read(false, false, false);
  com::Args apply{settings};
  handed[0]->Invoke("RegSettings", apply);
  EXPECT_EQ(app->RegSettings(), settings);
  EXPECT_EQ(com::CallByName(handed[0], "RegSettings").AsObject(), settings);
  EXPECT_EQ(com::CallByName(handed[0], "Utils").AsObject(), app->Utils());
}

// What the options library and the add-in's own callback jobs call by name:
// a property is read with no argument and written with one; any other
// number of arguments, to a property or a method, is refused with error 5
// before anything is done.
TEST_F(ParleyholdAppTest, LateBoundCallsAreRefusedTheWrongNumberOfArguments) {
  Start();
  EXPECT_TRUE(com::CallByName(app, "CancelItemSend", {true}).IsEmpty());
  EXPECT_TRUE(com::CallByName(app, "cancelitemsend").AsBool());
  com::CallByName(app, "IgnoreSentEMail", {false});
  EXPECT_FALSE(com::CallByName(app, "Quitting").AsBool());
  struct Row {
    const char* member;
    com::Args args;
  } rows[] = {
      {"CancelItemSend", {false, false}},
      {"Utils", {com::ObjectPtr{}, com::ObjectPtr{}}},
      {"TrackedContacts", {1}},
      {"Monitoring", {1}},
      {"Quitting", {true}},
      {"dbgLinger", {1}},
      {"Shutdown", {true}},
      {"Initialize", {}},
      {"Initialize", {com::ObjectPtr{}, "Parleyhold.Connect"}},
      {"Quit", {}},
      {"Quit", {true, true}},
      {"PauseJobQueue", {}},
      {"PauseJobQueue", {true, true}},
      {"IgnoreSentEMail", {}},
      {"IgnoreSentEMail", {true, true}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.member) + " with " + std::to_string(r.args.size()));
    EXPECT_EQ(com::ErrorNumberOf([&] { com::CallByName(app, r.member, r.args); }), com::errInvalidCall);
  }
  EXPECT_TRUE(com::CallByName(app, "CancelItemSend").AsBool());
  EXPECT_TRUE(app->Utils());
  EXPECT_FALSE(app->Quitting());
  EXPECT_FALSE(app->JobQueue()->Paused());
  EXPECT_EQ(com::ErrorNumberOf([&] { com::CallByName(app, "NoSuchMember"); }), com::errNoSuchMember);
}

// Other deliverables read each folderset by name through the application
// object, as the page is handed it: its name and how many addresses its
// cache holds; not past the add-in's kill.
TEST_F(ParleyholdAppTest, TheFoldersetsAnswerByNameWhatTheirCachesHoldUntilTheKill) {
  auto clients = b.AddFolder(box->RootFolder(), "Clients", mapi::olContactItem);
  b.AddContact(clients, "Ruth Ames", "ruth@ames.example");
  b.AddContact(clients, "Sam Okafor", "sam@okafor.example");
  RegSettings settings;
  settings.Read(false, false, false);
  settings.ContactFolderEntryIDs()->Add(clients->EntryID());
  settings.ContactFolderStoreIDs()->Add(box->StoreID());
  settings.SetFoldersetCount(1);
  settings.Save(false);
  Start();
  win::MessageLoop::Instance().RunUntilIdle();

  const auto tracked = com::CallByName(AppAsThePageSeesIt(), "TrackedContacts").AsObject();
  ASSERT_EQ(com::CallByName(tracked, "FolderCount").AsLong(), 1);
  const auto folder = com::CallByName(tracked, "Folders", {1}).AsObject();
  EXPECT_EQ(com::CallByName(folder, "Name").AsString(), "Clients");
  EXPECT_TRUE(com::CallByName(folder, "Cached").AsBool());
  EXPECT_EQ(com::CallByName(folder, "CacheCount").AsLong(), 2);
  EXPECT_EQ(com::ErrorNumberOf([&] { com::CallByName(tracked, "Folders", {2}); }), com::errSubscript);

  app->Quit(true);
  EXPECT_EQ(com::ErrorNumberOf([&] { com::CallByName(tracked, "FolderCount"); }), com::errObjectNotSet);
}

TEST_F(ParleyholdAppTest, TheClientsQuitEventIsOnlyNotedWhileTheAddinLives) {
  struct Row {
    const char* what;
    const char* version;
    bool unloadInStep;
    std::vector<std::string> lines;
  } rows[] = {
      {"before any window closed",
       "11.0.0.8169",
       false,
       {"OLApp Quit event fired before last window's Close event.  This should never occur!"}},
      {"on 2000", "9.0.0.2711", false, {}},
      {"after the user unloaded the add-in",
       "11.0.0.8169",
       true,
       {"ParleyholdApp Quit method called, pQuitting = False",
        "User manually unloaded PLH and then quit Outlook before job step' could complete its current chunk "
        "of work."}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    client->SetVersion(r.version);
    Start();
    log.messages.clear();
    if (r.unloadInStep) {
      app->JobQueue()->Queue(Job("step", [&] {
        app->Quit(false);
        client->SimulateQuit();
      }));
      win::MessageLoop::Instance().RunUntilIdle();
    } else {
      client->SimulateQuit();
      app->Quit(true);
    }
    std::vector<std::string> lines;
    for (const auto& m : Messages())
      if (m.find("Quit") != std::string::npos || m.find("unloaded") != std::string::npos) lines.push_back(m);
    if (!r.unloadInStep) std::erase(lines, std::string(kQuitLine));
    EXPECT_EQ(lines, r.lines);
  }
}

TEST_F(ParleyholdAppTest, TheDebuggingAidLingersWhileOtherJobsWait) {
  Start();
  auto queue = app->JobQueue();
  bool state = true;
  app->PauseJobQueue(state);
  queue->Queue(Job("waiting"));
  com::CallByName(app, "dbgLinger");
  EXPECT_EQ(queue->QueuedJobsCount(), 2);
  EXPECT_FALSE(queue->OnlySupportTasks());
  state = false;
  app->PauseJobQueue(state);
  win::MessageLoop::Instance().RunUntilIdle();
  EXPECT_EQ(journal, (std::vector<std::string>{"waiting ran"}));
  EXPECT_EQ(queue->QueuedJobsCount(), 0);
  EXPECT_TRUE(queue->OnlySupportTasks());
}

}  // namespace
