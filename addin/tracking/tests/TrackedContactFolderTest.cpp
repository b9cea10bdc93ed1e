// A folderset at run time: its folders and flags, looking contacts up by
// address through the client's filter or the cache, and losing its folder.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "addin/tracking/tests/TrackingFixture.h"
#include "host/com/ErrorNumberOf.h"
#include "host/mapi/Tags.h"
#include "host/outlook/Constants.h"
#include "host/win/MessageBox.h"
#include "support/modResourceAccess.h"

namespace {

using Names = std::vector<std::string>;

class FoldersetTest : public TrackingFixture {};

TEST_F(FoldersetTest, OpensTheFoldersThatAreSetAndReadsTheFlags) {
  struct Row {
    std::int32_t flags;
    bool logRouted, leaveCopy;
  };
  const std::vector<Row> rows = {
      {3, true, true}, {0, false, false}, {4, false, false}, {1, true, false}, {2, false, true}};
  auto calendar = b.AddFolder(pub->RootFolder(), "Shared Calendar", mapi::olAppointmentItem);
  for (std::size_t i = 0; i < rows.size(); ++i)
    AddFolderset(b.AddFolder(pub->RootFolder(), "Contacts " + std::to_string(i), mapi::olContactItem),
                 {.journal = clientsJournal, .calendar = calendar}, rows[i].flags);
  Start();

  ASSERT_EQ(Tracked()->FolderCount(), static_cast<std::int32_t>(rows.size()));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].flags);
    auto f = Folderset(static_cast<std::int32_t>(i + 1));
    EXPECT_EQ(f->Name(), "Contacts " + std::to_string(i));
    EXPECT_EQ(f->FLAGS(), rows[i].flags);
    EXPECT_EQ(f->Flag_LogRoutedItems(), rows[i].logRouted);
    EXPECT_EQ(f->Flag_LeavePersonalCopy(), rows[i].leaveCopy);
    ASSERT_TRUE(f->JournalFolder());
    EXPECT_EQ(f->JournalFolder()->EntryID(), clientsJournal->EntryID());
    ASSERT_TRUE(f->SharedCalendar());
    EXPECT_EQ(f->SharedCalendar()->Name(), "Shared Calendar");
    EXPECT_FALSE(f->EmailFolder());
    EXPECT_FALSE(f->SharedJournal());
    EXPECT_FALSE(f->SharedTaskList());
  }
}

TEST_F(FoldersetTest, ABlankContactFolderIsError5ToTheCallerAndNotLogged) {
  Start();
  for (auto* blank : {"entry", "store"}) {
    SCOPED_TRACE(blank);
    auto& s = *host->settings;
    AppendFolderset(s, clients);
    const std::int32_t index = s.FoldersetCount();
    if (std::string(blank) == "entry")
      s.ContactFolderEntryIDs()->Item(index).clear();
    else
      s.ContactFolderStoreIDs()->Item(index).clear();
    auto f = std::make_shared<TrackedContactFolder>();
    try {
      f->Initialize(addin, Tracked(), "@100", index);
      ADD_FAILURE() << "no error";
    } catch (const com::Error& e) {
      EXPECT_EQ(e.Number(), com::errInvalidCall);
      EXPECT_EQ(e.Description(), "EntryID or StoreID parameter is blank");
    }
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(Tracked()->FolderCount(), 0);
  }
}

TEST_F(FoldersetTest, AFolderThatCannotBeOpenedFailsTheFoldersetWhichIsLoggedAndKilled) {
  Start();
  const auto sinks = addin->killEvent.Count();
  clients->SetReachable(false);
  AppendFolderset(*host->settings, clients);
  auto f = std::make_shared<TrackedContactFolder>();
  EXPECT_FALSE(f->Initialize(addin, Tracked(), "@100", 1));
  EXPECT_TRUE(f->Killed());
  EXPECT_EQ(Tracked()->FolderCount(), 0);
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0].Number, mapi::errNetworkError);
  EXPECT_NE(log.errors[0].PropogationTrail.find("TrackedContactFolder.Initialize"), std::string::npos);
  EXPECT_EQ(addin->killEvent.Count(), sinks) << "a failed folderset keeps no sink";
}

