/*
 * Tests folder deletion and parent lookup in the client's object model over a test mailbox.
 * Folders and items are made directly in the store with AddFolder and AddItem, then reopened
 * through ns so the checks go through the client's view. Deleting a folder works in two stages:
 * the first delete moves it into Deleted Items, and a second delete removes it for good. A
 * subfolder's ItemRemove event is counted across both stages. The session's fault injector shows
 * that reaching a folder's parent performs a real folder open.
 */
#include <string>
#include <vector>

#include "OutlookFixture.h"
#include "host/mapi/Tags.h"
#include "host/outlook/Constants.h"
#include "host/outlook/Folders.h"
#include "host/outlook/Item.h"
#include "host/outlook/Items.h"

namespace {

class MAPIFolderTest : public OutlookFixture {
 protected:
  // Collects the names of the folder's direct subfolders in collection order. The collection is
  // indexed from 1 to Count() inclusive, so a folder with no subfolders gives an empty vector.
  std::vector<std::string> Names(const std::shared_ptr<ol::MAPIFolder>& folder) {
    std::vector<std::string> names;
    auto folders = folder->Folders();
    for (std::int32_t i = 1; i <= folders->Count(); ++i) names.push_back(folders->Item(i)->Name());
    return names;
  }
};

// A deleted folder goes to Deleted Items with all it holds and keeps its
// identifier, as the client does; deleted again from there, it is gone for
// good with its folders and items, and the items' removal is heard.
TEST_F(MAPIFolderTest, ADeletedFolderGoesToDeletedItemsThenForGood) {
  auto projects = b.AddFolder(Store(ol::olFolderInbox), "Projects", mapi::olMailItem);
  auto old = b.AddFolder(projects, "Old", mapi::olMailItem);
  const std::string plan = b.AddItem(projects, "IPM.Note", "Plan")->EntryID();
  const std::string memo = b.AddItem(old, "IPM.Note", "Memo")->EntryID();
  auto folder = ns->GetFolderFromID(projects->EntryID());
  // Items is taken from Old before any delete, so this subscription belongs to a collection whose
  // folder is later destroyed; removed counts its ItemRemove events.
  auto items = ns->GetFolderFromID(old->EntryID())->Items();
  int removed = 0;
  auto heard = items->ItemRemove.Subscribe([&] { ++removed; });

  // The first delete is a move: Projects keeps its EntryID, its subfolder and its items, and no
  // ItemRemove fires.
  folder->Delete();
  EXPECT_EQ(Names(Default(ol::olFolderInbox)), std::vector<std::string>{});
  EXPECT_EQ(Names(Default(ol::olFolderDeletedItems)), std::vector<std::string>{"Projects"});
  EXPECT_EQ(ns->GetFolderFromID(projects->EntryID())->ParentFolder()->Name(), "Deleted Items");
  EXPECT_EQ(Names(folder), std::vector<std::string>{"Old"});
  EXPECT_EQ(ns->GetItemFromID(memo)->Subject(), "Memo");
  EXPECT_EQ(removed, 0);

  // The same object now sits in Deleted Items, so deleting it again removes it permanently. Memo's
  // removal is heard once, and the old object then fails with errMovedOrDeleted rather than
  // errNotFound.
  folder->Delete();
  EXPECT_EQ(Names(Default(ol::olFolderDeletedItems)), std::vector<std::string>{});
  EXPECT_EQ(removed, 1);
  for (const auto& id : {projects->EntryID(), old->EntryID()})
    EXPECT_EQ(com::ErrorNumberOf([&] { ns->GetFolderFromID(id); }), mapi::errNotFound);
  for (const auto& id : {plan, memo})
    EXPECT_EQ(com::ErrorNumberOf([&] { ns->GetItemFromID(id); }), mapi::errNotFound);
  EXPECT_EQ(com::ErrorNumberOf([&] { folder->Name(); }), mapi::errMovedOrDeleted);
  EXPECT_EQ(com::ErrorNumberOf([&] { folder->Delete(); }), mapi::errMovedOrDeleted);
}

TEST_F(MAPIFolderTest, DefaultAndTopFoldersCannotBeDeleted) {
  // The store's top folder is reached as the Inbox's parent. The last check ties its folder count
  // to the size of box's root folder list.
  auto top = Default(ol::olFolderInbox)->ParentFolder();
  for (const auto& folder : {Default(ol::olFolderInbox), Default(ol::olFolderDeletedItems), top}) {
    SCOPED_TRACE(folder->Name());
    // Each refused delete must leave the folder usable, which Items() succeeding afterwards
    // confirms.
    EXPECT_EQ(com::ErrorNumberOf([&] { folder->Delete(); }), com::errInvalidCall);
    EXPECT_NO_THROW(folder->Items());
  }
  EXPECT_EQ(top->Folders()->Count(), static_cast<std::int32_t>(box->RootFolder()->Folders().size()));
}

// The folder above is opened as any folder is, so that its open can fail;
// a store's top folder has none to open.
TEST_F(MAPIFolderTest, TheFolderAboveIsOpenedAndItsOpenCanFail) {
  auto projects = b.AddFolder(Store(ol::olFolderInbox), "Projects", mapi::olMailItem);
  auto folder = ns->GetFolderFromID(projects->EntryID());
  auto& faults = session->Faults();
  // Fails OpenFolder only when it opens the Inbox by its own EntryID, which is the open that
  // Parent() performs on Projects.
  faults.FailWhen(
      mapi::Op::OpenFolder,
      [&](const mapi::Operation& op) {
        return op.folder == Store(ol::olFolderInbox).get() && op.text == op.folder->EntryID();
      },
      mapi::errNetworkError, {}, 1);
  EXPECT_EQ(com::ErrorNumberOf([&] { folder->Parent(); }), mapi::errNetworkError);
  // After the reset, the same Parent() call succeeds and counts exactly one open, showing it went
  // to the store again rather than failing from a kept result.
  faults.ResetCounts();
  EXPECT_EQ(std::dynamic_pointer_cast<ol::MAPIFolder>(folder->Parent())->Name(), "Inbox");
  EXPECT_EQ(faults.Count(mapi::Op::OpenFolder), 1);

  auto top = Default(ol::olFolderInbox)->ParentFolder();
  faults.ResetCounts();
  // A store's top folder has no parent folder, and its Parent() is the namespace itself. A count
  // of zero opens shows that neither call touched the store.
  EXPECT_EQ(top->ParentFolder(), nullptr);
  EXPECT_EQ(top->Parent(), ns);
  EXPECT_EQ(faults.Count(mapi::Op::OpenFolder), 0);
}

}  // namespace
