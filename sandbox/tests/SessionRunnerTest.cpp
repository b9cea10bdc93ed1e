// The session runner, driven in process around the test-only add-in.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>

#include "addin/core/ItemMarkers.h"
#include "errorlog/FaultbookProxy.h"
#include "errorlog/tests/Probe.h"
#include "host/com/Error.h"
#include "host/com/ErrorNumberOf.h"
#include "host/com/Text.h"
#include "host/forms/CheckBox.h"
#include "host/forms/CommandButton.h"
#include "host/forms/Form.h"
#include "host/forms/Grid.h"
#include "host/forms/ListView.h"
#include "host/forms/OptionButton.h"
#include "host/forms/TextBox.h"
#include "host/forms/TreeView.h"
#include "host/mapi/Folder.h"
#include "host/mapi/ItemFields.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"
#include "host/mapi/Tags.h"
#include "host/outlook/Application.h"
#include "host/outlook/COMAddIn.h"
#include "host/outlook/Constants.h"
#include "host/outlook/Explorers.h"
#include "host/outlook/Inspectors.h"
#include "host/outlook/Item.h"
#include "host/outlook/Items.h"
#include "host/outlook/MAPIFolder.h"
#include "host/outlook/MailItem.h"
#include "host/outlook/NameSpace.h"
#include "host/outlook/tests/fake/FakeAddin.h"
#include "host/win/Clock.h"
#include "host/win/MessageBox.h"
#include "host/win/MessageLoop.h"
#include "host/win/WindowTimer.h"
#include "host/word/Application.h"
#include "host/word/Document.h"
#include "host/word/Documents.h"
#include "sandbox/SessionRunner.h"
#include "tests/StoreWalk.h"
#include "testsupport/HostState.h"
#include "testsupport/MailboxFixture.h"
#include "testsupport/Pictures.h"
#include "testsupport/ScopedClass.h"
#include "testsupport/ScratchFolder.h"

namespace {

using fake::Calls;
using fake::TheCalls;
using sandbox::SessionRunner;

// The clock's start for every runner built here except in the clock test. A delivery after
// Wait(90) is stamped kStart plus 90 seconds, which the mail test checks.
const com::Date kStart = com::Date::FromParts(2024, 5, 6, 9, 0, 0);
// The smallest mail item a delivery takes: a message class and one field. Steps that find an item
// by subject (Change, Open) look it up by this subject.
const char kMail[] = R"({"class": "IPM.Note", "fields": {"Subject": "Site visit"}})";

// The fixture supplies the session, box, inbox and the builder the tests use. The members below
// set up registry, message-box and message-loop scopes for each test.
class SessionRunnerTest : public testsupport::MailboxFixture {
 protected:
  testsupport::ScopedRegistry m_Registry;
  testsupport::ScopedMessageBoxes m_Boxes;
  testsupport::ScopedMessageLoop m_Loop;
  // Held by pointer so a test can drop the runner and build another; it is built in SetUp but not
  // started.
  std::unique_ptr<SessionRunner> runner;

