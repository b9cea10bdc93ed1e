// Install and Uninstall through staging windows, windows opening, switching
// and closing around them, and a second run that finds the permanent bars.
#include <gtest/gtest.h>

#include <map>

#include "WardenFixture.h"

namespace {

class InstallTest : public WardenFixture {
 protected:
  // Explorers get the bar "PLH" with "A" and "B", inspectors the bar "PLH" with "C".
  void Declare(const std::shared_ptr<DeckWarden>& d) {
    d->SpecifyBar("PLH", dwkExplorer);
    d->SpecifyBar("PLH", dwkInspector);
    d->SpecifyControl("A", office::ControlButton, dwkExplorer, "PLH");
    d->SpecifyControl("B", office::ControlButton, dwkExplorer, "PLH");
    d->SpecifyControl("C", office::ControlButton, dwkInspector, "PLH");
  }

  // Every open window carries the bar and its class's buttons exactly once
  // when installed, and nothing of them otherwise.
  void ExpectEveryWindow(bool installed) {
    const int one = installed ? 1 : 0;
    for (int i = 1; i <= app->Explorers()->Count(); ++i) {
      auto e = app->Explorers()->Item(i);
      EXPECT_EQ(BarCount(e, "PLH"), one) << "explorer " << i;
      EXPECT_EQ(Instances(e, "A").size(), static_cast<std::size_t>(one)) << "explorer " << i;
      EXPECT_EQ(Instances(e, "B").size(), static_cast<std::size_t>(one)) << "explorer " << i;
      EXPECT_TRUE(Instances(e, "C").empty()) << "explorer " << i;
    }
    for (int i = 1; i <= app->Inspectors()->Count(); ++i) {
      auto w = app->Inspectors()->Item(i);
      EXPECT_EQ(BarCount(w, "PLH"), one) << "inspector " << i;
      EXPECT_EQ(Instances(w, "C").size(), static_cast<std::size_t>(one)) << "inspector " << i;
      EXPECT_TRUE(Instances(w, "A").empty()) << "inspector " << i;
    }
  }

  // From now on, what each window that opens is shown on, in order.
  void RecordOpenings() {
    auto opened = std::make_shared<std::vector<std::string>>();
    m_Recording.push_back(app->Explorers()->NewExplorer.Subscribe(
        [opened](const auto& e) { opened->push_back("explorer " + e->CurrentFolder()->Name()); }));
    m_Recording.push_back(app->Inspectors()->NewInspector.Subscribe([opened](const auto& i) {
      auto item = i->CurrentItem();
      opened->push_back((item->EntryID().empty() ? "new " : "existing ") + item->MessageClass());
    }));
    m_Opened = opened;
  }
  std::vector<std::string> Opened() const { return *m_Opened; }

  std::vector<com::Subscription> m_Recording;
  std::shared_ptr<std::vector<std::string>> m_Opened;
};

TEST_F(InstallTest, BarsAndButtonsArePresentOnceInEveryMatchingWindowWhateverTheOrder) {
  // e: open an explorer, i: open an inspector, x/y: close the first explorer/inspector,
  // s: switch to the first explorer, N: install, U: uninstall.
  const char* scripts[] = {"eiN", "NeiixU", "eNNeisyU", "ieNxeyiUNe", "eiNUUNNe"};
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    auto d = DeckWarden::Create();
    auto explorer = Explorer();  // the user's main window stays open throughout
    d->Initialize(app, "X.Connect", false);
    Declare(d);
    bool installed = false;
    for (const char* step = script; *step; ++step) {
      SCOPED_TRACE(std::string("after ") + *step);
      switch (*step) {
        case 'e':
          Explorer(ol::olFolderContacts);
          break;
        case 'i':
          Inspector();
          break;
        case 'x':
          app->Explorers()->Item(app->Explorers()->Count() > 1 ? 2 : 1)->Close();
          break;
        case 'y':
          if (app->Inspectors()->Count() > 0) app->Inspectors()->Item(1)->Close(ol::olDiscard);
          break;
        case 's':
          explorer->Display();
          break;
        case 'N':
          d->Install();
          installed = true;
          break;
        case 'U':
          d->Uninstall();
          installed = false;
          break;
      }
      ExpectEveryWindow(installed);
    }
    if (!installed) {
      // Nothing permanent is left for the next run either.
      EXPECT_TRUE(office::SavedLayout::Instance().Empty());
    }
    d->Kill();
    while (app->Inspectors()->Count() > 0) app->Inspectors()->Item(1)->Close(ol::olDiscard);
    while (app->Explorers()->Count() > 0) app->Explorers()->Item(1)->Close();
    office::SavedLayout::Instance().Reset();
  }
}

