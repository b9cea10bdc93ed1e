// The link lists between a source item and the copies made of it.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "addin/core/tests/UtilsFixture.h"
#include "addin/tracking/LoggedItemsLink.h"
#include "addin/tracking/tests/FakeTrackingHost.h"
#include "host/com/ErrorNumberOf.h"
#include "host/mapi/Tags.h"

namespace {

using Copies = std::vector<LoggedItemsLink::LinkedCopy>;

// Each test gets a tracking host double over the base fixture's utilities and host, a public store
// with a journal folder, and a mail item in the inbox whose copies the tests link back to it.
class LinkFixture : public UtilsFixture {
 protected:
  std::shared_ptr<FakeTrackingHost> addin = FakeTrackingHost::Make(utils, host);
  // Members are initialized in declaration order, so pub must stay above journal, whose folder is
  // added under pub's root.
  std::shared_ptr<mapi::Store> pub = b.AddStore("Public Folders");
  std::shared_ptr<mapi::Folder> journal = b.AddFolder(pub->RootFolder(), "Acme Journal", mapi::olJournalItem);
  std::shared_ptr<ol::Item> source = NewItem(Store(mapi::olFolderInbox), "IPM.Note", "Offer");

  // Each call makes a new link object that reads the stored lists afresh. Passing the shared
  // property pair gives a link that is independent of the logged pair.
  std::unique_ptr<LoggedItemsLink> Link(const std::shared_ptr<ol::Item>& item,
                                        const char* entries = PLHPROP_LOGGED_ENTRYIDS,
                                        const char* stores = PLHPROP_LOGGED_STOREIDS) {
    auto link = std::make_unique<LoggedItemsLink>();
    // The host double is passed here; the kill test below shows that this registers exactly one
    // sink on the host's kill event.
    link->Initialize(addin, item, entries, stores);
    return link;
  }
  // A copy of the source, made as the client copies: in its own folder, then moved.
  std::shared_ptr<ol::Item> CopyTo(const std::shared_ptr<mapi::Folder>& folder) {
    return source->Copy()->Move(Wrap(folder));
  }
  // Writes a list as another program might have left it.
  void Write(const char* name, mapi::StringList list) {
    // Writes straight to the held message under PLHPROP_GUID, bypassing LoggedItemsLink, so a test
    // can plant lists of any length or content.
    source->HeldMessage()->SetNamed(PLHPROP_GUID, name, mapi::PT_MV_STRING8, std::move(list));
  }
  mapi::PropValue Stored(const char* name) const {
    return source->HeldMessage()->Named(PLHPROP_GUID, name, mapi::PT_MV_STRING8);
  }
  // The pair LinkedCopies should report for a copy: its entry ID and the store ID of its parent
  // folder.
  static LoggedItemsLink::LinkedCopy Ref(const std::shared_ptr<ol::Item>& copy) {
    return {copy->EntryID(), copy->Parent()->StoreID()};
  }
};

TEST_F(LinkFixture, LinksGrowInPairsAndSaveTheItemOnceEach) {
  auto link = Link(source);
  EXPECT_FALSE(link->HasLinks());
  EXPECT_FALSE(link->Validate());
  EXPECT_TRUE(link->LinkedEntryIDs().IsEmpty());

  std::vector<std::shared_ptr<ol::Item>> copies = {CopyTo(journal), CopyTo(Store(mapi::olFolderJournal)),
                                                   CopyTo(journal)};
  // The counts are reset after the copies are made, so the counts below reflect only LinkToItem.
  session->Faults().ResetCounts();
  for (std::size_t i = 0; i < copies.size(); ++i) {
    const std::int32_t reads = session->Faults().Count(mapi::Op::GetProp);
    link->LinkToItem(copies[i]);
    // The save count grows by one per link (i = 0 gives 1, i = 2 gives 3), so each LinkToItem
    // saves the source exactly once.
    EXPECT_EQ(session->Faults().Count(mapi::Op::Save), static_cast<std::int32_t>(i + 1));
    // Each list is read once: the entry list, and the store list once there are links.
    EXPECT_EQ(session->Faults().Count(mapi::Op::GetProp) - reads, i == 0 ? 1 : 2);
  }
  EXPECT_TRUE(link->HasLinks());
  EXPECT_TRUE(link->Validate());
  EXPECT_EQ(link->LinkedEntryIDs().AsList(),
            (mapi::StringList{copies[0]->EntryID(), copies[1]->EntryID(), copies[2]->EntryID()}));
  EXPECT_EQ(link->LinkedStoreIDs().AsList(),
            (mapi::StringList{pub->StoreID(), box->StoreID(), pub->StoreID()}));
  EXPECT_FALSE(utils->SquelchItemSend());

  // The shared pair is kept apart from the logged pair.
  auto shared = Link(source, PLHPROP_SHARED_ENTRYIDS, PLHPROP_SHARED_STOREIDS);
  EXPECT_FALSE(shared->HasLinks());
}

TEST_F(LinkFixture, CopiesAreFoundFromTheSourceAfterTheyAndTheSourceMoved) {
  auto copy = CopyTo(journal);
  Link(source)->LinkToItem(copy);

  // The source moves to another store; its lists go with it.
  auto archive = b.AddStore("Archive");
  // The source moves into a new store, yet its copies' pairs still open through the namespace.
  auto moved = source->Move(Wrap(b.AddFolder(archive->RootFolder(), "2024", mapi::olMailItem)));
  auto copies = Link(moved)->LinkedCopies();
  ASSERT_EQ(copies, Copies{Ref(copy)});
  auto found = ns->GetItemFromID(copies[0].EntryID, copies[0].StoreID);
  EXPECT_TRUE(found->HeldMessage()->SameItem(*copy->HeldMessage()));
}

// Before the new pair is appended, the store list is cut or padded with empty strings to the entry
// list's length. For example, "longer" has two entries and four stores, so S1 and S2 are kept and
// the copy's store follows them.
TEST_F(LinkFixture, AShortOrMissingStoreListIsPaddedBeforeTheNextLink) {
  struct Row {
    const char* name;
    std::optional<mapi::StringList> stores;
    mapi::StringList expected;
  } rows[] = {
      {"shorter", mapi::StringList{"S1"}, {"S1", "", ""}},
      {"missing", std::nullopt, {"", "", ""}},
      {"longer", mapi::StringList{"S1", "S2", "S3", "S4"}, {"S1", "S2", ""}},
  };
  auto copy = CopyTo(journal);
  for (auto& r : rows) {
    SCOPED_TRACE(r.name);
    Write(PLHPROP_LOGGED_ENTRYIDS, {"E1", "E2"});
    source->HeldMessage()->SetNamed(PLHPROP_GUID, PLHPROP_LOGGED_STOREIDS, mapi::PT_MV_STRING8,
                                    r.stores ? mapi::PropValue(*r.stores) : mapi::PropValue());
    // A new link is made for each row because the rows rewrite both lists.
    auto link = Link(source);
    link->LinkToItem(copy);
    // The last expected slot is the copy's store, pub, which is known only at run time.
    r.expected.back() = pub->StoreID();
    EXPECT_EQ(Stored(PLHPROP_LOGGED_ENTRYIDS).AsList(), (mapi::StringList{"E1", "E2", copy->EntryID()}));
    EXPECT_EQ(Stored(PLHPROP_LOGGED_STOREIDS).AsList(), r.expected);
    // The new copy is found; the halves of damaged pairs are not.
    EXPECT_EQ(link->LinkedCopies().back(), Ref(copy));
  }
}

// LinkedCopies pairs entries with stores by position and drops a pair if either half is empty or
// missing. A nonempty but unreadable ID such as "not an id!" is still reported, and opening it
// fails.
TEST_F(LinkFixture, DamagedListsGiveNoWrongCopy) {
  auto copy = CopyTo(journal);
  auto other = CopyTo(journal);
  const std::string s = pub->StoreID();
  struct Row {
    const char* name;
    mapi::StringList entries, stores;
    Copies expected;
  } rows[] = {
      {"fewer stores", {copy->EntryID(), other->EntryID()}, {s}, {Ref(copy)}},
      {"more stores", {copy->EntryID()}, {s, s}, {Ref(copy)}},
      {"empty elements", {"", copy->EntryID(), other->EntryID()}, {s, s, ""}, {Ref(copy)}},
      {"empty lists", {}, {}, {}},
      {"not hexadecimal", {"not an id!", copy->EntryID()}, {s, s}, {{"not an id!", s}, Ref(copy)}},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.name);
    Write(PLHPROP_LOGGED_ENTRYIDS, r.entries);
    Write(PLHPROP_LOGGED_STOREIDS, r.stores);
    auto link = Link(source);
    const Copies copies = link->LinkedCopies();
    EXPECT_EQ(copies, r.expected);
    // What the change job does with them: every pair opens its own copy or nothing.
    for (const auto& c : copies) {
      std::shared_ptr<ol::Item> found;
      // Opening an unreadable pair may throw not-found; any item that is found must carry the
      // entry ID it was asked for.
      try {
        found = ns->GetItemFromID(c.EntryID, c.StoreID);
      } catch (const com::Error& e) {
        EXPECT_EQ(e.Number(), mapi::errNotFound);
      }
      if (found) {
        EXPECT_EQ(found->EntryID(), c.EntryID);
      }
    }
  }

