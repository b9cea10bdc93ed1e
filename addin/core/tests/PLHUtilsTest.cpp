// The utilities' client versions, folder names, paths and identity, item
// types, contact links and the information about the add-in library.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "UtilsFixture.h"
#include "host/com/ErrorNumberOf.h"
#include "host/mapi/TVLRDOSession.h"
#include "host/mapi/Tags.h"
#include "host/outlook/Constants.h"
#include "host/outlook/ContactItem.h"
#include "host/outlook/Links.h"
#include "host/win/Locale.h"
#include "support/modUtils.h"

namespace {

using Utils = UtilsFixture;

// Each row sets the client's version text and checks all three predicates. "9.x" matches only
// Outlook9 and "10.x" only Outlook10. A major of 12 or more, "14" and a bare "16" included,
// matches only Outlook12OrHigher. 11, 8.5 and the non-numeric "x.1" match none.
TEST_F(Utils, VersionTestsReadTheClientsVersionText) {
  struct Row {
    const char* version;
    bool is9, is10, is12;
  } rows[] = {
      {"9.0.0.2711", true, false, false},   {"10.0.2627", false, true, false},
      {"11.0.5608.0", false, false, false}, {"12.0.0.6423", false, false, true},
      {"14.0.4760", false, false, true},    {"8.5", false, false, false},
      {"16", false, false, true},  // no "." at all counts as later
      {"x.1", false, false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.version);
    // The utilities are not re-initialised between rows, so the predicates must read the version
    // text on every call; an answer kept from the first row would fail the later ones.
    app->SetVersion(r.version);
    EXPECT_EQ(utils->Outlook9(), r.is9);
    EXPECT_EQ(utils->Outlook10(), r.is10);
    EXPECT_EQ(utils->Outlook12OrHigher(), r.is12);
  }
}

// After Kill, calls that need the application object raise com::errObjectNotSet. Foldername and
// FullMAPIPathName swallow errors and still answer: an empty name, and the whole path.
TEST_F(Utils, AfterKillWhatNeedsTheApplicationRaises91) {
  utils->Kill();
  EXPECT_EQ(com::ErrorNumberOf([&] { utils->Outlook9(); }), com::errObjectNotSet);
  EXPECT_EQ(com::ErrorNumberOf([&] { utils->PersonalStoreRoot(); }), com::errObjectNotSet);
  // Even comparing one default folder with itself raises, so FoldersSame checks for the
  // application before it compares anything.
  EXPECT_EQ(com::ErrorNumberOf([&] { utils->FoldersSame(Default(6), Default(6)); }), com::errObjectNotSet);
  // Those that ignore errors still answer.
  EXPECT_EQ(utils->Foldername(Store(6)->EntryID(), Store(6)->StoreID()), "");
  // Default(6) is fetched by the fixture before the call, and its path still comes back whole
  // after Kill.
  EXPECT_EQ(utils->FullMAPIPathName(Default(6)), "\\Mailbox - Ann\\Inbox");
}

// A folder is looked up by entry ID, and its store ID may be empty. An unknown entry ID such as
// "00FF", or a folder made unreachable, gives "" rather than an error.
TEST_F(Utils, FoldernameIsEmptyForAFolderThatCannotBeReached) {
  EXPECT_EQ(utils->Foldername(inbox->EntryID(), inbox->StoreID()), "Inbox");
  EXPECT_EQ(utils->Foldername(inbox->EntryID(), ""), "Inbox");
  EXPECT_EQ(utils->Foldername("00FF", inbox->StoreID()), "");
  inbox->SetReachable(false);
  EXPECT_EQ(utils->Foldername(inbox->EntryID(), inbox->StoreID()), "");
}

// Builds 60 nested folders, L1 to L60, under "All Public Folders". The path keeps the folder and
// 50 parents: L10 to L60 is 51 names, each after a backslash, so 51 backslashes, with "..."
// marking the cut.
TEST_F(Utils, FullPathNamesFiftyParentsAtMost) {
  auto pub = b.AddStore("Public Folders");
  auto all = b.AddFolder(pub->RootFolder(), "All Public Folders", mapi::olMailItem);
  auto deep = all;
  for (int i = 1; i <= 60; ++i) deep = b.AddFolder(deep, "L" + std::to_string(i), mapi::olMailItem);

  EXPECT_EQ(utils->FullMAPIPathName(Default(mapi::olFolderInbox)), "\\Mailbox - Ann\\Inbox");
  // A store's root folder gives the store's name alone, as a single segment.
  EXPECT_EQ(utils->FullMAPIPathName(Wrap(box->RootFolder())), "\\Mailbox - Ann");
  EXPECT_EQ(utils->FullMAPIPathName(Wrap(all)), "\\Public Folders\\All Public Folders");

  // 60 levels below "All Public Folders": the folder and 50 parents.
  const std::string path = utils->FullMAPIPathName(Wrap(deep));
  // rfind from position 0 is a prefix test: the path must start with "...\\L10", so L9 and
  // everything above it, the store's name included, are dropped.
  EXPECT_EQ(path.rfind("...\\L10\\L11\\", 0), 0u) << path;
  EXPECT_TRUE(path.ends_with("\\L59\\L60")) << path;
  EXPECT_EQ(std::count(path.begin(), path.end(), '\\'), 51);
}

// When a parent cannot be opened, the walk stops and keeps the segments it already has. With
// "Clients" unreachable only "\\Acme" is left. An unreachable folder, or a null one, gives "" and
// no error.
TEST_F(Utils, FullPathStopsWhereAParentCannotBeRead) {
  auto a = b.AddFolder(Store(mapi::olFolderInbox), "Clients", mapi::olMailItem);
  auto c = b.AddFolder(a, "Acme", mapi::olMailItem);
  auto folder = Wrap(c);
  a->SetReachable(false);
  EXPECT_EQ(utils->FullMAPIPathName(folder), "\\Acme");
  c->SetReachable(false);
  EXPECT_EQ(utils->FullMAPIPathName(folder), "");
  EXPECT_EQ(utils->FullMAPIPathName(nullptr), "");
}

// A public folder is known by its store's exact, case-sensitive name, and that name follows the
// user language. "public folders" in lower case never matches. "Dossier publique" matches only
// under language 1036, and while that language is set the store named "Public Folders" stops
// matching.
TEST_F(Utils, PublicFoldersAreKnownByTheirExactName) {
  auto pub = b.AddStore("Public Folders");
  auto journal = b.AddFolder(b.AddFolder(pub->RootFolder(), "All Public Folders", 0), "Journal", 4);
  auto lower = b.AddStore("public folders");
  auto french = b.AddStore("Dossier publique");

  EXPECT_TRUE(utils->IsPublicFolder(Wrap(journal)));
  EXPECT_TRUE(utils->IsPublicFolder(Wrap(pub->RootFolder())));
  EXPECT_FALSE(utils->IsPublicFolder(Default(mapi::olFolderInbox)));
  EXPECT_FALSE(utils->IsPublicFolder(Wrap(lower->RootFolder())));
  EXPECT_FALSE(utils->IsPublicFolder(Wrap(french->RootFolder())));

  win::SetUserLanguage(1036);
  EXPECT_TRUE(utils->IsPublicFolder(Wrap(french->RootFolder())));
  EXPECT_FALSE(utils->IsPublicFolder(Wrap(journal)));
  // Sets language 1033 again before the test ends, because the other tests expect "Public Folders"
  // to be the name that matches.
  win::SetUserLanguage(1033);
}

// RootFolder climbs to the top of the folder's store from any depth, and gives the root back when
// passed the root itself. PersonalStoreRoot gives the root of the mailbox store, box.
TEST_F(Utils, RootFolderIsTheTopOfTheStore) {
  auto pub = b.AddStore("Public Folders");
  auto deep = b.AddFolder(b.AddFolder(pub->RootFolder(), "All Public Folders", 0), "Journal", 4);
  EXPECT_EQ(utils->RootFolder(Wrap(deep))->EntryID(), pub->RootFolder()->EntryID());
  EXPECT_EQ(utils->RootFolder(Wrap(pub->RootFolder()))->EntryID(), pub->RootFolder()->EntryID());
  EXPECT_EQ(utils->PersonalStoreRoot()->EntryID(), box->RootFolder()->EntryID());
}

// Adds a second store with a journal folder and takes the mailbox's Sent Items, so that rows can
// compare folders across stores and within one store.
class FoldersSame : public UtilsFixture {
 protected:
  std::shared_ptr<mapi::Store> pub = b.AddStore("Public Folders");
  std::shared_ptr<mapi::Folder> pubJournal = b.AddFolder(pub->RootFolder(), "Journal", mapi::olJournalItem);
  std::shared_ptr<mapi::Folder> sent = Store(mapi::olFolderSentMail);