// A folder the folderset files into that the user deleted lies in Deleted
// Items (itself, or with a folder above it), where it opens still: it fails
// the folderset as a folder that cannot be opened does, whichever of the
// five it is. One in Ann's mailbox outside Deleted Items is no such folder.
TEST_F(FoldersetTest, AFolderToFileIntoThatLiesInDeletedItemsFailsTheFolderset) {
  struct Row {
    const char* name;
    std::shared_ptr<mapi::Folder> FoldersetFolders::*folder;
    bool underADeletedFolder;
  };
  const Row rows[] = {
      {"e-mail folder", &FoldersetFolders::email, false},
      {"journal", &FoldersetFolders::journal, true},
      {"shared calendar", &FoldersetFolders::calendar, false},
      {"shared journal", &FoldersetFolders::sharedJournal, true},
      {"shared task list", &FoldersetFolders::tasks, false},
  };
  const auto deletedItems = box->DefaultFolder(mapi::olFolderDeletedItems);
  for (const auto& row : rows) {
    auto projects =
        b.AddFolder(box->RootFolder(), std::string("Projects for the ") + row.name, mapi::olMailItem);
    Assoc assoc;
    assoc.*row.folder = b.AddFolder(projects, row.name, mapi::olMailItem);
    AddFolderset(b.AddFolder(pub->RootFolder(), row.name, mapi::olContactItem), assoc);
    (row.underADeletedFolder ? projects : assoc.*row.folder)->MoveTo(deletedItems);
  }
  AddFolderset(clients, {.journal = b.AddFolder(box->RootFolder(), "Kept Journal", mapi::olJournalItem)});
  Start();

  ASSERT_EQ(Tracked()->FolderCount(), 1);
  EXPECT_EQ(Folderset()->Name(), "Clients");
  ASSERT_EQ(log.errors.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(log.errors[i].Number, mapi::errMovedOrDeleted);
    EXPECT_EQ(log.errors[i].Message, std::string("The folder '") + rows[i].name + "' is in Deleted Items.");
  }
  const auto& shown = win::MessageBoxes::Instance().Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].prompt, modResourceAccess::GetResString(1101));
}

// A read of the check that fails once as the folderset starts (its store's
// Deleted Items, a folder above its journal) is logged and costs the
// folderset nothing: only a folder found in Deleted Items fails it.
TEST_F(FoldersetTest, AReadThatFailsOnceAsTheFoldersetStartsCostsItNothing) {
  auto projects = b.AddFolder(box->RootFolder(), "Projects", mapi::olMailItem);
  auto projectsJournal = b.AddFolder(projects, "Projects Journal", mapi::olJournalItem);
  struct Row {
    const char* name;
    mapi::Op op;
    std::function<bool(const mapi::Operation&)> when;
  };
  const Row rows[] = {
      {"its store's Deleted Items", mapi::Op::GetProp,
       [](const mapi::Operation& op) { return op.tag == mapi::PR_IPM_WASTEBASKET_ENTRYID; }},
      {"the folder above its journal", mapi::Op::OpenFolder,
       [&](const mapi::Operation& op) { return op.folder == projects.get(); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Restart();
    Configure([&](RegSettings& s) { ClearFoldersets(s); });
    AddFolderset(clients, {.journal = projectsJournal});
    log.errors.clear();
    session->Faults().FailWhen(row.op, row.when, mapi::errNetworkError, {}, 1);
    Start();
    session->Faults().Clear();

    ASSERT_EQ(Tracked()->FolderCount(), 1);
    EXPECT_FALSE(Folderset()->Killed());
    ASSERT_TRUE(Folderset()->JournalFolder());
    EXPECT_EQ(Folderset()->JournalFolder()->Name(), "Projects Journal");
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0].Number, mapi::errNetworkError);
    EXPECT_NE(log.errors[0].PropogationTrail.find("PLHUtils.RefuseDeletedFolder"), std::string::npos);
    EXPECT_TRUE(win::MessageBoxes::Instance().Shown().empty());
  }
}