  // A property of another kind holds no list at all.
  source->HeldMessage()->SetNamed(PLHPROP_GUID, PLHPROP_LOGGED_ENTRYIDS, mapi::PT_STRING8, "E1");
  // A single-valued string reads as no list. LinkToItem then writes a new list instead of
  // throwing, and the copy becomes the last pair.
  EXPECT_TRUE(Link(source)->LinkedCopies().empty());
  EXPECT_NO_THROW(Link(source)->LinkToItem(copy));
  EXPECT_EQ(Link(source)->LinkedCopies().back(), Ref(copy));
}

// HasLinks needs only the entry list. Validate also needs the store list, though of any length:
// two entries with one store passes.
TEST_F(LinkFixture, ValidateWantsBothListsButNotTheirLengths) {
  auto link = Link(source);
  Write(PLHPROP_LOGGED_ENTRYIDS, {"E1", "E2"});
  EXPECT_TRUE(link->HasLinks());
  EXPECT_FALSE(link->Validate());
  Write(PLHPROP_LOGGED_STOREIDS, {"S1"});
  EXPECT_TRUE(link->Validate());

  // An item that cannot be read has no links.
  source->HeldMessage()->Delete();
  EXPECT_FALSE(link->HasLinks());
  EXPECT_FALSE(link->Validate());
  try {
    link->LinkedEntryIDs();
    ADD_FAILURE() << "no error";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), mapi::errMovedOrDeleted);
    EXPECT_TRUE(e.Source().ends_with("-->PLHUtils.GetNamedProp-->LoggedItemsLink.LinkedEntryIDs"))
        << e.Source();
  }
}

