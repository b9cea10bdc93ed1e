// The add-in's set of foldersets: built from the settings and rebuilt when
// they change, the questions asked of it, the contact filter, and what is
// left of it at shut-down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addin/tracking/tests/TrackingFixture.h"
#include "host/mapi/Tags.h"
#include "host/outlook/Constants.h"
#include "host/win/MessageBox.h"
#include "support/modResourceAccess.h"

namespace {

using Names = std::vector<std::string>;

class TrackedContactsTest : public TrackingFixture {
 protected:
  std::shared_ptr<mapi::Folder> suppliers = b.AddFolder(pub->RootFolder(), "Suppliers", mapi::olContactItem);
  std::shared_ptr<mapi::Folder> partners = b.AddFolder(pub->RootFolder(), "Partners", mapi::olContactItem);

  Names FoldersetNames() {
    Names names;
    for (std::int32_t i = 1; i <= Tracked()->FolderCount(); ++i) names.push_back(Folderset(i)->Name());
    return names;
  }
  const std::vector<win::ShownMessage>& Shown() { return win::MessageBoxes::Instance().Shown(); }
};

// Two contact folders were deleted since the settings named them.
TEST_F(TrackedContactsTest, StartUpBuildsTheFoldersetsInListOrderAndReportsThoseThatFailOnce) {
  auto lost = b.AddFolder(pub->RootFolder(), "Lost", mapi::olContactItem);
  auto gone = b.AddFolder(pub->RootFolder(), "Gone", mapi::olContactItem);
  for (const auto& f : {suppliers, lost, clients, gone}) AddFolderset(f);
  lost->Delete();
  gone->Delete();
  Start();

  EXPECT_EQ(FoldersetNames(), (Names{"Suppliers", "Clients"}));
  EXPECT_EQ(Tracked()->Folders(Folderset(2)->key()), Folderset(2));
  EXPECT_EQ(log.errors.size(), 2u) << "each failing folderset logs its own error";
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0].prompt, modResourceAccess::GetResString(1101));
  EXPECT_EQ(Shown()[0].title, "Tallyweave");
}

// A contact folder that cannot be opened as the add-in starts, for a
// failure that may pass, leaves its folderset down: the user is told once,
// in one box naming each (by its place in the list, as its name cannot be
// read), and each search is incomplete for a moment while it is down, and
// tries it again first, without a word. Once it opens, the folderset starts
// (with a cache, the search waits for its first fill). One found gone then
// is reported as at the start.
TEST_F(TrackedContactsTest, AFoldersetThatCannotStartForAMomentIsStartedAgainBeforeTheNextSearch) {
  Contact("Ann", "ann@acme.com");
  Contact("Sam", "sam@supply.com", "", "", suppliers);
  for (const bool cached : {true, false}) {
    SCOPED_TRACE(cached ? "cached" : "uncached");
    Restart();
    win::MessageBoxes::Instance().Reset();
    log.errors.clear();
    Configure([&](RegSettings& s) {
      ClearFoldersets(s);
      s.SetCacheContactFolders(cached);
    });
    auto gone = b.AddFolder(pub->RootFolder(), cached ? "Gone" : "Gone too", mapi::olContactItem);
    for (const auto& f : {suppliers, clients, gone}) AddFolderset(f);
    clients->SetReachable(false);
    gone->SetReachable(false);
    Start();
    RunJobs();
    EXPECT_EQ(FoldersetNames(), Names{"Suppliers"});
    EXPECT_TRUE(Tracked()->FoldersetsDown());
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].prompt, modResourceAccess::GetResString(1102) + "\r\n\r\n" +
                                     modResourceAccess::GetResString(1103, "2") + "\r\n" +
                                     modResourceAccess::GetResString(1103, "3"));
    EXPECT_EQ(log.errors.size(), 2u) << "each logs its error";

    auto meanwhile = Tracked()->Search(Emails({"ann@acme.com", "sam@supply.com"}).get());
    ASSERT_TRUE(meanwhile->Completed());
    EXPECT_TRUE(meanwhile->Incomplete());
    EXPECT_TRUE(meanwhile->IncompleteForAMoment());
    EXPECT_EQ(Shown().size(), 1u) << "told once an outage";
    EXPECT_EQ(NamesOf(meanwhile->AllResults()), Names{"Sam"});
    EXPECT_FALSE(Tracked()->Search(Emails({}).get())->Incomplete()) << "no address, nothing missed";

    clients->SetReachable(true);
    gone->SetReachable(true);
    gone->Delete();
    auto search = Tracked()->Search(Emails({"ann@acme.com"}).get());
    EXPECT_EQ(search->Completed(), !cached);
    RunJobs();
    ASSERT_TRUE(search->Completed());
    EXPECT_FALSE(search->Incomplete());
    EXPECT_EQ(NamesOf(search->Results("ann@acme.com")), Names{"Ann"});
    EXPECT_EQ(FoldersetNames(), (Names{"Suppliers", "Clients"}));
    EXPECT_FALSE(Tracked()->FoldersetsDown());
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Shown()[1].prompt, modResourceAccess::GetResString(1101));
  }
}