  // Registers the add-in under the current user before the runner is built, so Start has an add-in
  // to connect; the journal names it progid=Fake.Connect.
  void SetUp() override {
    fake::LoadKey(reg::HKEY_CURRENT_USER, "Fake.Connect", 3);
    runner = std::make_unique<SessionRunner>(session, fake::Catalogue(), kStart);
  }
  // The runner goes first, then the journal is cleared, so calls made while the runner is torn
  // down do not reach the next test's journal.
  void TearDown() override {
    runner.reset();
    fake::ClearJournal();
  }
  // Reads the store directly, not through the client, so it works before Start and after Quit.
  std::shared_ptr<mapi::Folder> Folder(std::int32_t number) { return box->DefaultFolder(number); }
  // Goes through the running client's namespace, so it needs a started runner. The returned
  // collection is what tests subscribe to for item events.
  std::shared_ptr<ol::Items> Items(std::int32_t number) {
    return runner->App()->Session()->GetDefaultFolder(number)->Items();
  }
  // Renders the runner's account into a string. Tests call it more than once and search it, so it
  // must not change what it prints.
  std::string Account() const {
    std::ostringstream out;
    runner->PrintAccount(out);
    return out.str();
  }
  // What the step's refusal says (a numbered error's description); "played"
  // when nothing refused it.
  static std::string Refusal(const std::function<void()>& step) {
    // com::Error is caught before std::exception so a numbered error yields its description rather
    // than what(); anything thrown that is neither propagates to the test.
    try {
      step();
    } catch (const com::Error& e) {
      return e.Description();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "played";
  }
};

// Each row restarts a runner and expects the add-in's calls for one mode and window choice. Mode 1
// connects with no explorer yet and gets OnStartupComplete, which counts the explorer only when a
// window was asked for. Mode 0 connects with the window already counted and gets no startup call.
TEST_F(SessionRunnerTest, StartsInEitherModeWithOrWithoutAWindow) {
  struct Row {
    std::int32_t mode;
    bool window;
    Calls calls;
  } rows[] = {
      {1,
       true,
       {"OnConnection mode=1 progid=Fake.Connect explorers=0", "OnAddInsUpdate",
        "OnStartupComplete explorers=1"}},
      {1,
       false,
       {"OnConnection mode=1 progid=Fake.Connect explorers=0", "OnAddInsUpdate",
        "OnStartupComplete explorers=0"}},
      {0, true, {"OnConnection mode=0 progid=Fake.Connect explorers=1", "OnAddInsUpdate"}},
      {0, false, {"OnConnection mode=0 progid=Fake.Connect explorers=0", "OnAddInsUpdate"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << (r.window ? " with" : " without") << " a window");
    runner.reset();  // one runner at a time: each takes the clock over
    runner = std::make_unique<SessionRunner>(session, fake::Catalogue(), kStart);
    // Cleared after the runner is built, so only Start's calls are compared.
    fake::ClearJournal();
    // The start options are mode, whether a window opens, and the version the client reports.
    runner->Start({r.mode, r.window, "11.0.0.8169"});
    EXPECT_EQ(TheCalls(), r.calls);
    EXPECT_EQ(runner->App()->Version(), "11.0.0.8169");
    EXPECT_EQ(runner->App()->Explorers()->Count(), r.window ? 1 : 0);
    EXPECT_TRUE(runner->Running());
    // A started runner refuses a second Start.
    EXPECT_THROW(runner->Start({}), std::runtime_error);
  }
}

// Quit must close the last explorer, quit the application, then let the add-in begin shutdown and
// disconnect, in that order. Afterwards the message loop still runs what was posted.
TEST_F(SessionRunnerTest, QuitClosesTheLastWindowThenQuitsThenDisconnectsAndRunsWhatIsLeft) {
  runner->Start({});
  // Work the add-in left behind when the client closed still runs.
  bool ran = false;
  // The Quit handler only posts work, so ran turns true only if Quit drains the message loop after
  // the add-in is disconnected.
  auto sink = runner->App()->Quit.Subscribe([&] { win::MessageLoop::Instance().Post([&] { ran = true; }); });
  fake::ClearJournal();

  runner->Quit();
  EXPECT_EQ(TheCalls(), (Calls{"Explorer.Close explorers=0", "Application.Quit", "OnBeginShutdown",
                               "OnDisconnection mode=0"}));
  EXPECT_TRUE(ran);
  EXPECT_FALSE(runner->Running());
  EXPECT_THROW(runner->Quit(), std::runtime_error);
  // Finish after a quit adds no calls, which the count of four checks.
  runner->Finish();  // nothing more to do
  EXPECT_EQ(TheCalls().size(), 4u);
}

// Unload disconnects the add-in with mode 1 while the client keeps running. Once it is unloaded,
// neither form of the call finds an add-in to let go, and Finish does not disconnect it again.
TEST_F(SessionRunnerTest, TheUserUnloadsTheAddinAndTheClientGoesOnWithoutIt) {
  runner->Start({});
  fake::ClearJournal();
  runner->Unload("");
  EXPECT_EQ(TheCalls(), (Calls{"OnDisconnection mode=1"}));
  EXPECT_THROW(runner->Unload(""), std::runtime_error);
  EXPECT_THROW(runner->Unload("Fake.Connect"), std::runtime_error);
  runner->Finish();
  EXPECT_EQ(TheCalls().size(), 1u);
  // The account reports the add-in by its ProgID and description, and says it was connected and
  // then let go.
  EXPECT_NE(Account().find("Fake.Connect (A fake add-in): connected, then let go"), std::string::npos)
      << Account();
}

// Deliveries, changes and a send each raise the client's events, in the order the steps are
// played. The expected list shows ItemSend fires before the item lands in Sent Items.
TEST_F(SessionRunnerTest, MailArrivesIsSentAndChangesWithTheClientsEvents) {
  runner->Start({});
  auto inbox = Items(ol::olFolderInbox);
  auto sent = Items(ol::olFolderSentMail);
  std::vector<std::string> events;
  auto s1 = inbox->ItemAdd.Subscribe([&](const auto& i) { events.push_back("Inbox add " + i->Subject()); });
  auto s2 = inbox->ItemChange.Subscribe(
      [&](const auto& i) { events.push_back("Inbox change " + i->Categories()); });
  auto s3 = sent->ItemAdd.Subscribe([&](const auto& i) { events.push_back("Sent add " + i->Subject()); });
  auto s4 = runner->App()->ItemSend.Subscribe(
      [&](const auto& i, bool*) { events.push_back("send " + i->Subject()); });

  // Moves the clock 90 seconds, so the first delivery's received and creation times are kStart
  // plus 90 seconds.
  runner->Wait(90);
  runner->Deliver("Inbox", kMail);
  // A folder can also be named by a path from the top of the mailbox store. An item that gives its
  // own ReceivedTime and CreationTime keeps them.
  runner->Deliver(
      "Mailbox - Ann/Inbox",
      R"({"class": "IPM.Note", "fields": {"Subject": "Older", "ReceivedTime": "2024-05-01 08:00:00", )"
      R"("CreationTime": "2024-04-30 17:00:00"}})");
  // Names the folder in lower case and still finds Inbox and raises ItemChange, so folder names
  // are matched regardless of case.
  runner->Change("inbox", "Site visit", R"({"Categories": "Customer"})");
  runner->Send(R"({"class": "IPM.Note", "fields": {"Subject": "Re: Site visit"}})");

  EXPECT_EQ(events,
            (std::vector<std::string>{"Inbox add Site visit", "Inbox add Older", "Inbox change Customer",
                                      "send Re: Site visit", "Sent add Re: Site visit"}));
  // Read from the store itself, so the dates checked are what the runner stored, not what the
  // client shows.
  const auto& arrived = Folder(ol::olFolderInbox)->Messages();
  ASSERT_EQ(arrived.size(), 2u);
  EXPECT_EQ(mapi::ItemFields::Get(*arrived[0], "ReceivedTime").AsDate(), kStart.AddSeconds(90));
  EXPECT_EQ(mapi::ItemFields::Get(*arrived[1], "ReceivedTime").AsDate(), com::Date::FromParts(2024, 5, 1, 8));
  // Created when it arrived, unless it says when.
  EXPECT_EQ(mapi::ItemFields::Get(*arrived[0], "CreationTime").AsDate(), kStart.AddSeconds(90));
  EXPECT_EQ(mapi::ItemFields::Get(*arrived[1], "CreationTime").AsDate(),
            com::Date::FromParts(2024, 4, 30, 17));

  // Malformed steps are refused with a message that contains the expected text; find is used, so
  // only part of each message is pinned. An empty segment in a path, or JSON without the item's
  // class and fields, is refused as well as a missing folder or subject.
  struct Row {
    const char* what;
    std::function<void()> step;
    std::string why;
  } rows[] = {
      {"no such folder", [&] { runner->Deliver("Inbox/Customers", kMail); }, "no folder \"Inbox/Customers\""},
      {"empty folder name", [&] { runner->Deliver("Inbox//x", kMail); }, "not a folder path"},
      {"no such item", [&] { runner->Change("Inbox", "Nothing", R"({"Categories": "x"})"); },
       "no item \"Nothing\""},
      {"not an item", [&] { runner->Deliver("Inbox", R"({"subject": "x"})"); }, "item"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    try {
      r.step();
      ADD_FAILURE() << "played";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(r.why), std::string::npos) << e.what();
    }
  }
}

// Mail that arrives was received, not written here: it is no draft, unless
// its flags say it is.
TEST_F(SessionRunnerTest, DeliveredMailIsNoDraftUnlessItsFlagsSaySo) {
  // The flags are given as the item states them. With no flags the stored value is 0. Flags 9 is
  // the read bit plus the unsent bit (1 | 8), so it is stored as given and the item reports not
  // sent. Rows 0 and 1 leave the unsent bit clear and report sent.
  struct Row {
    const char* flags;  // as the item states them
    std::int32_t stored;
  } rows[] = {{"", 0}, {R"(, "Flags": 1)", mapi::MSGFLAG_READ}, {R"(, "Flags": 9)", 9}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.flags);
    // Played with no Start, as a delivery by the mail server needs no running client.
    runner->Deliver(
        "Inbox", std::string(R"({"class": "IPM.Note", "fields": {"Subject": "Site visit")") + r.flags + "}}");
    // Each row appends one more message, so the newest is taken with back().
    const auto arrived = Folder(ol::olFolderInbox)->Messages().back();
    EXPECT_EQ(arrived->Prop(mapi::PR_MESSAGE_FLAGS).AsLong(), r.stored);
    EXPECT_EQ(std::dynamic_pointer_cast<ol::MailItem>(runner->App()->Wrap(arrived))->Sent(),
              (r.stored & mapi::MSGFLAG_UNSENT) == 0);
  }
}

// What the user deletes goes to Deleted Items, and out of the store from
// there or when deleted for good; what the user moves leaves its folder.
// The client's item events tell of each.
TEST_F(SessionRunnerTest, TheUserDeletesAndMovesItemsContactsAndFolders) {
  // The store is built before Start so the client sees all of it. The rows below then depend on
  // their order: later rows act on what earlier rows moved.
  for (const char* subject : {"Agenda", "Minutes", "Offer"})
    b.AddItem(Folder(mapi::olFolderInbox), "IPM.Note", subject);
  // A mail item with the same subject as the contact, so the contact deletion is shown to take the
  // contact and leave this item in Inbox.
  b.AddItem(Folder(mapi::olFolderInbox), "IPM.Note", "Bob Smith");  // no contact, though named so
  b.AddContact(Folder(mapi::olFolderContacts), "Bob Smith", "bob@smith.example");
  auto projects = b.AddFolder(Folder(mapi::olFolderInbox), "Projects", mapi::olMailItem);
  b.AddItem(b.AddFolder(projects, "Old", mapi::olMailItem), "IPM.Note", "Plan");
  b.AddFolder(Folder(mapi::olFolderInbox), "Archive", mapi::olMailItem);
  // A default folder kept below a folder of the user's own.
  auto filing = b.AddFolder(Folder(mapi::olFolderInbox), "Filing", mapi::olMailItem);
  // Moves the default Notes folder under Filing, so deleting Filing must be refused in either
  // mode.
  box->SetDefaultFolder(mapi::olFolderNotes, b.AddFolder(filing, "Notes", mapi::olNoteItem));
  // The public folders have no Deleted Items.
  auto support = b.AddFolder(b.AddStore("Public Folders")->RootFolder(), "Support", mapi::olMailItem);
  b.AddItem(support, "IPM.Note", "Ticket");
  b.AddFolder(support, "Old", mapi::olMailItem);
  runner->Start({});
  std::vector<std::string> events;
  auto inbox = Items(ol::olFolderInbox);
  auto s1 = inbox->ItemRemove.Subscribe([&] { events.push_back("Inbox remove"); });
  auto deleted = Items(ol::olFolderDeletedItems);
  auto s2 = deleted->ItemAdd.Subscribe(
      [&](const auto& i) { events.push_back("Deleted Items add " + i->Subject()); });
  auto s3 = deleted->ItemRemove.Subscribe([&] { events.push_back("Deleted Items remove"); });
  auto drafts = Items(ol::olFolderDrafts);
  auto s4 = drafts->ItemAdd.Subscribe([&](const auto& i) { events.push_back("Drafts add " + i->Subject()); });

  // Read the store directly, so the checks after the rows see the true end state, not the client's
  // view.
  auto subjects = [&](std::int32_t number) {
    std::vector<std::string> out;
    for (const auto& m : Folder(number)->Messages()) out.push_back(m->Subject());
    return out;
  };
  auto folders = [&](const std::shared_ptr<mapi::Folder>& f) {
    std::vector<std::string> out;
    for (const auto& sub : f->Folders()) out.push_back(sub->Name());
    return out;
  };
  using Names = std::vector<std::string>;
  struct Row {
    const char* what;
    std::function<void()> step;
    Names events;
  } rows[] = {
      {"an item to Deleted Items",
       [&] { runner->DeleteItem("Inbox", "Agenda", false); },
       {"Inbox remove", "Deleted Items add Agenda"}},
      {"from Deleted Items for good",
       [&] { runner->DeleteItem("Deleted Items", "Agenda", false); },
       {"Deleted Items remove"}},
      {"an item for good", [&] { runner->DeleteItem("Inbox", "Minutes", true); }, {"Inbox remove"}},
      {"a move", [&] { runner->MoveItem("Inbox", "Offer", "Drafts"); }, {"Inbox remove", "Drafts add Offer"}},
      {"a contact",
       [&] { runner->DeleteContact("Contacts", "Bob Smith", false); },
       {"Deleted Items add Bob Smith"}},
      {"a folder with what it holds", [&] { runner->DeleteFolder("Inbox/Projects", false); }, {}},
      {"a folder from Deleted Items", [&] { runner->DeleteFolder("Deleted Items/Projects", false); }, {}},
      {"a folder for good", [&] { runner->DeleteFolder("Inbox/Archive", true); }, {}},
      {"an item of the public folders",
       [&] { runner->DeleteItem("Public Folders/Support", "Ticket", false); },
       {}},
      {"a folder of the public folders",
       [&] { runner->DeleteFolder("Public Folders/Support/Old", false); },
       {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    events.clear();
    r.step();
    EXPECT_EQ(events, r.events);
  }
  // At the end Inbox keeps only the mail item named like the contact, and Deleted Items holds only
  // the deleted contact. Projects is gone from every store, as FindFolder by its entry ID shows,
  // and the public folder is emptied.
  EXPECT_EQ(subjects(mapi::olFolderInbox), Names{"Bob Smith"});
  EXPECT_EQ(subjects(mapi::olFolderDrafts), Names{"Offer"});
  EXPECT_EQ(subjects(mapi::olFolderDeletedItems), Names{"Bob Smith"});
  EXPECT_TRUE(subjects(mapi::olFolderContacts).empty());
  EXPECT_EQ(folders(Folder(mapi::olFolderInbox)), Names{"Filing"});
  EXPECT_EQ(folders(Folder(mapi::olFolderDeletedItems)), Names{});
  EXPECT_FALSE(session->FindFolder(projects->EntryID()));
  EXPECT_TRUE(support->Messages().empty());
  EXPECT_TRUE(support->Folders().empty());
  // The account tells what went for good, and why.
  const auto account = Account();
  // Only what left the store is listed, in the order it went, each with its reason: asked for
  // good, already in Deleted Items, or a store without Deleted Items. Moves and deletions into
  // Deleted Items are not listed.
  EXPECT_NE(
      account.find("\nDeleted for good by the user:\n"
                   "  item \"Agenda\" from Deleted Items: it was in Deleted Items\n"
                   "  item \"Minutes\" from Inbox: as asked\n"
                   "  folder Deleted Items/Projects, with all it held: it was in Deleted Items\n"
                   "  folder Inbox/Archive, with all it held: as asked\n"
                   "  item \"Ticket\" from Public Folders/Support: its store has no Deleted Items\n"
                   "  folder Public Folders/Support/Old, with all it held: its store has no Deleted Items\n"
                   "\nFiled items"),
      std::string::npos)
      << account;

  // Each refusal's text is compared whole. Agenda is already gone from Inbox, and Inbox holds only
  // a mail item under that name, not a contact. A default folder, or one holding a default folder,
  // is refused whether or not the deletion is for good.
  struct Wrong {
    std::function<void()> step;
    std::string why;
  } wrongs[] = {
      {[&] { runner->DeleteItem("Inbox", "Agenda", false); }, "there is no item \"Agenda\" in Inbox"},
      {[&] { runner->DeleteContact("Inbox", "Bob Smith", false); },
       "there is no contact \"Bob Smith\" in Inbox"},
      {[&] { runner->DeleteFolder("Inbox/Projects", false); }, "there is no folder \"Inbox/Projects\""},
      {[&] { runner->DeleteFolder("Inbox", true); }, "A default folder cannot be deleted."},
      {[&] { runner->DeleteFolder("Inbox/Filing", false); },
       "Inbox/Filing holds the default folder Notes, which cannot be deleted"},
      {[&] { runner->DeleteFolder("Inbox/Filing", true); },
       "Inbox/Filing holds the default folder Notes, which cannot be deleted"},
      {[&] { runner->MoveItem("Inbox", "Bob Smith", "Nowhere"); }, "there is no folder \"Nowhere\""},
  };
  for (const auto& w : wrongs) EXPECT_EQ(Refusal(w.step), w.why);
  // The refusals changed nothing: Inbox, its folders and the Notes folder's parent are as they
  // were.
  EXPECT_EQ(subjects(mapi::olFolderInbox), Names{"Bob Smith"});
  EXPECT_EQ(folders(Folder(mapi::olFolderInbox)), Names{"Filing"});
  EXPECT_EQ(Folder(mapi::olFolderNotes)->Parent(), filing);
}

// What the user does in the client needs the client running, before its
// start as after its quit; the store stays as it was. Mail arrives all the
// same.
TEST_F(SessionRunnerTest, TheUsersStepsInTheClientNeedItRunning) {
  b.AddItem(Folder(mapi::olFolderInbox), "IPM.Note", "Agenda");
  b.AddContact(Folder(mapi::olFolderContacts), "Bob Smith", "bob@smith.example");
  b.AddFolder(Folder(mapi::olFolderInbox), "Projects", mapi::olMailItem);
  // A description of the whole session, compared before and after the refused steps to show the
  // store is untouched.
  const auto described = [&] { return DescribeSession(*session); };
  struct Row {
    const char* step;
    std::function<void()> play;
  } rows[] = {
      {"change", [&] { runner->Change("Inbox", "Agenda", R"({"Categories": "x"})"); }},
      {"delete item", [&] { runner->DeleteItem("Inbox", "Agenda", true); }},
      {"delete contact", [&] { runner->DeleteContact("Contacts", "Bob Smith", false); }},
      {"delete folder", [&] { runner->DeleteFolder("Inbox/Projects", true); }},
      {"move", [&] { runner->MoveItem("Inbox", "Agenda", "Drafts"); }},
      {"open", [&] { runner->Open("Inbox", "Agenda"); }},
      {"send", [&] { runner->Send(kMail); }},
  };
  // Every step in the rows is refused with the same text for the given state. The store
  // description must not change across them.
  const auto expectRefused = [&](const std::string& when) {
    SCOPED_TRACE(when);
    const std::string before = described();
    for (const auto& r : rows) EXPECT_EQ(Refusal(r.play), when) << r.step;
    EXPECT_EQ(described(), before);
  };
  expectRefused("the client has not started");
  runner->Start({});
  runner->Quit();
  expectRefused("the client has quit");
  // Delivery still plays after the quit: Inbox then holds the seeded item and the delivered one.
  runner->Deliver("Inbox", kMail);
  EXPECT_EQ(Folder(mapi::olFolderInbox)->Messages().size(), 2u);
}

// A restart quits the client, add-ins and all, and starts another on the
// same store, as a new process: the add-in's library is loaded afresh, and
// nothing of its module state lives on. The account tells of both clients.
TEST_F(SessionRunnerTest, ARestartQuitsTheClientAndStartsItAgainOnTheSameStore) {
  // Restart needs a running client, both before Start and after Quit.
  EXPECT_THROW(runner->Restart({}), std::runtime_error);  // not started
  runner->Start({});
  const auto first = runner->App();
  runner->Wait(60);
  // Start with default options made three calls (connection, add-ins update, startup complete);
  // the wait added none.
  EXPECT_EQ(TheCalls().size(), 3u);
  // Restarts in mode cmAfterStartup with no window. The new journal has only connection and
  // add-ins update, since the journal does not survive the restart.
  runner->Restart({ol::cmAfterStartup, false, "11.0.0.8169"});
  // The journal the add-in's library keeps holds only what the new client told it.
  EXPECT_EQ(TheCalls(), (Calls{"OnConnection mode=0 progid=Fake.Connect explorers=0", "OnAddInsUpdate"}));
  // A new application object runs on the same store, and the item delivered afterwards is seen
  // through the new client.
  EXPECT_NE(runner->App(), first);
  EXPECT_EQ(&runner->App()->Store(), session.get());
  EXPECT_EQ(runner->App()->Version(), "11.0.0.8169");
  EXPECT_TRUE(runner->Running());
  runner->Deliver("Inbox", kMail);
  EXPECT_EQ(Items(ol::olFolderInbox)->Count(), 1);
  runner->Quit();
  EXPECT_THROW(runner->Restart({}), std::runtime_error);  // quit

  // The session runs from kStart to the quit 60 seconds later. The first client's add-ins are
  // headed by the restart time, which is also kStart plus 60 seconds, and the second client's by a
  // plain heading.
  const std::string account = Account();
  const std::string addins = "  Fake.Connect (A fake add-in): connected, then let go\n";
  for (const std::string& part :
       {std::string("Session from 2024-05-06 09:00:00 to 2024-05-06 09:01:00"),
        "\nAdd-ins until the restart at 2024-05-06 09:01:00:\n" + addins + "\nAdd-ins:\n" + addins})
    EXPECT_NE(account.find(part), std::string::npos) << part << "\nin\n" << account;
}

// The clock goes no further than the last time a mailbox file can hold: a
// wait or an idle that would take it past stops it there and fails, the
// timers due by then having fired; a wait up to it, and an idle that ends
// before it, play.
TEST_F(SessionRunnerTest, TheClockStopsAtTheLastTimeAMailboxFileCanHold) {
  // The expected refusal text for the two failing rows below.
  const char stopped[] = "the clock stopped at 9999-12-31 23:59:59, the last time a mailbox file can hold";
  struct Row {
    const char* what;
    std::function<void()> step;
    // The tick count starts at 1, so a 0 here never matches and the timer runs until the clock
    // stops.
    int ticksWanted;  // the timer stops itself after so many; 0: never
    std::string why;  // empty: played
    int ticks;
    com::Date now;
  } rows[] = {
      {"a wait to the last second", [&] { runner->Wait(179); }, 0, "", 2,
       com::Date::FromParts(9999, 12, 31, 23, 59, 59)},
      {"a wait past it", [&] { runner->Wait(179.5); }, 0, stopped, 2,
       com::Date::FromParts(9999, 12, 31, 23, 59, 59)},
      {"an idle past it", [&] { runner->RunUntilIdle(); }, 0, stopped, 2,
       com::Date::FromParts(9999, 12, 31, 23, 59, 59)},
      {"an idle that ends before it", [&] { runner->RunUntilIdle(); }, 1, "", 1,
       com::Date::FromParts(9999, 12, 31, 23, 58)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // Every runner here starts three minutes before the last second the clock may reach, so that
    // second is 179 seconds away.
    runner.reset();  // one runner at a time: each takes the clock over
    runner = std::make_unique<SessionRunner>(session, fake::Catalogue(),
                                             com::Date::FromParts(9999, 12, 31, 23, 57));
    win::WindowTimer timer;
    int ticks = 0;
    auto tick = timer.Timer.Subscribe([&] {
      // The timer stops itself once its tick count reaches the row's wanted number.
      if (++ticks == r.ticksWanted) timer.SetEnabled(false);
    });
    // A 60000 ms interval ticks at 60 and 120 seconds after the start; a third tick at 180 would
    // be past the last second, so at most 2 ticks fire. With ticksWanted 1 the timer stops at 60
    // seconds, nothing is left to do, and the idle ends there.
    timer.SetInterval(60000);
    EXPECT_EQ(Refusal(r.step), r.why.empty() ? "played" : r.why);
    // The runner reports stopping at the last date exactly for the rows whose step failed.
    EXPECT_EQ(runner->StoppedAtTheLastDate(), !r.why.empty());
    EXPECT_EQ(ticks, r.ticks);
    EXPECT_EQ(win::Now(), r.now);
  }
}

// A fail step aims at the store's operations of its kind, on its folder
// however they reach it (by its number, its identifier, as a folder's
// parent, through an item in it), after letting the first it is told
// pass; the mail server's delivery is not the client's, and fail clear
// drops what is armed.
TEST_F(SessionRunnerTest, AFailStepAimsAtItsOperationsOnItsFolderHoweverTheyReachIt) {
  // Customers sits below Inbox so a fault on Inbox can be reached through Customers' parent, and a
  // move between the two counts for both folders.
  auto customers = b.AddFolder(inbox, "Customers", mapi::olMailItem);
  auto offer = b.AddItem(customers, "IPM.Note", "Offer");
  auto hello = b.AddItem(inbox, "IPM.Note", "Hello");
  const auto ns = [&] { return runner->App()->Session(); };
  using Op = std::function<void()>;
  const Op inboxByNumber = [&] { ns()->GetDefaultFolder(ol::olFolderInbox); };
  const Op inboxById = [&] { ns()->GetFolderFromID(inbox->EntryID()); };
  const Op inboxAsParent = [&] { ns()->GetFolderFromID(customers->EntryID())->ParentFolder(); };
  const Op contactsByNumber = [&] { ns()->GetDefaultFolder(ol::olFolderContacts); };
  const Op readHello = [&] { hello->GetPropChecked(mapi::PR_SUBJECT); };
  const Op readOffer = [&] { offer->GetPropChecked(mapi::PR_SUBJECT); };
  const Op saveHello = [&] { hello->Save(); };
  const Op deliver = [&] { runner->Deliver("Inbox", kMail); };
  // The moved item is reassigned, so the next move starts from it. A move that fails leaves offer
  // as it was, which is why the third row's last move still starts in Customers.
  const Op offerToInbox = [&] { offer = offer->MoveTo(inbox); };
  const Op helloToCustomers = [&] { hello->MoveTo(customers); };
  // The error numbers the rows expect. A fail step with no error named arms the network error.
  const auto notFound = mapi::errNotFound, network = mapi::errNetworkError;
  struct Row {
    const char* script;
    std::vector<Op> ops;
    std::vector<std::int32_t> results;
  } rows[] = {
      {"fail openfolder Inbox", {contactsByNumber, inboxByNumber, inboxByNumber}, {0, network, 0}},
      {"fail openfolder Inbox notfound times=3 after=1",
       {inboxById, contactsByNumber, inboxByNumber, inboxAsParent, inboxById, inboxById},
       {0, 0, notFound, notFound, notFound, 0}},
      {"fail openfolder notfound times=2", {contactsByNumber, inboxById, inboxById}, {notFound, notFound, 0}},
      {"fail getprop Inbox moved", {readOffer, readHello, readHello}, {0, mapi::errMovedOrDeleted, 0}},
      {"fail getprop \"Inbox/Customers\" noaccess after=1 times=2",
       {readOffer, readHello, readOffer, readOffer},
       {0, 0, mapi::errNoAccess, mapi::errNoAccess}},
      // A move is on the folder it leaves and on the one it goes to.
      {"fail move Inbox/Customers fail times=2",
       {offerToInbox, helloToCustomers, offerToInbox},
       {mapi::errFail, mapi::errFail, 0}},
      // Mail that arrives does not count.
      {"fail save Inbox after=1", {deliver, saveHello, deliver, saveHello, saveHello}, {0, 0, 0, network, 0}},
      {"fail getprop Inbox times=5\nfail clear", {readHello}, {0}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.script);
    runner.reset();  // one runner at a time; what one armed goes with it
    runner = std::make_unique<SessionRunner>(session, fake::Catalogue(), kStart);
    // Start is appended so the faults are armed before the client starts. The ops then run on the
    // running client.
    runner->Play(sandbox::SessionScript::Read(std::string(r.script) + "\nstart\n"));
    std::vector<std::int32_t> results;
    // ErrorNumberOf gives 0 when the op completes and the error's number when it throws.
    for (const auto& op : r.ops) results.push_back(com::ErrorNumberOf(op));
    EXPECT_EQ(results, r.results);
  }
  // A fault armed before start stays armed through a restart: the store is the same.
  runner.reset();
  runner = std::make_unique<SessionRunner>(session, fake::Catalogue(), kStart);
  // Trace: after=1 lets the first open pass and the second fails. The restart keeps the armed
  // fault with one failure left, so the open after it fails and the next passes.
  runner->Play(sandbox::SessionScript::Read("fail openfolder Inbox after=1 times=2\nstart\nrestart\n"));
  EXPECT_EQ(com::ErrorNumberOf(inboxById), 0);
  EXPECT_EQ(com::ErrorNumberOf(inboxById), network);
  runner->Restart({});
  EXPECT_EQ(com::ErrorNumberOf(inboxById), network);
  EXPECT_EQ(com::ErrorNumberOf(inboxById), 0);
  // A folder that is not there fails its step.
  sandbox::StoreFault::Fault nowhere;
  nowhere.Folder = "Inbox/Nowhere";
  EXPECT_EQ(Refusal([&] { runner->Fail(nowhere); }), "there is no folder \"Inbox/Nowhere\"");
}

// A fail step on a folder the store does not hold is refused with its line
// before anything plays, naming a public folder of that name by its whole
// path; one whose path leads into Deleted Items, where a folder the user
// deletes goes, is weighed as its turn comes.
TEST_F(SessionRunnerTest, AFailStepOnAFolderTheStoreDoesNotHoldIsRefusedBeforeThePlay) {
  // Filing exists below Inbox and, in the public store, below All Public Folders, so a bare or
  // wrongly rooted Filing is refused with a pointer to the public one's whole path.
  b.AddFolder(inbox, "Filing", mapi::olMailItem);
  b.AddFolder(b.AddFolder(b.AddStore("Public Folders")->RootFolder(), "All Public Folders", mapi::olMailItem),
              "Filing", mapi::olMailItem);
  struct Row {
    const char* script;
    int line;
    const char* why;
  } rows[] = {
      {"start\nfail getrows Inbox/Nowhere\n", 2, "there is no folder \"Inbox/Nowhere\""},
      {"start\nfail getrows Filing times=2\n", 2,
       "there is no folder \"Filing\"; a folder of another store is named from the top of its store: "
       "\"Public Folders/All Public Folders/Filing\""},
      {"start\nfail getrows \"Public Folders/Filing\"\nquit\n", 2,
       "there is no folder \"Public Folders/Filing\"; a folder of another store is named from the top of its "
       "store: \"Public Folders/All Public Folders/Filing\""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.script);
    try {
      runner->Play(sandbox::SessionScript::Read(r.script));
      ADD_FAILURE() << "played";
    } catch (const sandbox::ScriptError& e) {
      EXPECT_EQ(e.Line(), r.line);
      EXPECT_EQ(std::string(e.what()), "line " + std::to_string(r.line) + ": " + r.why);
    }
    EXPECT_FALSE(runner->Running()) << "nothing played";
  }
  runner->Play(sandbox::SessionScript::Read(
      "start\ndelete folder Inbox/Filing\nfail getrows \"Deleted Items/Filing\"\nfail clear\n"));
  EXPECT_NE(Account().find("  line 3: getrows on \"Deleted Items/Filing\", network (0x80040115), 1 time: "
                           "dropped by fail clear at line 4\n"),
            std::string::npos)
      << Account();
  // Held past the play: the failure names its step in it.
  const auto nowhere = sandbox::SessionScript::Read("wait 1\nfail getrows \"Deleted Items/Nowhere\"\n");
  try {
    runner->Play(nowhere);
    ADD_FAILURE() << "played";
  } catch (const SessionRunner::StepFailed& failed) {
    EXPECT_EQ(failed.Step.Line, 2);
  }
}

// The account lists the faults that fired, how often, and what they still
// have armed, and those that never did, each with its line; a script
// without fail steps has no word of them.
TEST_F(SessionRunnerTest, TheAccountListsTheFaultsThatFiredAndThoseThatNeverDid) {
  runner->Start({});
  // With no fail step played, the account has no store-fault section at all.
  EXPECT_EQ(Account().find("Store faults"), std::string::npos);
  const auto ns = runner->App()->Session();
  auto hello = b.AddItem(inbox, "IPM.Note", "Hello");
  const auto openInbox = [&] { return com::ErrorNumberOf([&] { ns->GetDefaultFolder(ol::olFolderInbox); }); };
  runner->Play(sandbox::SessionScript::Read("fail openfolder Inbox notfound\n"));
  EXPECT_EQ(openInbox(), mapi::errNotFound);
  runner->Play(
      sandbox::SessionScript::Read("fail getprop \"Inbox\" times=3\n"
                                   "fail save Drafts noaccess after=2\n"
                                   "fail openitem fail times=2\n"
                                   "fail clear\n"
                                   "fail create Drafts\n"
                                   "fail openfolder Inbox moved times=2\n"));
  EXPECT_EQ(openInbox(), mapi::errMovedOrDeleted);
  EXPECT_EQ(com::ErrorNumberOf([&] { hello->GetPropChecked(mapi::PR_SUBJECT); }), 0);
  const std::string account = Account();
  const std::string faults =
      "\nStore faults that fired (fail steps):\n"
      "  line 1: openfolder on \"Inbox\", notfound (0x8004010F), 1 time: failed 1\n"
      "  line 6: openfolder on \"Inbox\", moved (0x8004010A), 2 times: failed 1, still armed for 1 more\n"
      "\nStore faults armed that never fired:\n"
      "  line 1: getprop on \"Inbox\", network (0x80040115), 3 times: dropped by fail clear at line 4\n"
      "  line 2: save on \"Drafts\", noaccess (0x80070005), 1 time after 2 passed: dropped by fail clear at "
      "line 4\n"
      "  line 3: openitem on any folder, fail (0x80004005), 2 times: dropped by fail clear at line 4\n"
      "  line 5: create on \"Drafts\", network (0x80040115), 1 time\n";
  EXPECT_NE(account.find(faults), std::string::npos) << account;
  // What fail clear drops is armed no more.
  runner->Play(sandbox::SessionScript::Read("fail clear\n"));
  EXPECT_EQ(openInbox(), 0);
  EXPECT_NE(Account().find("  line 6: openfolder on \"Inbox\", moved (0x8004010A), 2 times: failed 1, then "
                           "dropped by fail clear at line 1\n"),
            std::string::npos)
      << Account();
}

// Open makes one inspector and CloseInspector closes it; a second close is refused. Closing the
// last explorer journals only the close: the client does not quit.
TEST_F(SessionRunnerTest, WindowsOpenAndCloseAsTheUserChooses) {
  runner->Start({});
  runner->Deliver("Inbox", kMail);
  runner->Open("Inbox", "Site visit");
  EXPECT_EQ(runner->App()->Inspectors()->Count(), 1);
  runner->CloseInspector();
  EXPECT_EQ(runner->App()->Inspectors()->Count(), 0);
  EXPECT_THROW(runner->CloseInspector(), std::runtime_error);

  fake::ClearJournal();
  runner->CloseExplorer();
  EXPECT_EQ(TheCalls(), (Calls{"Explorer.Close explorers=0"}));
  EXPECT_THROW(runner->CloseExplorer(), std::runtime_error);
}

TEST_F(SessionRunnerTest, APictureIsTakenOfTheWindowTheUserFaces) {
  testsupport::ScratchFolder folder;
  const std::string path = folder.Path("window.png");
  runner->Start({});
  // Only a form counts as the window in front, so with just the client's own windows there is
  // nothing to take a picture of.
  EXPECT_THROW(runner->SavePicture(path), std::runtime_error);  // the client's own windows are no forms
  forms::Form taskList;
  taskList.SetWidth(240);
  taskList.Show();
  runner->SavePicture(path);
  // The picture is of the form in front, as the width of 240 taken from the form shows.
  EXPECT_EQ(testsupport::ReadPng(path)->Width(), 240);
}

// A dialog of the kind the options page opens: a box, a field, OK, and a
// button that picks a folder through the client.
struct PickerDialog : forms::Form {
  // The controls register with the form under the names that Tick, Type and Click look up.
  explicit PickerDialog(std::shared_ptr<ol::NameSpace> ns) : session(std::move(ns)) { SetCaption("Folders"); }
  forms::CheckBox chkAll{*this, "chkAll"};
  forms::TextBox txtName{*this, "txtName"};
  forms::CommandButton cmdPick{*this, "cmdPick"};
  forms::CommandButton cmdOk{*this, "cmdOk"};
  forms::OptionButton optDaily{*this, "optDaily"};
  forms::OptionButton optWeekly{*this, "optWeekly"};
  // Declared after the controls, so cmdPick exists when pick subscribes to its Click, since
  // members are built in declaration order.
  std::shared_ptr<ol::NameSpace> session;
  // Reads "(not asked)" until the pick button is clicked; a picker that returns no folder sets
  // "(cancelled)".
  std::string picked = "(not asked)";
  com::Subscription pick = cmdPick.Click.Subscribe([this] {
    auto f = session->PickFolder();
    picked = f ? f->Name() : "(cancelled)";
  });
  // OK hides the dialog, so it is no longer the window in front.
  com::Subscription ok = cmdOk.Click.Subscribe([this] { Hide(); });
};

TEST_F(SessionRunnerTest, TheUserClicksTicksTypesAndPicksInTheWindowInFront) {
  runner->Start({});
  PickerDialog dialog(runner->App()->Session());
  dialog.txtName.SetText("old");
  dialog.Show();
  // Tick sets the box to the value given rather than toggling it, so a second tick leaves it
  // checked.
  runner->Tick("chkAll", true);
  runner->Tick("chkAll", true);  // ticked already: stays so
  EXPECT_EQ(dialog.chkAll.Value(), forms::vbChecked);
  runner->Type("txtName", "Client Journal");
  EXPECT_EQ(dialog.txtName.Text(), "Client Journal");
  // The answer is set before the click that opens the picker, and the picker returns the named
  // folder. The empty answer that follows makes it return none.
  runner->AnswerFolderPicker("Inbox");
  runner->Click("cmdPick");
  EXPECT_EQ(dialog.picked, "Inbox");
  runner->AnswerFolderPicker("");
  runner->Click("cmdPick");
  EXPECT_EQ(dialog.picked, "(cancelled)");
  runner->Tick("chkAll", false);
  EXPECT_EQ(dialog.chkAll.Value(), forms::vbUnchecked);
  // Clicking one option button clears the other in the form.
  runner->Click("optWeekly");
  EXPECT_TRUE(dialog.optWeekly.Value());
  EXPECT_FALSE(dialog.optDaily.Value());

  // Click does not take a check box and Tick does not take a command button; each reports the
  // control as missing under the form's caption.
  struct Wrong {
    std::function<void()> step;
    const char* why;
  } wrongs[] = {
      {[&] { runner->Click("chkAll"); }, "\"Folders\" has no such control: chkAll"},
      {[&] { runner->Tick("cmdOk", true); }, "\"Folders\" has no such control: cmdOk"},
      {[&] { runner->AnswerFolderPicker("Nowhere"); }, "there is no folder \"Nowhere\""},
      {[&] { runner->PressOptionsButton("ok"); }, "the Options dialog is not open"},
  };
  for (const auto& w : wrongs) {
    SCOPED_TRACE(w.why);
    try {
      w.step();
      ADD_FAILURE() << "played";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), w.why);
    }
  }
  // A disabled button cannot be clicked. Once the dialog is hidden, no form is in front, so the
  // click is refused.
  dialog.cmdOk.SetEnabled(false);
  EXPECT_THROW(runner->Click("cmdOk"), std::runtime_error);
  dialog.Hide();
  EXPECT_THROW(runner->Click("cmdOk"), std::runtime_error);  // no window in front
}

// A dialog with a list of foldersets and a tree of folders that grows as
// the user expands it, as the options page and its dialogs have.
struct ListsDialog : forms::Form {
  // The grid has three columns and no fixed column. Clients is set in row 1 and Suppliers is added
  // as a tab-separated row. The tree starts with one root node holding a placeholder child keyed
  // "box-".
  ListsDialog() {
    SetCaption("Lists");
    gd.SetCols(3);
    gd.SetFixedCols(0);
    gd.SetTextMatrix(1, 0, "Clients");
    gd.AddItem("Suppliers\tSupplier Journal\tSupplier Mail");
    auto& box = tvFolders.Add(nullptr, forms::tvwLast, "box", "Mailbox - Ann");
    tvFolders.Add(&box, forms::tvwChild, "box-", "(expand)");
  }
  forms::Grid gd{*this, "gd"};
  forms::TreeView tvFolders{*this, "tvFolders"};
  forms::CommandButton cmdOk{*this, "cmdOk"};
  std::vector<std::string> clicked;
  // On the first expand of the root, the placeholder is replaced with two folders. Its key check
  // makes later expands add nothing.
  com::Subscription grown = tvFolders.Expand.Subscribe([this](forms::Node* n) {
    if (n->Key() != "box" || !tvFolders.Exists("box-")) return;
    tvFolders.Remove(tvFolders.Item("box-"));
    for (const char* name : {"Inbox", "Sent Items"}) tvFolders.Add(n, forms::tvwChild, name, name);
  });
  com::Subscription row =
      gd.Click.Subscribe([this] { clicked.push_back("row " + gd.TextMatrix(gd.Row(), 0)); });
  com::Subscription node =
      tvFolders.NodeClick.Subscribe([this](forms::Node* n) { clicked.push_back("node " + n->Text()); });
};

TEST_F(SessionRunnerTest, SelectClicksARowOrANodeByItsTextInTheFormInFront) {
  runner->Start({});
  ListsDialog dialog;
  dialog.Show();
  // A text found in any column selects its row: Supplier Journal selects the row that reports
  // Suppliers.
  runner->Select("gd", {"Supplier Journal"});
  // Nodes are named by a path from the root's text. Reaching the child expands the root, so the
  // placeholder gives way to the real folders first.
  runner->Select("tvFolders", {"Mailbox - Ann/Sent Items"});
  runner->Select("gd", {"Clients"});
  EXPECT_EQ(dialog.clicked, (std::vector<std::string>{"row Suppliers", "node Sent Items", "row Clients"}));
  EXPECT_EQ(dialog.gd.Row(), 1);
  EXPECT_EQ(dialog.tvFolders.SelectedItem()->Text(), "Sent Items");
  EXPECT_TRUE(dialog.tvFolders.Item("box").Expanded());

  struct Wrong {
    std::string control;
    std::vector<std::string> names;
    const char* why;
  } wrongs[] = {
      {"gd", {"Partners"}, "gd has no row \"Partners\""},
      {"tvFolders", {"Mailbox - Ann/Drafts"}, "tvFolders has no node \"Mailbox - Ann/Drafts\""},
      {"tvFolders", {"Inbox"}, "tvFolders has no node \"Inbox\""},
      {"cmdOk", {"OK"}, "\"Lists\" has no grid or tree view cmdOk"},
      {"gd", {"Clients", "Suppliers"}, "in a form it takes a control and one text"},
  };
  // The refusals clicked nothing, which the unchanged count of three shows.
  for (const auto& w : wrongs) EXPECT_EQ(Refusal([&] { runner->Select(w.control, w.names); }), w.why);
  EXPECT_EQ(dialog.clicked.size(), 3u);
}

// The add-in's settings class as far as the account needs it: where the
// error database is.
class LogFolderSettings : public com::Object {
 public:
  explicit LogFolderSettings(std::string folder) : m_Folder(std::move(folder)) {}
  com::Variant Invoke(std::string_view name, com::Args&) override {
    // Only LogPath is answered, matched regardless of case, with the folder given; every other
    // name gets an empty Variant.
    if (com::IEquals(name, "LogPath")) return m_Folder;
    return {};
  }

 private:
  std::string m_Folder;
};

// The error-log server's object as far as the account needs it: it runs
// the SQL that stores each record handed to it.
class StoringLogger : public com::Object {
 public:
  explicit StoringLogger(std::function<void(const std::string&)> exec) : m_Exec(std::move(exec)) {}
  com::Variant Invoke(std::string_view name, com::Args& args) override {
    // Each record's ID is m_Last plus one, so the first is 11, above the IDs 1, 2 and 4 the test
    // inserts itself. A message takes its text from the second argument and its warning flag from
    // the third. An error takes its text from the second argument, its number from the fourth, and
    // module and procedure from the sixth and seventh.
    if (com::IEquals(name, "LogMessage"))
      m_Exec("INSERT INTO Messages VALUES (" + std::to_string(++m_Last) + ", '" + args.at(1).AsString() +
             "', NULL, " + (args.at(2).AsBool() ? "1" : "0") + ");");
    else if (com::IEquals(name, "LogError"))
      m_Exec("INSERT INTO Errors VALUES (" + std::to_string(++m_Last) + ", '" + args.at(1).AsString() +
             "', NULL, " + std::to_string(args.at(3).AsLong()) + ", '" + args.at(5).AsString() + "', '" +
             args.at(6).AsString() + "');");
    return {};
  }

 private:
  std::function<void(const std::string&)> m_Exec;
  std::int32_t m_Last = 10;
};

// The code of a letter template that only says what letters it was handed.
class LetterRecorder : public com::Object {
 public:
  explicit LetterRecorder(std::vector<std::string>* letters) : m_Letters(letters) {}
  // Every call records the text of the document passed first, whatever the method's name. The
  // vector belongs to the test and must outlive this object.
  com::Variant Invoke(std::string_view, com::Args& args) override {
    m_Letters->push_back(std::dynamic_pointer_cast<word::Document>(args.at(0).AsObject())->Text());
    return {};
  }

 private:
  std::vector<std::string>* m_Letters;
};

TEST_F(SessionRunnerTest, TheUserFinishesTheNewestOpenLetterAndItsTemplatesCodeRuns) {
  testsupport::ScratchFolder scratch;
  // Quits every application instance at the scope's end, so none outlives the test.
  testsupport::ScopedReset noWordLeft(&word::Application::QuitAll);
  std::vector<std::string> letters;
  testsupport::ScopedClass recorder("Test.LetterRecorder",
                                    [&] { return std::make_shared<LetterRecorder>(&letters); });
  // The template names the recorder's ProgID and a method for its finish code, so finishing a
  // letter built on it calls the recorder.
  const std::string letterTemplate = scratch.Make("Letter.dot", "OnFinish=Test.LetterRecorder Record\n");
  EXPECT_THROW(runner->FinishLetter("Dear Ruth"), std::runtime_error) << "no letter is open";

  auto word = word::Application::Create();
  word->SetVisible(true);
  std::vector<std::shared_ptr<word::Document>> docs;
  for (const char* typed : {"older, ", "newer, ", "no letter, "}) {
    docs.push_back(word->Documents()->Add(letterTemplate));
    docs.back()->TypeText(typed);
  }
  // Only the first two documents run the letter wizard, so the third, newest, document is no
  // letter.
  for (std::size_t i : {0, 1}) docs[i]->RunLetterWizard(docs[i]->GetLetterContent(), true);
  // The test lets go of its handle, but the application keeps running with its documents for the
  // runner to find.
  word.reset();  // the user has it

  // Of the two open letters the newer one is finished: the closing text follows what was typed,
  // and its template's code sees that text. The older letter's wizard stays open.
  runner->FinishLetter("Dear Ruth");
  EXPECT_EQ(letters, std::vector<std::string>{"newer, Dear Ruth"});
  EXPECT_TRUE(docs[0]->LetterWizardOpen());
  EXPECT_FALSE(docs[1]->LetterWizardOpen());
}

TEST_F(SessionRunnerTest, TheAccountShowsWhatAPersonSawDuringTheSession) {
  const testsupport::ScratchFolder folder;
  // Answers the add-in's settings ProgID with the scratch folder as LogPath, so the error database
  // is looked for there.
  const testsupport::ScopedClass settings(
      "Parleyhold.RegSettings", [f = folder.Root()] { return std::make_shared<LogFolderSettings>(f); });
  const std::string db = folder.Path("PLHERRORS.MDB");
  // The row written before the session must not appear in the account.
  Exec(db,
       "CREATE TABLE Errors (ID INTEGER, Message TEXT, MessageFull TEXT, Number INTEGER, Module TEXT, "
       "Procedure TEXT);"
       "CREATE TABLE Messages (ID INTEGER, Message TEXT, MessageFull TEXT, IsWarning BOOLEAN);"
       "INSERT INTO Messages VALUES (1, 'Before the session', NULL, 0);");

  // The answers are queued in order. The first box shown gets No, and the second gets OK with its
  // check box ticked.
  runner->AnswerNextMessageBox(win::vbNo);
  runner->AnswerNextMessageBox(win::vbOK, true);
  runner->Start({});
  // What the add-in would do meanwhile: log through the server, ask, list a
  // task. Another session logs to the same database at the same time.
  const testsupport::ScopedClass server(
      Faultbook::kProgID,
      [&db] { return std::make_shared<StoringLogger>([&db](const std::string& sql) { Exec(db, sql); }); },
      Faultbook::kClassID);
  // Called before the logger sends anything, so only records sent from here on count. The row
  // another session adds meanwhile, and the second copy of the warning, stay out of the account.
  runner->NoteTheRecordsSent();
  auto logger = com::CreateObject(Faultbook::kProgID);
  com::CallByName(logger, "LogMessage", {"PLH3", "Gaining reference to Outlook application", false});
  Exec(db, "INSERT INTO Messages VALUES (2, 'Another session at the same time', NULL, 0);");
  com::CallByName(logger, "LogError",
                  {"PLH3", "Object variable not set", "0", 91, "src", "ParleyholdApp", "Initialize"});
  com::CallByName(logger, "LogMessage", {"PLH3", "Outlook opened with no windows", true});
  // A second row carrying the warning's text in its full-message column, which must not make the
  // warning appear twice.
  Exec(db, "INSERT INTO Messages VALUES (4, 'cut', 'Outlook opened with no windows', 1);");
  EXPECT_EQ(win::MsgBox("Quit anyway?", win::vbYesNo, "Tallyweave"), win::vbNo);
  bool hide = false;
  // The text's line breaks show in the account as indented lines, an empty one included, followed
  // by whether the box was ticked.
  win::MsgBoxWithCheck("Problem processing item\r\n\r\nSite visit", win::vbOKOnly, "Tallyweave",
                       "Don't show this again", &hide);
  forms::Form taskList;
  forms::ListView tasks{taskList};
  tasks.AddColumnHeader("Tasks");
  tasks.Add("@1", "Scanning Inbox");
  // The wait sets the session's length: the account spans kStart to 60 seconds later.
  runner->Wait(60);
  runner->Quit();

  const std::string account = Account();
  for (const char* line :
       {"Session from 2024-05-06 09:00:00 to 2024-05-06 09:01:00",
        "  Fake.Connect (A fake add-in): connected, then let go\n", "  [Tallyweave] Quit anyway?\n",
        "  [Tallyweave] Problem processing item\n    \n    Site visit\n    \"Don't show this again\" "
        "ticked\n",
        "  Tasks: Scanning Inbox\n", "  INFO    Gaining reference to Outlook application\n",
        "  ERROR   Object variable not set (error 91 in ParleyholdApp.Initialize)\n",
        "  WARNING Outlook opened with no windows\n"}) {
    EXPECT_NE(account.find(line), std::string::npos) << line << "\nin\n" << account;
  }
  EXPECT_EQ(account.find("Before the session"), std::string::npos) << account;
  EXPECT_EQ(account.find("Another session"), std::string::npos) << account;
  EXPECT_EQ(account.find("Outlook opened with no windows"), account.rfind("Outlook opened with no windows"))
      << "each record sent stands for one: " << account;
}

// What the add-in filed shows in the account: each marked item with its
// marks and its copies, and each item left tagged "Processing".
TEST_F(SessionRunnerTest, TheAccountListsWhatTheAddinFiled) {
  // Builds one item that was filed and one that was left tagged. The source carries the marks, a
  // list of entry IDs naming the logged copy, and a last-audited time of kStart; the copy is
  // linked to the contact.
  auto journal = b.AddFolder(box->RootFolder(), "Client Journal", mapi::olJournalItem);
  auto contact = b.AddContact(Folder(mapi::olFolderContacts), "Priya", "priya@quorrel.example");
  auto source = b.AddItem(Folder(mapi::olFolderInbox), "IPM.Note", "Site visit");
  auto copy = b.AddItem(journal, "IPM.Note", "Site visit");
  copy->AddLink(mapi::LinkRef{"Priya", contact->EntryID(), contact->StoreID()});
  source->SetUserPropValue(
      static_cast<std::size_t>(source->AddUserProp(PLHPROP_LOGGED, mapi::olYesNo, false)), true);
  source->SetUserPropValue(static_cast<std::size_t>(source->AddUserProp(PLHPROP_TAG, mapi::olText, false)),
                           "");
  source->SetNamed(PLHPROP_GUID, PLHPROP_LOGGED_ENTRYIDS, mapi::PT_MV_STRING8,
                   mapi::StringList{copy->EntryID()});
  source->SetNamed(PLHPROP_GUID, PLHPROP_LASTAUDITED, mapi::PT_SYSTIME, kStart);
  // Gets only a tag, so its line shows the other marks as none and no audit time.
  auto stuck = b.AddItem(Folder(mapi::olFolderSentMail), "IPM.Note", "Re: Site visit");
  stuck->SetUserPropValue(static_cast<std::size_t>(stuck->AddUserProp(PLHPROP_TAG, mapi::olText, false)),
                          "Processing");
  const std::string account = Account();
  // The account reads the marks by the names shown, reports a missing mark as none, and under the
  // filed item names the copy's folder and the contact it links to.
  for (const char* line :
       {"  \"Site visit\" in Inbox: PLH Logged yes, PLH Shared none, PLH Tag \"\", PLH Last "
        "Audited 2024-05-06 09:00:00\n    filed\n    logged copy in Client Journal, linked to Priya\n",
        "  \"Re: Site visit\" in Sent Items: PLH Logged none, PLH Shared none, PLH Tag "
        "\"Processing\"\n"})
    EXPECT_NE(account.find(line), std::string::npos) << line << "\nin\n" << account;
}

// What became of each item shows in words under it, from what the add-in
// left on it and on its list of the items to take up again: filed (a mark
// of a filing), marked not to log, or waiting to be tried again (no mark,
// and listed). An entry may hold more than its identifiers.
TEST_F(SessionRunnerTest, TheAccountSaysWhatBecameOfEachItemAsTheAddinLeftIt) {
  using Mark = std::pair<std::int32_t, com::Variant>;  // the user property's type and value
  // Trace of the rows: a logged or shared yes shows filed, even when listed. A logged no, or the
  // Never Process tag, shows marked not to log. Being listed with neither shows waiting to be
  // tried again. A Processing tag alone, unlisted, gets no verdict. A text where a yes/no is
  // expected is shown quoted and counts as no mark. An item with no marks and on no list is not
  // shown at all.
  const Mark yes{mapi::olYesNo, true}, no{mapi::olYesNo, false};
  struct Row {
    const char* subject;
    std::optional<Mark> logged, shared, tag;
    bool listed;
    const char* shown;  // under the item; none: the account does not list it
  } rows[] = {
      {"Shared", std::nullopt, yes, std::nullopt, false,
       "PLH Logged none, PLH Shared yes, PLH Tag none\n    filed"},
      {"Filed though listed", yes, no, Mark{mapi::olText, ""}, true,
       "PLH Logged yes, PLH Shared no, PLH Tag \"\"\n    filed"},
      {"Excluded", no, no, Mark{mapi::olText, ""}, false,
       "PLH Logged no, PLH Shared no, PLH Tag \"\"\n    not filed: marked not to log"},
      {"Excluded though listed", no, std::nullopt, std::nullopt, true,
       "PLH Logged no, PLH Shared none, PLH Tag none\n    not filed: marked not to log"},
      {"Never", std::nullopt, std::nullopt, Mark{mapi::olText, "Never Process"}, false,
       "PLH Logged none, PLH Shared none, PLH Tag \"Never Process\"\n    not filed: marked not to log"},
      {"Waiting", std::nullopt, std::nullopt, std::nullopt, true,
       "PLH Logged none, PLH Shared none, PLH Tag none\n    waiting to be tried again"},
      {"Waiting, still tagged", std::nullopt, std::nullopt, Mark{mapi::olText, "Processing"}, true,
       "PLH Logged none, PLH Shared none, PLH Tag \"Processing\"\n    waiting to be tried again"},
      // Left tagged, and on no list: nothing says it will be tried again.
      {"Stuck", std::nullopt, std::nullopt, Mark{mapi::olText, "Processing"}, false,
       "PLH Logged none, PLH Shared none, PLH Tag \"Processing\""},
      // A text is no mark the add-in writes.
      {"Text", Mark{mapi::olText, "no"}, std::nullopt, std::nullopt, false,
       "PLH Logged \"no\", PLH Shared none, PLH Tag none"},
      {"Untouched", std::nullopt, std::nullopt, std::nullopt, false, nullptr},
  };
  std::int32_t listed = 0;
  const std::string list = "HKCU\\Software\\Tarvello\\PLH\\UnfinishedItems\\";
  std::string expected;
  for (const auto& r : rows) {
    auto item = b.AddItem(inbox, "IPM.Note", r.subject);
    for (const auto& [name, mark] : {std::pair{PLHPROP_LOGGED, r.logged}, std::pair{PLHPROP_SHARED, r.shared},
                                     std::pair{PLHPROP_TAG, r.tag}})
      if (mark)
        item->SetUserPropValue(static_cast<std::size_t>(item->AddUserProp(name, mark->first, false)),
                               mark->second);
    // Listed entries are numbered from 1, each with its entry ID, store ID and a try count under
    // the list key; Count is set to the total, 4 here.
    if (r.listed) {
      const std::string at = std::to_string(++listed);
      runner->SetRegistryValue(list + "EntryID\\" + at, item->EntryID());
      runner->SetRegistryValue(list + "StoreID\\" + at, item->StoreID());
      runner->SetRegistryValue(list + "Tries\\" + at, std::int32_t{2});
    }
    if (r.shown) expected += "  \"" + std::string(r.subject) + "\" in Inbox: " + r.shown + "\n";
  }
  runner->SetRegistryValue(list + "Count", listed);
  const std::string account = Account();
  // The expected lines must come in row order, right after the heading and right before the
  // letters section, so no other item is listed between them.
  EXPECT_NE(account.find("\nFiled items (the add-in's marks and copies):\n" + expected + "\nLetters"),
            std::string::npos)
      << account;
}

}  // namespace