TEST_F(InstallTest, ASecondRunFindsItsPermanentBarsAgainAndMakesNoDuplicates) {
  {
    auto explorer = Explorer();
    dw->Initialize(app, "X.Connect", false);
    Declare(dw);
    dw->Install();
    dw->Kill();
    explorer->Close();
  }
  const std::string saved = office::SavedLayout::Instance().Format();

  // The next run: a fresh host whose layout comes from what the last one saved.
  office::SavedLayout::Instance().Reset();
  ASSERT_TRUE(office::SavedLayout::Instance().Parse(saved));
  auto nextApp = ol::Application::Create(session);
  auto explorer = nextApp->OpenExplorer(Default(ol::olFolderInbox));
  auto next = DeckWarden::Create();
  auto log = std::make_shared<EventLog>();
  auto connection = com::Advise(next, log);
  next->Initialize(nextApp, "X.Connect", false);
  Declare(next);

  explorer->Display();  // no Install: the bar and buttons are found by name and tag
  EXPECT_EQ(log->calls, (std::vector<std::string>{"UpdateBar PLH", "UpdateControl A", "UpdateControl B"}));
  Button(explorer, "A")->Execute();
  EXPECT_EQ(log->Count("ButtonClicked A"), 1u);

  next->Install();
  EXPECT_EQ(BarCount(explorer, "PLH"), 1);
  EXPECT_EQ(Instances(explorer, "A").size(), 1u);
  next->Uninstall();
  next->Kill();
  EXPECT_TRUE(office::SavedLayout::Instance().Empty());
}

TEST_F(InstallTest, StagingWindowsAreTheSetTheDeclarationsNeedAndAllCloseAgain) {
  struct Row {
    const char* name;
    const char* version;
    bool itemTypeControl;
    bool userWindows;
    std::vector<std::string> staged;
  };
  const std::vector<std::string> full = {"new IPM.Appointment", "new IPM.Contact",   "new IPM.Activity",
                                         "new IPM.Note",        "existing IPM.Note", "new IPM.Task",
                                         "explorer Calendar",   "explorer Contacts", "explorer Journal",
                                         "explorer Notes",      "explorer Inbox",    "explorer Tasks"};
  const Row rows[] = {
      {"2000, windows open", "9.0.0.2711", false, true, {}},
      {"later, windows open", "12.0.0.6423", false, true, {"existing IPM.Note"}},
      {"later, no window",
       "12.0.0.6423",
       false,
       false,
       {"new IPM.Note", "existing IPM.Note", "explorer Inbox"}},
      {"2000, no window, item type", "9.0.0.2711", true, false, {"new IPM.Note", "explorer Inbox"}},
      {"later, item type", "12.0.0.6423", true, true, full},
  };
  b.AddItem(Store(ol::olFolderInbox), "IPM.Note", "first mail");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    app->SetVersion(row.version);
    std::shared_ptr<ol::Explorer> explorer;
    std::shared_ptr<ol::Inspector> inspector;
    if (row.userWindows) {
      explorer = Explorer();
      inspector = Inspector();
    }
    const auto drafts = Store(ol::olFolderDrafts)->Messages().size();
    auto d = DeckWarden::Create();
    auto log = std::make_shared<EventLog>();
    auto connection = com::Advise(d, log);
    d->Initialize(app, "X.Connect", false);
    d->SpecifyControl("A", office::ControlButton, dwkExplorer, "Standard", 0, 1,
                      row.itemTypeControl ? 0 : -1);
    RecordOpenings();
    d->Install();
    EXPECT_EQ(Opened(), row.staged);
    EXPECT_EQ(app->Explorers()->Count(), row.userWindows ? 1 : 0);
    EXPECT_EQ(app->Inspectors()->Count(), row.userWindows ? 1 : 0);
    EXPECT_EQ(Store(ol::olFolderDrafts)->Messages().size(), drafts);  // the new items were discarded
    // Its own staging windows closing is no end of the mail client's windows.
    EXPECT_EQ(log->Count("OutlookClosed"), 0u);
    EXPECT_EQ(com::ErrorNumberOf([&] { d->Uninstall(); }), 0);
    d->Kill();
    if (inspector) inspector->Close(ol::olDiscard);
    if (explorer) explorer->Close();
  }
}