// New settings whose folders cannot be opened for a moment as they are
// applied stop the folderset, which starts again from them before the next
// search; meanwhile the searches are incomplete. The user is told once,
// naming the folder.
TEST_F(TrackedContactsTest, ASettingsChangeThatCannotBeAppliedForAMomentStartsTheFoldersetAgainLater) {
  Contact("Ann", "ann@acme.com");
  AddFolderset(clients);
  Start();
  RunJobs();
  // Applying it, and starting it again at once, fail.
  session->Faults().FailWhen(
      mapi::Op::OpenFolder, [&](const mapi::Operation& op) { return op.text == clientsJournal->EntryID(); },
      mapi::errNetworkError, {}, 2);
  ChangeSettings([&](RegSettings& s) {
    ClearFoldersets(s);
    AppendFolderset(s, clients, {.journal = clientsJournal});
  });
  EXPECT_EQ(FoldersetNames(), Names{});
  EXPECT_TRUE(Tracked()->FoldersetsDown());
  EXPECT_TRUE(log.Names("stopped: the new settings could not be applied"));
  auto search = Tracked()->Search(Emails({"ann@acme.com"}).get());
  RunJobs();
  ASSERT_TRUE(search->Completed());
  EXPECT_FALSE(search->Incomplete());
  EXPECT_EQ(NamesOf(search->Results("ann@acme.com")), Names{"Ann"});
  ASSERT_EQ(FoldersetNames(), Names{"Clients"});
  ASSERT_TRUE(Folderset()->JournalFolder());
  EXPECT_EQ(Folderset()->JournalFolder()->Name(), "Clients Journal");
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0].prompt, modResourceAccess::GetResString(1102) + "\r\n\r\nClients");
}

TEST_F(TrackedContactsTest, ABlankContactFolderStopsTheRebuildThereWithTheErrorShown) {
  AddFolderset(clients);
  AddFolderset(suppliers);
  AddFolderset(partners);
  Configure([](RegSettings& s) { s.ContactFolderEntryIDs()->Item(2).clear(); });
  Start();

  EXPECT_EQ(FoldersetNames(), Names{"Clients"});
  ASSERT_EQ(Shown().size(), 1u) << "the error box, and not message 1101";
  EXPECT_NE(Shown()[0].prompt.find("EntryID or StoreID parameter is blank"), std::string::npos);
  EXPECT_TRUE(Shown()[0].style & win::vbCritical);
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_NE(log.errors[0].PropogationTrail.find("TrackedContacts.Addin_RegSettingsChanged"),
            std::string::npos);
}