  // Keeps only the messages logged without the warning flag: the fallback lines FoldersSame writes
  // when entry IDs decide.
  std::vector<std::string> Diagnostics() const {
    std::vector<std::string> out;
    for (auto& [text, warning] : log.messages)
      if (!warning) out.push_back(text);
    return out;
  }
};

// Folders of one store cost two search-key reads, one per folder. Folders of different stores are
// told apart without any read. failIfCached skips the search key, compares entry IDs and logs the
// fallback line. A missing search key falls back after both reads, and entry IDs still tell Inbox
// from Sent Items.
TEST_F(FoldersSame, ComparesStoreThenSearchKeyThenEntryID) {
  const std::string fallback =
      "Using EntryID's to compare 'Inbox' to 'Inbox' because of failure reading PR_SEARCH_KEY";
  struct Row {
    const char* name;
    std::shared_ptr<mapi::Folder> f1, f2;
    bool failIfCached;
    bool inboxWithoutSearchKey;
    bool same;
    std::int32_t searchKeyReads;
    std::vector<std::string> diagnostics;
  } rows[] = {
      {"one folder", inbox, inbox, false, false, true, 2, {}},
      {"two folders of one store", inbox, sent, false, false, false, 2, {}},
      {"other stores read no search key", inbox, pubJournal, false, false, false, 0, {}},
      {"entry identifiers when asked", inbox, inbox, true, false, true, 0, {fallback}},
      {"entry identifiers without a search key", inbox, inbox, false, true, true, 2, {fallback}},
      {"...which tell folders apart",
       inbox,
       sent,
       false,
       true,
       false,
       2,
       {"Using EntryID's to compare 'Inbox' to 'Sent Items' because of failure reading PR_SEARCH_KEY"}},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.name);
    log.messages.clear();
    // The rows share one inbox, so each row sets its search key explicitly; a row that removed it
    // would otherwise carry over into the next.
    inbox->SetHasSearchKey(!r.inboxWithoutSearchKey);
    // Zeroes the fault counters, so Count(GetProp) sees only this row's reads.
    session->Faults().ResetCounts();
    // Each side through its own object, as callers have them.
    EXPECT_EQ(utils->FoldersSame(Wrap(r.f1), Wrap(r.f2), r.failIfCached), r.same);
    EXPECT_EQ(session->Faults().Count(mapi::Op::GetProp), r.searchKeyReads);
    EXPECT_EQ(Diagnostics(), r.diagnostics);
    EXPECT_TRUE(log.errors.empty());
  }
}