TEST_F(InstallTest, AMailItemTheUserHasOpenKeepsItsWindow) {
  auto explorer = Explorer();
  auto item = ns->GetItemFromID(b.AddItem(Store(ol::olFolderInbox), "IPM.Note", "being read")->EntryID());
  item->Display();
  auto inspector = item->GetInspector();
  dw->Initialize(app, "X.Connect", false);
  dw->SpecifyControl("C", office::ControlButton, dwkInspector, "Standard");
  dw->Install();
  EXPECT_TRUE(inspector->IsOpen());
  EXPECT_EQ(Instances(inspector, "C").size(), 1u);
}

TEST_F(InstallTest, TheSearchForAnExistingMailItemLooksWhereItShould) {
  struct Row {
    const char* name;
    std::function<void(mapi::MailboxBuilder&, const std::shared_ptr<mapi::Store>&)> fill;
    const char* found;  // the subject of the staged existing item, or null
  };
  const Row rows[] = {
      {"a mail in the Inbox",
       [](auto& m, const auto& s) {
         m.AddItem(s->DefaultFolder(ol::olFolderInbox), "IPM.Note", "inbox mail");
       },
       "inbox mail"},
      {"an Inbox with posts only, a mail in another store",
       [](auto& m, const auto& s) {
         m.AddItem(s->DefaultFolder(ol::olFolderInbox), "IPM.Post", "post");
         auto pub = m.AddStore("Public Folders");
         m.AddItem(m.AddFolder(pub->RootFolder(), "Shared", ol::olMailItem), "IPM.Note", "shared mail");
       },
       "shared mail"},
      {"a mail below a mail folder that holds items",
       [](auto& m, const auto& s) {
         auto inbox = s->DefaultFolder(ol::olFolderInbox);
         m.AddItem(inbox, "IPM.Post", "post");
         m.AddItem(m.AddFolder(inbox, "Sub", ol::olMailItem), "IPM.Note", "hidden mail");
       },
       nullptr},
      {"no mail anywhere", [](auto&, const auto&) {}, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    mapi::MailboxBuilder m;
    auto store = m.AddMailbox("Mailbox - Bea");
    row.fill(m, store);
    auto otherApp = ol::Application::Create(m.GetSession());
    auto explorer = otherApp->OpenExplorer(otherApp->Session()->GetDefaultFolder(ol::olFolderInbox));
    std::vector<std::string> staged;
    auto s = otherApp->Inspectors()->NewInspector.Subscribe(
        [&](const auto& i) { staged.push_back(i->CurrentItem()->Subject()); });
    auto d = DeckWarden::Create();
    d->Initialize(otherApp, "X.Connect", false);
    d->SpecifyBar("PLH", dwkExplorer);
    d->Install();
    // The manager opens a new mail when no inspector is open; the search comes after.
    ASSERT_FALSE(staged.empty());
    staged.erase(staged.begin());
    EXPECT_EQ(staged, row.found ? std::vector<std::string>{row.found} : std::vector<std::string>{});
    EXPECT_EQ(BarCount(explorer, "PLH"), 1);  // the installation went on
    d->Kill();
  }
}

TEST_F(InstallTest, FailuresOfOneWindowOrOneDeclarationLeaveTheRestInstalled) {
  auto explorer = Explorer();
  dw->Initialize(app, "X.Connect", false);
  dw->SpecifyBar("First", dwkExplorer);
  dw->SpecifyBar("Second", dwkExplorer);
  dw->SpecifyControl("A", office::ControlButton, dwkExplorer, "Second");
  dw->SpecifyControl("C", office::ControlButton, dwkInspector, "Standard");
  office::Faults::Instance().FailWhen(
      office::Op::BarAdd, [](const office::Operation& op) { return op.name == "First"; }, 5);
  StoreFaults().FailNext(mapi::Op::OpenWindow, 5);  // the staging inspector on a new mail
  events->onEvent = [](std::string_view event, com::Args&) {
    if (event == "BarCreated") com::Raise(com::errInvalidCall);  // a client's failing handler
  };
  dw->Install();
  EXPECT_EQ(BarCount(explorer, "First"), 0);
  EXPECT_EQ(BarCount(explorer, "Second"), 1);
  EXPECT_EQ(Instances(explorer, "A").size(), 1u);
  EXPECT_EQ(events->Count("BarCreated Second"), 1u);
  EXPECT_EQ(app->Inspectors()->Count(), 0);
}

// A staging window that refuses to close stays open, hidden: it is closed
// when the user's last window goes, so that the manager sees the client's
// end, or when the manager is killed.
TEST_F(InstallTest, AStagingWindowThatRefusedToCloseGoesWithTheUsersLastWindowOrTheManager) {
  struct Row {
    const char* what;
    std::function<void(const std::shared_ptr<ol::Inspector>&)> end;
    std::size_t outlookClosed;
  } rows[] = {
      {"the user's last window closes", [](const auto& inspector) { inspector->Close(ol::olDiscard); }, 1},
      {"the manager is killed", [&](const auto&) { dw->Kill(); }, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    dw = DeckWarden::Create();
    events->calls.clear();
    sink = com::Advise(dw, events);
    auto inspector = Inspector();  // the user's only window: an explorer is staged
    dw->Initialize(app, "X.Connect", false);
    Declare(dw);
    StoreFaults().FailWhen(
        mapi::Op::CloseWindow, [](const mapi::Operation& op) { return op.text == "Explorer"; }, 5, {}, 1);
    dw->Install();
    ASSERT_EQ(app->Explorers()->Count(), 1);  // the staging explorer, which refused

    r.end(inspector);
    EXPECT_EQ(app->Explorers()->Count(), 0);
    EXPECT_EQ(events->Count("OutlookClosed"), r.outlookClosed);
    EXPECT_EQ(ErrorOf([&] { dw->Install(); }).second, "DeckWarden has been destroyed");
    if (inspector->IsOpen()) inspector->Close(ol::olDiscard);
  }
}

// An installation whose bar cannot be added again to one window leaves that
// window without it, the others installed, and the saved layout with it: a
// later uninstallation still takes it out of the layout.
TEST_F(InstallTest, ABarThatOneWindowCannotTakeAgainIsStillUninstalledFromTheSavedLayout) {
  auto first = Explorer();
  auto second = Explorer(ol::olFolderContacts);
  dw->Initialize(app, "X.Connect", false);
  Declare(dw);
  dw->Install();
  office::Faults::Instance().FailWhen(
      office::Op::BarAdd, [&](const office::Operation& op) { return op.name == "PLH"; }, 5, 1);
  dw->Install();
  EXPECT_EQ(BarCount(first, "PLH"), 0);
  EXPECT_EQ(BarCount(second, "PLH"), 1);
  EXPECT_EQ(Instances(second, "A").size(), 1u);

  second->Close();
  dw->Uninstall();
  EXPECT_TRUE(office::SavedLayout::Instance().Empty()) << office::SavedLayout::Instance().Format();
  EXPECT_EQ(BarCount(Explorer(ol::olFolderCalendar), "PLH"), 0);
  EXPECT_EQ(app->Explorers()->Count(), 2);  // the staging explorer closed again
  EXPECT_EQ(app->Inspectors()->Count(), 0);
}

TEST_F(InstallTest, AClientMayKillTheManagerFromAnyOfItsHandlers) {
  b.AddItem(Store(ol::olFolderInbox), "IPM.Note", "first mail");  // staged in an inspector too
  for (const char* killer : {"BarCreated", "ControlCreated", "UpdateControl", "ButtonClicked"}) {
    SCOPED_TRACE(killer);
    auto explorer = Explorer();
    auto d = DeckWarden::Create();
    auto log = std::make_shared<EventLog>();
    log->onEvent = [&](std::string_view event, com::Args&) {
      if (event == killer) d->Kill();
    };
    auto connection = com::Advise(d, log);
    d->Initialize(app, "X.Connect", false);
    Declare(d);
    d->Install();
    explorer->Display();
    if (auto button = Button(explorer, "A")) button->Execute();
    EXPECT_TRUE(std::any_of(log->calls.begin(), log->calls.end(),
                            [&](const std::string& call) { return call.starts_with(killer); }));
    EXPECT_EQ(ErrorOf([&] { d->Install(); }).second, "DeckWarden has been destroyed");
    // The staging windows closed all the same.
    EXPECT_EQ(app->Explorers()->Count(), 1);
    EXPECT_EQ(app->Inspectors()->Count(), 0);
    explorer->Close();
    office::SavedLayout::Instance().Reset();
  }
}

TEST_F(InstallTest, ABarNamedLikeOneOfTheHostsIsUsedAsItIsAndNeverDeleted) {
  auto explorer = Explorer();
  dw->Initialize(app, "X.Connect", false);
  dw->SpecifyBar("Standard", dwkExplorer);
  dw->Install();
  EXPECT_EQ(events->Count("BarCreated Standard"), 1u);
  EXPECT_TRUE(BarsOf(explorer)->Item("Standard")->BuiltIn());
  dw->Uninstall();
  EXPECT_EQ(BarCount(explorer, "Standard"), 1);
}

}  // namespace