TEST_F(TrackedContactsTest, ASettingsChangeKeepsTheFoldersetsOfTheSameFoldersWhereverTheyMoved) {
  auto calendar = b.AddFolder(pub->RootFolder(), "Shared Calendar", mapi::olAppointmentItem);
  Contact("Ann", "ann@acme.com");
  AddFolderset(clients, {.journal = clientsJournal}, 1);
  AddFolderset(suppliers, {.calendar = calendar}, 2);
  Start();
  RunJobs();
  auto first = Folderset(1), second = Folderset(2);

  // Swapped, the second's flags and folders edited, and a third added.
  session->Faults().ResetCounts();
  ChangeSettings([&](RegSettings& s) {
    ClearFoldersets(s);
    AppendFolderset(s, suppliers, {.journal = clientsJournal}, 3);
    AppendFolderset(s, clients, {.calendar = calendar}, 0);
    AppendFolderset(s, partners);
  });
  RunJobs();
  EXPECT_EQ(FoldersetNames(), (Names{"Clients", "Suppliers", "Partners"}));
  EXPECT_EQ(Folderset(1), first);
  EXPECT_EQ(Folderset(2), second);
  EXPECT_EQ(first->FLAGS(), 0);
  EXPECT_FALSE(first->JournalFolder());
  ASSERT_TRUE(first->SharedCalendar());
  EXPECT_EQ(second->FLAGS(), 3);
  ASSERT_TRUE(second->JournalFolder());
  EXPECT_FALSE(second->SharedCalendar());
  EXPECT_EQ(session->Faults().Count(mapi::Op::GetRows), 0) << "no fill restarts: Partners is empty";
  EXPECT_TRUE(first->Ready());

  // Cut from the lists: those foldersets are killed and leave the set.
  ChangeSettings([&](RegSettings& s) { s.SetFoldersetCount(1); });
  EXPECT_EQ(FoldersetNames(), Names{"Suppliers"});
  EXPECT_TRUE(first->Killed());
  EXPECT_TRUE(Shown().empty());
}

TEST_F(TrackedContactsTest, SwitchingCachingOnAgainStartsAFirstFillThatSearchesWaitFor) {
  Contact("Ann", "ann@acme.com");
  AddFolderset(clients);
  Start();
  RunJobs();
  ChangeSettings([](RegSettings& s) { s.SetCacheContactFolders(false); });
  EXPECT_FALSE(Folderset()->Cached());
  Queue()->SetPaused(true);
  ChangeSettings([](RegSettings& s) { s.SetCacheContactFolders(true); });
  EXPECT_TRUE(Folderset()->Cached());
  EXPECT_FALSE(Folderset()->Ready()) << "an empty new cache is no complete one";
  auto list = Emails({"ann@acme.com"});
  auto search = Tracked()->Search(list.get());
  EXPECT_FALSE(search->Completed());
  Resume();
  EXPECT_TRUE(search->Completed());
  EXPECT_EQ(NamesOf(search->Results("ann@acme.com")), Names{"Ann"});
}

TEST_F(TrackedContactsTest, FindsTheFoldersetOfAContactFolderAndWhetherAnyShares) {
  auto calendar = b.AddFolder(pub->RootFolder(), "Shared Calendar", mapi::olAppointmentItem);
  auto tasks = b.AddFolder(pub->RootFolder(), "Shared Tasks", mapi::olTaskItem);
  Configure([](RegSettings& s) { s.SetCacheContactFolders(false); });
  Start();
  EXPECT_FALSE(Tracked()->FoldersetFor(Wrap(clients)));
  EXPECT_FALSE(Tracked()->JournalSharingActive() || Tracked()->CalendarSharingActive() ||
               Tracked()->TaskSharingActive());

  ChangeSettings([&](RegSettings& s) {
    AppendFolderset(s, clients, {.calendar = calendar});
    AppendFolderset(s, suppliers, {.tasks = tasks});
  });
  // The folder as another path of the client reaches it.
  auto viaPath = ns->GetFolderFromID(suppliers->EntryID(), pub->StoreID());
  EXPECT_EQ(Tracked()->FoldersetFor(viaPath), Folderset(2));
  EXPECT_TRUE(Tracked()->IsTrackedFolder(Wrap(clients)));
  EXPECT_FALSE(Tracked()->IsTrackedFolder(Wrap(partners)));
  EXPECT_FALSE(Tracked()->FoldersetFor(Wrap(clientsJournal)));
  EXPECT_FALSE(Tracked()->JournalSharingActive());
  EXPECT_TRUE(Tracked()->CalendarSharingActive());
  EXPECT_TRUE(Tracked()->TaskSharingActive());
}