// A GetProp failing with errNetworkError is logged with the trail "PLHUtils.FoldersSame" and one
// fallback line, and entry IDs then find the two Inbox objects the same. An unreachable folder is
// not swallowed: it raises to the caller with "-->PLHUtils.FoldersSame" at the end of Source.
TEST_F(FoldersSame, AFailedSearchKeyReadIsLoggedAndEntryIDsDecide) {
  session->Faults().FailNext(mapi::Op::GetProp, mapi::errNetworkError, "The server is not available.");
  EXPECT_TRUE(utils->FoldersSame(Wrap(inbox), Default(mapi::olFolderInbox)));
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0].Number, mapi::errNetworkError);
  EXPECT_EQ(log.errors[0].PropogationTrail, "PLHUtils.FoldersSame");
  EXPECT_EQ(Diagnostics().size(), 1u);

  // Other failures reach the caller with the procedure in their trail.
  inbox->SetReachable(false);
  try {
    utils->FoldersSame(Wrap(inbox), Wrap(sent));
    ADD_FAILURE() << "no error";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), mapi::errNetworkError);
    EXPECT_TRUE(e.Source().ends_with("-->PLHUtils.FoldersSame")) << e.Source();
  }
}

// A folder the user deleted lies in Deleted Items, itself or below a folder
// there, and is refused. Only such a match refuses: a read that fails (the
// store's Deleted Items, a folder above) is logged, and the folder counts
// as one outside Deleted Items. A store's Deleted Items is read once while
// the utilities serve one session, and again after a read that failed.
TEST_F(Utils, OnlyAFolderFoundInDeletedItemsIsRefused) {
  auto pub = b.AddStore("Public Folders");
  auto pubJournal = b.AddFolder(pub->RootFolder(), "Public Journal", mapi::olJournalItem);
  auto projects = b.AddFolder(box->RootFolder(), "Projects", mapi::olMailItem);
  auto projectsJournal = b.AddFolder(projects, "Projects Journal", mapi::olJournalItem);
  auto kept = b.AddFolder(box->RootFolder(), "Kept", mapi::olJournalItem);
  const auto deletedItems = Store(mapi::olFolderDeletedItems);
  // Moving "Projects" into Deleted Items puts "Projects Journal" below a deleted folder. It is
  // found only by walking up its parents.
  projects->MoveTo(deletedItems);
  // RefuseDeletedFolder takes an RDO session. This one wraps the same MAPI session, so the faults
  // armed on session also reach its reads.
  auto rdo = std::make_shared<mapi::TVLRDOSession>();
  rdo->SetMAPIOBJECT(session);

  auto& faults = session->Faults();
  int reads = 0;  // of a store's Deleted Items, failed ones included
  // A counting hook, not a failure: the predicate returns false every time and only counts GetProp
  // reads of PR_IPM_WASTEBASKET_ENTRYID, the entry ID of the store's Deleted Items.
  faults.FailWhen(
      mapi::Op::GetProp,
      [&](const mapi::Operation& op) {
        if (op.tag == mapi::PR_IPM_WASTEBASKET_ENTRYID) ++reads;
        return false;
      },
      mapi::errFail);
  // Arms an errNetworkError for reads of the Deleted Items entry ID. The rows after the first
  // expect that read to succeed, so the failure must not outlast its row.
  const auto deletedItemsRead = [&] {
    faults.FailWhen(
        mapi::Op::GetProp,
        [](const mapi::Operation& op) { return op.tag == mapi::PR_IPM_WASTEBASKET_ENTRYID; },
        mapi::errNetworkError, {}, 1);
  };
  // Arms an errNetworkError for opening "Projects", the parent met on the way up from "Projects
  // Journal". The walk fails before it reaches Deleted Items.
  const auto parentOpen = [&] {
    faults.FailWhen(
        mapi::Op::OpenFolder, [&](const mapi::Operation& op) { return op.folder == projects.get(); },
        mapi::errNetworkError, {}, 1);
  };
  struct Row {
    const char* name;
    std::shared_ptr<mapi::Folder> folder;
    std::function<void()> failing;
    bool refused;
    int reads;
  };
  // Row order matters. A failed read caches nothing, so the second row reads Deleted Items again
  // (1). Later mailbox rows read 0, from the cache. The public store has no Deleted Items: it is
  // read once and that answer is cached too, so the last row reads 0.
  const Row rows[] = {
      {"its store's Deleted Items cannot be read", projectsJournal, deletedItemsRead, false, 1},
      {"below a folder in Deleted Items", projectsJournal, nullptr, true, 1},
      {"Deleted Items itself", deletedItems, nullptr, true, 0},
      {"a folder above cannot be read", projectsJournal, parentOpen, false, 0},
      {"outside Deleted Items", kept, nullptr, false, 0},
      {"in a store without Deleted Items", pubJournal, nullptr, false, 1},
      {"that store again", pubJournal, nullptr, false, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    reads = 0;
    const auto logged = log.errors.size();
    if (row.failing) row.failing();
    const auto folder = Wrap(row.folder);
    try {
      utils->RefuseDeletedFolder(*rdo, folder);
      EXPECT_FALSE(row.refused);
    } catch (const com::Error& e) {
      EXPECT_TRUE(row.refused) << e.Description();
      EXPECT_EQ(e.Number(), mapi::errMovedOrDeleted);
      EXPECT_EQ(e.Description(), "The folder '" + row.folder->Name() + "' is in Deleted Items.");
    }
    EXPECT_EQ(reads, row.reads);
    // A row that arms a failure logs exactly one error and other rows log none. A failed read is
    // logged rather than raised.
    ASSERT_EQ(log.errors.size(), logged + (row.failing ? 1 : 0));
    if (row.failing) {
      EXPECT_EQ(log.errors.back().Number, mapi::errNetworkError);
      EXPECT_EQ(log.errors.back().PropogationTrail, "PLHUtils.RefuseDeletedFolder");
    }
  }

  // The next session reads it again.
  utils->Kill();
  utils->Initialize(host);
  reads = 0;
  EXPECT_EQ(com::ErrorNumberOf([&] { utils->RefuseDeletedFolder(*rdo, Wrap(projectsJournal)); }),
            mapi::errMovedOrDeleted);
  EXPECT_EQ(reads, 1);
}

// Expected item type for each message class. Notes, reports and "IPM.Sharing" give mail. Meeting
// requests give appointment. Documents and activities give journal. "IPM.Remote" gives post, like
// "IPM.Post". Task requests and their replies give task. A null item also gives mail.
TEST_F(Utils, ItemTypeForACopyFollowsTheItemsClass) {
  struct Row {
    const char* messageClass;
    std::int32_t type;
  } rows[] = {
      {"IPM.Note", ol::olMailItem},
      {"IPM.Note.Custom", ol::olMailItem},
      {"IPM.Appointment", ol::olAppointmentItem},
      {"IPM.Schedule.Meeting.Request", ol::olAppointmentItem},
      {"IPM.Contact", ol::olContactItem},
      {"IPM.DistList", ol::olDistributionListItem},
      {"IPM.Document.Word.Document.8", ol::olJournalItem},
      {"IPM.Activity", ol::olJournalItem},
      {"IPM.StickyNote", ol::olNoteItem},
      {"IPM.Remote", ol::olPostItem},
      {"IPM.Post", ol::olPostItem},
      {"REPORT.IPM.Note.DR", ol::olMailItem},
      {"IPM.Task", ol::olTaskItem},
      {"IPM.TaskRequest", ol::olTaskItem},
      {"IPM.TaskRequest.Accept", ol::olTaskItem},
      {"IPM.TaskRequest.Decline", ol::olTaskItem},
      {"IPM.TaskRequest.Update", ol::olTaskItem},
      {"IPM.Sharing", ol::olMailItem},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.messageClass);
    EXPECT_EQ(utils->OLItemType(NewItem(Store(mapi::olFolderInbox), r.messageClass)), r.type);
  }
  EXPECT_EQ(utils->OLItemType(nullptr), ol::olMailItem);
}