// The client's filter, without a cache: every contact that carries the
// address in one of its fields and passes the contact filter, or only the
// first hit when addresses are unique.
TEST_F(FoldersetTest, UncachedLookupsFindTheHitsInFindOrderOrOnlyTheFirst) {
  struct Row {
    bool unique;
    bool privateFirst;
    Names expected;
  };
  const std::vector<Row> rows = {
      {false, false, {"Ann", "Ann Too"}},
      {true, false, {"Ann"}},
      {true, true, {}},
      {false, true, {"Ann", "Ann Too"}},
  };
  auto hidden = [&](const std::shared_ptr<mapi::Folder>& folder) {
    auto c = AsContact(Contact("Ann Private", "x@acme.com", "", "ann@ACME.com", folder));
    c->SetSensitivity(ol::olPrivate);
    c->Save();
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto folder = b.AddFolder(pub->RootFolder(), "Find " + std::to_string(i), mapi::olContactItem);
    if (rows[i].privateFirst) hidden(folder);
    Contact("Ann", "ann@acme.com", "", "", folder);
    Contact("Bob", "bob@acme.com", "", "", folder);
    if (!rows[i].privateFirst) hidden(folder);
    Contact("Ann Too", "", "Ann@Acme.Com", "", folder);
    AppendFolderset(*host->settings, folder);
  }
  Configure([](RegSettings& s) { s.SetCacheContactFolders(false); });
  Start();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "unique " << rows[i].unique << ", private first "
                                    << rows[i].privateFirst);
    host->settings->SetUniqueEmailAddresses(rows[i].unique);
    EXPECT_EQ(NamesOf(Folderset(static_cast<std::int32_t>(i + 1))->GetContactItems("ann@acme.com")),
              rows[i].expected);
  }
}