TEST_F(LinkFixture, AFailedWriteSavesNothingAndReachesTheCaller) {
  auto link = Link(source);
  auto copy = CopyTo(journal);
  // The next SetProp fails. LinkToItem passes the error to the caller with its trail and saves
  // nothing, so no entry list is written.
  session->Faults().FailNext(mapi::Op::SetProp, mapi::errFail, "The store refused.");
  session->Faults().ResetCounts();
  try {
    link->LinkToItem(copy);
    ADD_FAILURE() << "no error";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), mapi::errFail);
    EXPECT_TRUE(e.Source().ends_with("-->PLHUtils.SetNamedProp-->LoggedItemsLink.LinkToItem")) << e.Source();
  }
  EXPECT_EQ(session->Faults().Count(mapi::Op::Save), 0);
  EXPECT_FALSE(link->HasLinks());
  EXPECT_FALSE(utils->SquelchItemSend());
}

// Raising the kill event removes the link's one sink. After that, LinkedEntryIDs fails with
// object-not-set, HasLinks is false, and a further Kill does not throw.
TEST_F(LinkFixture, TheApplicationsKillReleasesALinkLeftAlive) {
  auto link = Link(source);
  EXPECT_EQ(addin->killEvent.Count(), 1u);
  addin->killEvent.Raise();
  EXPECT_EQ(addin->killEvent.Count(), 0u);
  EXPECT_EQ(com::ErrorNumberOf([&] { link->LinkedEntryIDs(); }), com::errObjectNotSet);
  EXPECT_FALSE(link->HasLinks());
  EXPECT_NO_THROW(link->Kill());
}

}  // namespace