// The contact filter: private contacts (when ignored) and the tracked
// categories, whose names compare trimmed and in any letter case.
TEST_F(TrackedContactsTest, ShouldTrackFollowsSensitivityAndCategories) {
  struct Row {
    bool ignorePrivate;
    std::string tracked;
    std::int32_t sensitivity;
    std::string categories;
    bool expected;
  };
  const std::vector<Row> rows = {
      {true, "", ol::olNormal, "", true},
      {true, "", ol::olNormal, "Anything", true},
      {true, "Clients, Key Accounts", ol::olNormal, "key accounts", true},
      {true, "Clients, Key Accounts", ol::olNormal, "Suppliers,  CLIENTS ", true},
      {true, "Clients, Key Accounts", ol::olNormal, "", false},
      {true, "Clients, Key Accounts", ol::olNormal, "Suppliers", false},
      {true, "Clients, Key Accounts", ol::olNormal, "Key", false},
      {true, "Clients; Key Accounts", ol::olNormal, "Partenaires; Key Accounts", true},
      {true, "Clients,", ol::olNormal, "Suppliers, ", false},
      {true, "", ol::olPersonal, "", false},
      {true, "", ol::olPrivate, "", false},
      {true, "Clients", ol::olConfidential, "Clients", false},
      {false, "", ol::olPrivate, "", true},
      {false, "Clients", ol::olPrivate, "Clients", true},
  };
  Start();
  auto c = AsContact(Contact("Ann", "ann@acme.com"));
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.tracked << " / " << row.categories << " / " << row.sensitivity);
    host->settings->SetIgnorePrivateContacts(row.ignorePrivate);
    host->settings->SetTrackedContactCategories(row.tracked);
    c->SetSensitivity(row.sensitivity);
    c->SetCategories(row.categories);
    EXPECT_EQ(Tracked()->ShouldTrack(*c), row.expected);
  }
}

// What missed the Kill event is reported and ended by the lingering check.
TEST_F(TrackedContactsTest, TheLingeringCheckReportsAndKillsWhatIsStillListed) {
  Contact("Ann", "ann@acme.com");
  AddFolderset(clients);
  AddFolderset(suppliers);
  Start(true, /*paused=*/true);
  auto f = Folderset(1);
  auto list = Emails({"ann@acme.com"});
  auto search = Tracked()->Search(list.get());
  ASSERT_FALSE(search->Completed());
  bool completed = false;
  auto sink = search->SearchComplete.Subscribe([&](bool) { completed = true; });

  // A folderset that dies while every other is ready releases the search.
  Tracked()->CheckLingeringRefs();
  EXPECT_EQ(log.Warnings(),
            (Names{"Lingering pTrackedFoldersets object for \"Clients\" exists in TrackedContacts "
                   "CheckLinger",
                   "Lingering pTrackedFoldersets object for \"Suppliers\" exists in "
                   "TrackedContacts CheckLinger"}));
  EXPECT_EQ(Tracked()->FolderCount(), 0);
  EXPECT_TRUE(f->Killed());
  EXPECT_TRUE(completed);
  EXPECT_FALSE(log.Names("Lingering pSearches"));
  EXPECT_TRUE(log.errors.empty());
}

}  // namespace