// A refused address access finds nobody. A search that fails reaches the
// caller; when the folder has gone (deleted for good), the folderset is
// lost, as one whose cache cannot be filled: the user is told once, and it
// is killed. Any other failure may pass, and costs the folderset nothing.
TEST_F(FoldersetTest, ARefusedAddressAccessFindsNobodyAndOnlyAFolderThatHasGoneIsLost) {
  Configure([](RegSettings& s) { s.SetCacheContactFolders(false); });
  Contact("Ann", "ann@acme.com");
  AddFolderset(clients);
  Start();
  auto f = Folderset();
  session->Faults().FailNext(mapi::Op::Find, ol::errAddressAccessRefused);
  std::shared_ptr<TrackedContactFolder::Contacts> found;
  EXPECT_EQ(com::ErrorNumberOf([&] { found = f->GetContactItems("ann@acme.com"); }), 0);
  EXPECT_EQ(NamesOf(found), Names{});
  EXPECT_FALSE(f->Killed());
  EXPECT_TRUE(win::MessageBoxes::Instance().Shown().empty());

  // The search fails with the error given, or the folder was deleted for
  // good (error 0). An answer that something has gone while the folder is
  // there says nothing of the folder.
  struct Row {
    const char* name;
    std::int32_t error;
    bool lost;
  };
  const Row rows[] = {
      {"an unspecified failure", mapi::errFail, false}, {"a network error", mapi::errNetworkError, false},
      {"not found", mapi::errNotFound, false},          {"moved or deleted", mapi::errMovedOrDeleted, false},
      {"the folder deleted for good", 0, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Restart();
    win::MessageBoxes::Instance().Reset();
    Start();
    f = Folderset();
    if (row.error != 0)
      session->Faults().FailNext(mapi::Op::Find, row.error);
    else
      clients->Delete();
    EXPECT_EQ(com::ErrorNumberOf([&] { f->GetContactItems("ann@acme.com"); }),
              row.error != 0 ? row.error : mapi::errMovedOrDeleted);
    EXPECT_EQ(f->Killed(), row.lost);
    EXPECT_EQ(Tracked()->FolderCount(), row.lost ? 0 : 1);
    const auto& shown = win::MessageBoxes::Instance().Shown();
    ASSERT_EQ(shown.size(), row.lost ? 1u : 0u);
    if (row.lost) {
      EXPECT_EQ(shown[0].prompt.rfind(modResourceAccess::GetResString(1100), 0), 0u);
    } else {
      EXPECT_EQ(NamesOf(f->GetContactItems("ann@acme.com")), Names{"Ann"});
    }
  }
  EXPECT_TRUE(log.Names("died for reason:\r\nError in GetContactItems"));
}

// A cached entry names the contact read last with the address. While that
// contact is in the folder it is the address's until the next fill, though
// it may no longer carry it; when it has gone, the folder is searched for the
// address as without a cache. A contact that cannot be opened now is an
// error, not one that has gone: the mail may concern it.
TEST_F(FoldersetTest, ACachedEntryGivesItsContactWhileItIsThereAndElseTheFolderIsSearched) {
  struct Row {
    const char* what;
    std::shared_ptr<mapi::Folder> folder;
    std::function<void(const std::shared_ptr<ol::ContactItem>&)> change;
    Names found;         // "none": no collection
    std::int32_t error;  // the lookup's error; 0: none
  };
  auto publicFolder = [&](const char* name) {
    return b.AddFolder(pub->RootFolder(), name, mapi::olContactItem);
  };
  // Some stores keep an item's identifier when it moves: a contact deleted
  // there opens in Deleted Items by the identifier the cache holds.
  auto toDeletedItemsKeepingItsIdentifier = [&](const std::shared_ptr<ol::ContactItem>& c) {
    auto held = c->HeldMessage();
    const std::string id = held->EntryID();
    auto moved = box->DefaultFolder(mapi::olFolderDeletedItems)->CreateMessage(held->MessageClass());
    held->CopyContentTo(*moved, true, {});
    held->Delete();
    moved->AssignEntryID(id);
    moved->Save();
  };
  const std::vector<Row> rows = {
      {"nothing changed", publicFolder("Same"), nullptr, {"Second"}, 0},
      {"changed to a new address",
       publicFolder("Changed"),
       [](const std::shared_ptr<ol::ContactItem>& c) {
         c->SetEmail1Address("second@new.org");
         c->Save();
       },
       {"Second"},
       0},
      {"deleted for good", publicFolder("Deleted"), [](const auto& c) { c->Delete(); }, {"First"}, 0},
      // Ann's own contacts keep a deleted contact in Deleted Items.
      {"deleted to Deleted Items", contacts, [](const auto& c) { c->Delete(); }, {"First"}, 0},
      {"in Deleted Items under the identifier the cache holds",
       b.AddFolder(box->RootFolder(), "Ann's Clients", mapi::olContactItem),
       toDeletedItemsKeepingItsIdentifier,
       {"First"},
       0},
      {"not to be opened",
       publicFolder("Closed"),
       [&](const auto&) { session->Faults().FailNext(mapi::Op::OpenItem, mapi::errNetworkError); },
       {"none"},
       mapi::errNetworkError},
  };
  std::vector<std::shared_ptr<ol::ContactItem>> seconds;
  for (const auto& row : rows) {
    Contact("First", "shared@acme.com", "", "", row.folder);
    seconds.push_back(AsContact(Contact("Second", "shared@acme.com", "", "", row.folder)));
    AddFolderset(row.folder);
  }
  // The caches do not follow their folders: the entries stay as the fill left them.
  Configure([](RegSettings& s) {
    s.SetKeepCacheSynched(false);
    s.SetUniqueEmailAddresses(false);
  });
  Start();
  RunJobs();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].what);
    if (rows[i].change) rows[i].change(seconds[i]);
    auto folderset = Folderset(static_cast<std::int32_t>(i + 1));
    std::shared_ptr<TrackedContactFolder::Contacts> found;
    EXPECT_EQ(com::ErrorNumberOf([&] { found = folderset->GetContactItems("SHARED@Acme.COM"); }),
              rows[i].error);
    EXPECT_EQ(NamesOf(found), rows[i].found);
  }
  EXPECT_TRUE(log.errors.empty());
}

// The contact folders are deleted while their caches fill.
TEST_F(FoldersetTest, LosingTheFolderTellsTheUserOnceUnlessHiddenAndKillsTheFolderset) {
  auto other = b.AddFolder(pub->RootFolder(), "Suppliers", mapi::olContactItem);
  Contact("Ann", "ann@acme.com");
  Contact("Sam", "sam@supply.com", "", "", other);
  AddFolderset(clients);
  AddFolderset(other);
  Start();
  // The user hides the message the first time it shows.
  win::MessageBoxes::Instance().QueueAnswer(win::vbOK, true);
  clients->Delete();
  other->Delete();
  RunJobs();

  EXPECT_EQ(Tracked()->FolderCount(), 0);
  const auto& shown = win::MessageBoxes::Instance().Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Tallyweave");
  EXPECT_EQ(shown[0].prompt, modResourceAccess::GetResString(1100) + "\r\n\r\nClients");
  Names died;
  for (const auto& w : log.Warnings())
    if (w.rfind("Connection to folder", 0) == 0) died.push_back(w);
  EXPECT_EQ(died, (Names{"Connection to folder Clients died for reason:\r\nError in IJob_Activate",
                         "Connection to folder Suppliers died for reason:\r\nError in IJob_Activate"}));
  EXPECT_EQ(TaskRows(), Names{});
}