// A contact is added only when no link already names it, and another object for the same contact
// counts as the same. A link to a contact deleted afterwards stays in place and does not block
// others, so Cleo becomes the third link, added once.
TEST_F(Utils, AContactIsLinkedOnce) {
  auto contacts = Store(mapi::olFolderContacts);
  auto bob = Wrap(b.AddContact(contacts, "Bob Marsh", "bob@acme.example"));
  auto cleo = Wrap(b.AddContact(contacts, "Cleo Hart", "cleo@acme.example"));
  auto gone = Wrap(b.AddContact(contacts, "Dan Gone", "dan@acme.example"));
  auto item = NewItem(Store(mapi::olFolderInbox), "IPM.Note");

  utils->AddToLinksCollection(item->Links(), bob);
  utils->AddToLinksCollection(item->Links(), bob);
  // Another object for the same contact is the same contact.
  utils->AddToLinksCollection(item->Links(), ns->GetItemFromID(bob->EntryID()));
  EXPECT_EQ(item->Links()->Count(), 1);

  // A link to a contact that no longer exists does not keep others out.
  utils->AddToLinksCollection(item->Links(), gone);
  gone->HeldMessage()->Delete();
  utils->AddToLinksCollection(item->Links(), cleo);
  utils->AddToLinksCollection(item->Links(), cleo);
  ASSERT_EQ(item->Links()->Count(), 3);
  EXPECT_EQ(item->HeldMessage()->Links()[2].Name, "Cleo Hart");

  // Other failures reach the caller.
  contacts->SetReachable(false);
  try {
    utils->AddToLinksCollection(item->Links(), cleo);
    ADD_FAILURE() << "no error";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), mapi::errNetworkError);
    EXPECT_TRUE(e.Source().ends_with("-->PLHUtils.AddToLinksCollection")) << e.Source();
  }
}

// Version must equal modUtils::AppVersionText. VBAppObject answers Major, minor and Revision with
// the compiled-in version numbers, and Path and Title with the running program's place.
TEST_F(Utils, TheLibrarysVersionAndPlace) {
  EXPECT_EQ(utils->Version(), modUtils::AppVersionText());
  auto appObject = utils->VBAppObject();
  EXPECT_EQ(com::CallByName(appObject, "Major").AsLong(), PLH_VERSION_MAJOR);
  EXPECT_EQ(com::CallByName(appObject, "minor").AsLong(), PLH_VERSION_MINOR);
  EXPECT_EQ(com::CallByName(appObject, "Revision").AsLong(), PLH_VERSION_REVISION);
  // Here the code runs in the test program.
  const auto self = std::filesystem::canonical("/proc/self/exe");
  EXPECT_EQ(com::CallByName(appObject, "Path").AsString(), self.parent_path().string());
  EXPECT_EQ(com::CallByName(appObject, "Title").AsString(), self.stem().string());
}

}  // namespace