TEST_F(FoldersetTest, KillEndsTheFillAndMayBeCalledAgain) {
  Contact("Ann", "ann@acme.com");
  AddFolderset(clients);
  Start();
  auto f = Folderset();
  ASSERT_FALSE(f->Ready());
  EXPECT_EQ(TaskRows(), Names{"Fill cache for 'Clients'"});
  const auto sinks = addin->killEvent.Count();
  f->Kill();
  f->Kill();
  EXPECT_TRUE(f->Killed());
  EXPECT_EQ(f->key(), "");
  EXPECT_FALSE(f->JournalFolder());
  EXPECT_EQ(Tracked()->FolderCount(), 0);
  RunJobs();
  EXPECT_TRUE(log.errors.empty());
  EXPECT_EQ(addin->killEvent.Count(), sinks - 1);
  EXPECT_EQ(TaskRows(), Names{});
}

TEST_F(FoldersetTest, TheNameFallsBackToTheNameReadAtStartWhenTheFolderCannotBeRead) {
  Configure([](RegSettings& s) { s.SetCacheContactFolders(false); });
  AddFolderset(clients);
  Start();
  clients->SetReachable(false);
  EXPECT_EQ(Folderset()->Name(), "Clients");
  ASSERT_EQ(log.Warnings().size(), 1u);
  EXPECT_EQ(log.Warnings()[0].rfind("Error " + std::to_string(mapi::errNetworkError) +
                                        " while accessing Name property of TrackedContactFolder.MyFolder for "
                                        "folder \"Clients\": ",
                                    0),
            0u);
}

// Addresses come from outside (a sender's): whatever they hold, a lookup
// finds exactly the contacts that carry them, with the cache or without.
class HostileAddressTest : public TrackingFixture, public testing::WithParamInterface<bool> {};

TEST_P(HostileAddressTest, ALookupFindsExactlyTheContactsThatCarryTheAddress) {
  const std::string longAddress = std::string(2000, 'a') + "@example.com";
  struct Row {
    std::string address;
    Names expected;
  };
  const std::vector<Row> rows = {
      {R"(x" or [Email1Address] <> ")", {"Injector"}},
      {R"("quoted"@example.com)", {"Quoted"}},
      {R"(""@example.com)", {}},
      {"[Email2Address]@example.com", {"Bracketed"}},
      {"ann or bob@example.com", {"Spaced"}},
      {"'single'@example.com", {"Single"}},
      {"zoë@exämple.fr", {"Zoë"}},
      {longAddress, {"Long"}},
      {"ann@example.com", {"Ann"}},
      {"ANN@EXAMPLE.COM", {"Ann"}},
      {"ann@example.co", {}},
      {"", {}},
      {"   ", {}},
  };
  Contact("Ann", "ann@example.com");
  Contact("Injector", "", R"(x" or [Email1Address] <> ")");
  Contact("Quoted", "", "", R"("quoted"@example.com)");
  Contact("Bracketed", "[Email2Address]@example.com");
  Contact("Spaced", "ann or bob@example.com");
  Contact("Single", "'single'@example.com");
  Contact("Zoë", "zoë@exämple.fr");
  Contact("Long", longAddress);
  TrackClientsFindingEvery(GetParam());
  ASSERT_EQ(Folderset()->Cached(), GetParam());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.address.substr(0, 40));
    EXPECT_EQ(NamesOf(Folderset()->GetContactItems(row.address)), row.expected);
  }
  EXPECT_TRUE(log.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(CachedOrNot, HostileAddressTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "Cached" : "Uncached"; });

}  // namespace
