/*
 * Tests the folder-monitoring dialog over a fake session that the fixture builds: a store whose
 * Inbox holds Clients > Acme, a public store with a mail folder and a post folder, and an archive
 * store. Open queues a script with the modal driver, builds the dialog over the add-in, settings
 * and options page, and shows it modally. The helpers build node keys the way the dialog does:
 * entry id, kSplitter and store id for real folders, and kDefaultFolderPrefix plus an id for
 * default folders; item types are keyed "@" plus their id. The tests cover the first tree, lazy
 * expansion one level at a time, ticking folders and item types, the stored bit masks, hints,
 * failures and read-only settings, and results are read through MonitoredFolders and page.dirty.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/forms/FormPicture.h"
#include "host/forms/Screen.h"
#include "host/mapi/Folder.h"
#include "host/mapi/Store.h"
#include "host/mapi/Tags.h"
#include "host/outlook/Constants.h"
#include "options/frmFolders.h"
#include "options/tests/DialogFixture.h"
#include "support/modResourceAccess.h"
#include "testsupport/Pictures.h"

namespace options {
namespace {

// Ann's mailbox with Inbox > Clients > Acme, the public folders with All
// Public Folders > Support (mail) and Notices (posts), and an archive store
// that is neither.
class FoldersTest : public testing::DialogFixture {
 protected:
  void Open(std::function<void(frmFolders&)> user) {
    forms::ModalDriver::Instance().QueueFor<frmFolders>(std::move(user));
    auto dialog = std::make_shared<frmFolders>();
    dialog->Initialize(addin, settings, page);
    dialog->Show(forms::vbModal);
  }
  static std::string Key(const std::shared_ptr<mapi::Folder>& f) {
    return f->EntryID() + frmFolders::kSplitter + f->StoreID();
  }
  static std::string DefaultKey(std::int32_t id) {
    return frmFolders::kDefaultFolderPrefix + std::to_string(id);
  }
  static forms::Node& Node(frmFolders& f, const std::string& key) { return f.tvFolders.Item(key); }
  static forms::Node& ItemType(frmFolders& f, std::int32_t id) {
    return f.tvItems.Item("@" + std::to_string(id));
  }
  // The item-type ids ticked now.
  static std::vector<std::int32_t> TickedTypes(frmFolders& f) {
    // Item-type keys are "@" followed by the id, so substr(1) drops the "@" before stoi.
    std::vector<std::int32_t> ids;
    for (forms::Node* n : f.tvItems.Roots())
      if (n->Checked()) ids.push_back(std::stoi(n->Key().substr(1)));
    return ids;
  }
  // The store roots come out as the default-folder group plus three store roots: the fixture's own
  // store, the public store and the archive.
  std::shared_ptr<mapi::Folder> clients = b.AddFolder(inbox, "Clients", ol::olMailItem);
  std::shared_ptr<mapi::Folder> acme = b.AddFolder(clients, "Acme", ol::olMailItem);
  std::shared_ptr<mapi::Store> pub = b.AddStore("Public Folders");
  std::shared_ptr<mapi::Folder> all = b.AddFolder(pub->RootFolder(), "All Public Folders", ol::olMailItem);
  std::shared_ptr<mapi::Folder> support = b.AddFolder(all, "Support", ol::olMailItem);
  std::shared_ptr<mapi::Folder> notices = b.AddFolder(all, "Notices", ol::olPostItem);
  std::shared_ptr<mapi::Store> archive = b.AddStore("Archive");
  std::shared_ptr<mapi::Folder> old = b.AddFolder(archive->RootFolder(), "2023", ol::olMailItem);
};

TEST_F(FoldersTest, OpensWithTheDefaultFolderGroupAndTheStoresOnly) {
  Open([&](frmFolders& f) {
    std::vector<std::string> roots;
    for (forms::Node* n : f.tvFolders.Roots()) roots.push_back(n->Key());
    // The default-folder group comes first, then one root per store, in the order the stores were
    // added.
    EXPECT_EQ(roots, (std::vector<std::string>{"///--{PLH_DEFAULT_FOLDERS--///", Key(box->RootFolder()),
                                               Key(pub->RootFolder()), Key(archive->RootFolder())}));
    forms::Node& group = *f.tvFolders.Roots()[0];
    EXPECT_EQ(group.Text(), "(Default Folders)");
    EXPECT_EQ(group.Image(), f.iml.Index("@115"));
    // The group holds ten default folders with ids 116 to 125 in order, and each shows the image
    // whose key has the same id.
    ASSERT_EQ(group.Children(), 10);
    for (std::int32_t id = 116; id <= 125; ++id) {
      const forms::Node& n = *group.ChildNodes()[static_cast<std::size_t>(id - 116)];
      EXPECT_EQ(n.Key(), "@///--{PLH_DEFAULT_FOLDER_PREFIX}--///" + std::to_string(id));
      EXPECT_EQ(n.Image(), f.iml.Index("@" + std::to_string(id)));
    }
    EXPECT_EQ(Node(f, DefaultKey(124)).Text(), "Sent Items");
    // Each store waits to be expanded, with one placeholder below it.
    for (forms::Node* store : {f.tvFolders.Roots()[1], f.tvFolders.Roots()[3]}) {
      EXPECT_EQ(store->Image(), f.iml.Index("@133"));
      ASSERT_EQ(store->Children(), 1);
      EXPECT_EQ(store->Child()->Text(), "///--{PLH_CHILD_PLACEHOLDER}--///");
    }
    // 1 group + 10 default folders + 3 store roots + 3 placeholders = 17 nodes.
    EXPECT_EQ(f.tvFolders.Count(), 1 + 10 + 3 + 3);
    // The image list: icons 115 to 150 under their keys, in order.
    EXPECT_EQ(f.iml.Count(), 36);
    EXPECT_EQ(f.iml.Index("@150"), 36);
    // There are 16 item types to tick, and each shows the image with its own id.
    ASSERT_EQ(f.tvItems.Count(), 16);
    EXPECT_EQ(ItemType(f, 143).Text(), "Post Items");
    EXPECT_EQ(ItemType(f, 143).Image(), f.iml.Index("@143"));
    // The dialog opens with the default-folder group selected and with its own caption.
    EXPECT_EQ(f.tvFolders.SelectedItem(), &group);
    EXPECT_EQ(f.Caption(), "Folders to Monitor");
    f.cmdCancel.SimulateClick();
  });
}

TEST_F(FoldersTest, ExpandingReadsOneLevelWithTheImagesOfItsFolders) {
  Open([&](frmFolders& f) {
    forms::Node& mailbox = Node(f, Key(box->RootFolder()));
    // Expanding the store root reads its ten default folders. The table gives each one's image,
    // and only the Inbox, which holds Clients, gets a placeholder child.
    EXPECT_TRUE(f.tvFolders.SimulateExpand(mailbox));
    EXPECT_EQ(mailbox.Children(), 10);
    struct Row {
      std::int32_t number, image;
      bool hasChildren;
    } rows[] = {{mapi::olFolderInbox, 120, true},     {mapi::olFolderSentMail, 124, false},
                {mapi::olFolderDrafts, 119, false},   {mapi::olFolderDeletedItems, 118, false},
                {mapi::olFolderOutbox, 123, false},   {mapi::olFolderCalendar, 116, false},
                {mapi::olFolderContacts, 117, false}, {mapi::olFolderTasks, 125, false},
                {mapi::olFolderJournal, 121, false},  {mapi::olFolderNotes, 122, false}};
    for (const auto& row : rows) {
      SCOPED_TRACE(row.number);
      forms::Node& n = Node(f, Key(box->DefaultFolder(row.number)));
      EXPECT_EQ(n.Image(), f.iml.Index("@" + std::to_string(row.image)));
      EXPECT_EQ(n.Children(), row.hasChildren ? 1 : 0);
    }
    forms::Node& inboxNode = Node(f, Key(inbox));
    EXPECT_TRUE(f.tvFolders.SimulateExpand(inboxNode));
    // Clients is a mail folder and shows image 129.
    EXPECT_EQ(Node(f, Key(clients)).Image(), f.iml.Index("@129"));
    EXPECT_FALSE(f.tvFolders.Exists(Key(acme)));  // not yet: one level at a time
    // Folded and opened again, a node whose child is a real folder reads nothing.
    const auto count = f.tvFolders.Count();
    EXPECT_TRUE(f.tvFolders.SimulateCollapse(inboxNode));
    EXPECT_TRUE(f.tvFolders.SimulateExpand(inboxNode));
    // The count is unchanged, so the second expansion read nothing.
    EXPECT_EQ(f.tvFolders.Count(), count);
    // The keypad's * reads the whole subtree, level after level.
    EXPECT_TRUE(f.tvFolders.SimulateExpandAll(Node(f, Key(pub->RootFolder()))));
    // The post folder shows 131 and the mail folder 129, the same image as Clients.
    EXPECT_EQ(Node(f, Key(notices)).Image(), f.iml.Index("@131"));
    EXPECT_EQ(Node(f, Key(support)).Image(), f.iml.Index("@129"));
    // Once the reading is done, the mouse pointer is back to normal.
    EXPECT_EQ(f.MousePointer(), forms::vbDefault);
    f.cmdCancel.SimulateClick();
  });
}

TEST_F(FoldersTest, TickingAFolderStoresItsTypeAndTheInboxAndSentItemsGetEveryType) {
  Open([&](frmFolders& f) {
    // Roots cannot be ticked.
    for (const std::string& key : {std::string(frmFolders::kDefaultFoldersKey), Key(box->RootFolder())}) {
      EXPECT_TRUE(f.tvFolders.SimulateCheck(Node(f, key)));
      EXPECT_FALSE(Node(f, key).Checked());
    }
    // The Inbox ticks all 16 item types at once.
    EXPECT_TRUE(f.tvFolders.SimulateCheck(Node(f, DefaultKey(120))));  // Inbox
    EXPECT_EQ(TickedTypes(f).size(), 16u);
    EXPECT_TRUE(f.tvFolders.SimulateCheck(Node(f, DefaultKey(116))));  // Calendar
    // Each tick selects its folder, so the item tree now shows only the Calendar's own type, 135.
    EXPECT_EQ(TickedTypes(f), std::vector<std::int32_t>{135});
    EXPECT_TRUE(f.tvFolders.SimulateExpandAll(Node(f, Key(pub->RootFolder()))));
    EXPECT_TRUE(f.tvFolders.SimulateCheck(Node(f, Key(notices))));
    EXPECT_EQ(TickedTypes(f), std::vector<std::int32_t>{143});         // posts, not remote items
    EXPECT_TRUE(f.tvFolders.SimulateCheck(Node(f, DefaultKey(125))));  // Tasks, then off again
    EXPECT_TRUE(f.tvFolders.SimulateCheck(Node(f, DefaultKey(125))));
    // The second tick on Tasks unticks it, and its item tree shows nothing ticked.
    EXPECT_TRUE(TickedTypes(f).empty());
    EXPECT_TRUE(f.tvFolders.SimulateCheck(Node(f, DefaultKey(124))));  // Sent Items: every type
    EXPECT_EQ(TickedTypes(f).size(), 16u);
    EXPECT_TRUE(f.tvFolders.SimulateCheck(Node(f, DefaultKey(123))));  // the Outbox: its own type
    EXPECT_EQ(TickedTypes(f), std::vector<std::int32_t>{140});
    EXPECT_TRUE(f.cmdOk.SimulateClick());
  });
  // Entries are stored in the order the folders were ticked, and unticked Tasks is absent. Default
  // folders are stored by number with an empty store id and kIsDefault: 6 for Inbox, 9 for
  // Calendar, 5 for Sent Items and 4 for the Outbox. The shown types give the masks: 135 as 2, the
  // post type 143 as 1024 and the Outbox's 140 as 64.
  EXPECT_EQ(MonitoredFolders(), (std::vector<MonitoredFolder>{{"6", "", kAllTypes | kIsDefault},
                                                              {"9", "", 2 | kIsDefault},
                                                              {notices->EntryID(), notices->StoreID(), 1024},
                                                              {"5", "", kAllTypes | kIsDefault},
                                                              {"4", "", 64 | kIsDefault}}));
  // One OK marks the options page changed once.
  EXPECT_EQ(page.dirty, 1);

  // Reopened, the default folders show ticked at once; a public folder once its path is expanded.
  Open([&](frmFolders& f) {
    EXPECT_TRUE(Node(f, DefaultKey(120)).Checked());
    EXPECT_TRUE(Node(f, DefaultKey(116)).Checked());
    EXPECT_TRUE(Node(f, DefaultKey(124)).Checked());
    EXPECT_FALSE(Node(f, DefaultKey(125)).Checked());
    EXPECT_TRUE(f.tvFolders.SimulateExpandAll(Node(f, Key(pub->RootFolder()))));
    EXPECT_TRUE(Node(f, Key(notices)).Checked());
    EXPECT_FALSE(Node(f, Key(support)).Checked());
    f.cmdCancel.SimulateClick();
  });
}

TEST_F(FoldersTest, FoldersNeverLoadedAreStoredAgainUntilClearAll) {
  // Acme is never expanded, so it has no node, and the default entry "12" matches a node that
  // loads ticked.
  const std::vector<MonitoredFolder> stored{{acme->EntryID(), acme->StoreID(), 64},
                                            {"12", "", 256 | kIsDefault}};
  StoreMonitoredFolders(stored);
  Open([&](frmFolders& f) { EXPECT_TRUE(f.cmdOk.SimulateClick()); });
  // OK without changes writes both entries back as they were, including the one without a node.
  EXPECT_EQ(MonitoredFolders(), stored);
  Open([&](frmFolders& f) {
    EXPECT_TRUE(f.cmdClear.SimulateClick());
    // Clear All unticks the default node that "12" had ticked.
    EXPECT_FALSE(Node(f, DefaultKey(122)).Checked());
    EXPECT_TRUE(f.cmdOk.SimulateClick());
  });
  // After Clear All and OK, the store is empty.
  EXPECT_TRUE(MonitoredFolders().empty());
}

TEST_F(FoldersTest, EachStoredFolderKeepsItsOwnEntry) {
  // Default-folder numbers the dialog has no node for, one too large for 32
  // bits and one that is no number; the Inbox stored twice is one folder.
  const std::vector<MonitoredFolder> stored{
      {"23", "", 64 | kIsDefault},          {"19", "", 1024 | kIsDefault}, {"6", "", 64 | kIsDefault},
      {"99999999999", "", 64 | kIsDefault}, {"Inbox", "", 2 | kIsDefault}, {"6", "", 1024 | kIsDefault}};
  StoreMonitoredFolders(stored);
  Open([&](frmFolders& f) {
    EXPECT_TRUE(Node(f, DefaultKey(120)).Checked());
    EXPECT_TRUE(f.cmdOk.SimulateClick());
  });
  // The two Inbox entries merge into one in the first one's place, with their masks ORed (64 |
  // 1024). Every other entry is written back as stored, even ones that do not parse as a number.
  EXPECT_EQ(MonitoredFolders(), (std::vector<MonitoredFolder>{{"23", "", 64 | kIsDefault},
                                                              {"19", "", 1024 | kIsDefault},
                                                              {"6", "", 64 | 1024 | kIsDefault},
                                                              {"99999999999", "", 64 | kIsDefault},
                                                              {"Inbox", "", 2 | kIsDefault}}));
}

TEST_F(FoldersTest, ItemTypesTickTheirFolderAndTheTreeShowsWhatIsStored) {
  Open([&](frmFolders& f) {
    ASSERT_TRUE(f.tvFolders.SimulateExpandAll(Node(f, Key(box->RootFolder()))));
    forms::Node& clientsNode = Node(f, Key(clients));
    // Clicking a folder selects it, so the item-type tree shows and edits that folder's types.
    ASSERT_TRUE(f.tvFolders.SimulateNodeClick(clientsNode));
    // A type ticked on an unticked folder ticks the folder with that type only.
    EXPECT_TRUE(f.tvItems.SimulateCheck(ItemType(f, 136)));
    EXPECT_TRUE(clientsNode.Checked());
    EXPECT_EQ(TickedTypes(f), std::vector<std::int32_t>{136});
    // Unticking the last type unticks the folder and drops its setting.
    EXPECT_TRUE(f.tvItems.SimulateCheck(ItemType(f, 136)));
    EXPECT_FALSE(clientsNode.Checked());

    // On the unticked Inbox the folder's rule stores every type, and the
    // tree shows every type, not just the one ticked.
    forms::Node& inboxNode = Node(f, DefaultKey(120));
    ASSERT_TRUE(f.tvFolders.SimulateNodeClick(inboxNode));
    EXPECT_TRUE(f.tvItems.SimulateCheck(ItemType(f, 140)));
    EXPECT_TRUE(inboxNode.Checked());
    // Ticking one type on the unticked Inbox gives it every type, so all 16 show ticked.
    EXPECT_EQ(TickedTypes(f).size(), 16u);
    EXPECT_TRUE(f.tvItems.SimulateCheck(ItemType(f, 144)));  // remote items off
    EXPECT_EQ(TickedTypes(f).size(), 15u);

    // All and None on a mailbox folder.
    forms::Node& acmeNode = Node(f, Key(acme));
    // Acme's path is already read, since the whole tree was expanded at the start.
    ASSERT_TRUE(f.tvFolders.SimulateNodeClick(acmeNode));
    EXPECT_TRUE(f.cmdAll.SimulateClick());
    EXPECT_TRUE(acmeNode.Checked());
    EXPECT_EQ(TickedTypes(f).size(), 16u);
    EXPECT_TRUE(f.cmdNone.SimulateClick());
    EXPECT_FALSE(acmeNode.Checked());
    EXPECT_TRUE(TickedTypes(f).empty());
    EXPECT_TRUE(f.cmdOk.SimulateClick());
  });
  // Only the Inbox is left, with every type except 512, the bit that unticking remote items (144)
  // cleared. Clients and Acme ended unticked, so they are not stored.
  EXPECT_EQ(MonitoredFolders(), (std::vector<MonitoredFolder>{{"6", "", (kAllTypes & ~512) | kIsDefault}}));
}

TEST_F(FoldersTest, TheHintSaysWhatMonitoringTheSelectedFolderMeans) {
  Open([&](frmFolders& f) {
    ASSERT_TRUE(f.tvFolders.SimulateExpandAll(Node(f, Key(pub->RootFolder()))));
    ASSERT_TRUE(f.tvFolders.SimulateExpand(Node(f, Key(box->RootFolder()))));
    ASSERT_TRUE(f.tvFolders.SimulateExpand(Node(f, Key(archive->RootFolder()))));
    // Each row gives the start of the hint for a node and whether the item-type frame is usable.
    // Store roots and the group take no item types, and the archive folder has no hint at all.
    struct Row {
      std::string key;
      const char* hint;  // the start of the text; empty for none
      bool itemTypes;
    } rows[] = {
        {frmFolders::kDefaultFoldersKey, "[b] This is a root store", false},
        {Key(pub->RootFolder()), "[b] This is a root store", false},
        {DefaultKey(119), "[b] It is [i] highly [i] recommended", true},
        {DefaultKey(122), "[b] PLH is [i] not [i] able to monitor Notes.", true},
        {DefaultKey(118), "[b] Monitoring the Deleted Items", true},
        {DefaultKey(123), "[b] Monitoring the Outbox", true},
        {DefaultKey(117), "[b] This is a default folder", true},
        {Key(inbox), "[b] This is a personal folder", true},
        {Key(notices), "[b] You should not monitor the same public folder", true},
        {Key(old), "", true},
    };
    for (const auto& row : rows) {
      SCOPED_TRACE(row.key);
      ASSERT_TRUE(f.tvFolders.SimulateNodeClick(Node(f, row.key)));
      // The caption is printed on failure, so a wrong hint shows its full text.
      EXPECT_TRUE(f.lblHotTip.Caption().starts_with(row.hint)) << f.lblHotTip.Caption();
      if (!*row.hint) {
        EXPECT_TRUE(f.lblHotTip.Caption().empty());
      }
      EXPECT_EQ(f.fraItems.Enabled(), row.itemTypes);
      // Item-type text turns grey while the frame is disabled.
      EXPECT_EQ(ItemType(f, 140).ForeColor(), row.itemTypes ? forms::vbButtonText : forms::vbGrayText);
    }
    // Only the link of the public-folder hint answers.
    ASSERT_TRUE(f.tvFolders.SimulateNodeClick(Node(f, Key(notices))));
    // A click that is not flagged as on the link shows nothing.
    f.lblHotTip.Click.Raise("for", 21, false);
    EXPECT_TRUE(Boxes().empty());
    f.lblHotTip.Click.Raise("Click", 19, true);
    ASSERT_EQ(Boxes().size(), 1u);
    // A click on the link shows one information box, titled PLH.
    EXPECT_EQ(Boxes()[0].prompt, "Contact sales@tarvello.example for more info.");
    EXPECT_EQ(Boxes()[0].title, "PLH");
    EXPECT_EQ(Boxes()[0].style, win::vbInformation);
    // The Drafts hint has no link, so the same click adds no box.
    ASSERT_TRUE(f.tvFolders.SimulateNodeClick(Node(f, DefaultKey(119))));
    f.lblHotTip.Click.Raise("Click", 19, true);
    EXPECT_EQ(Boxes().size(), 1u);
    f.cmdCancel.SimulateClick();
  });
}

// A folder that cannot be read keeps its placeholder, folded, so that it
// can be expanded once it can; the pointer is back to normal.
TEST_F(FoldersTest, AFailedExpansionLosesNothingAndCanBeTriedAgain) {
  Open([&](frmFolders& f) {
    ASSERT_TRUE(f.tvFolders.SimulateExpand(Node(f, Key(pub->RootFolder()))));
    forms::Node& allNode = Node(f, Key(all));
    // The folder can no longer be read, so expanding it fails.
    all->SetReachable(false);
    EXPECT_TRUE(f.tvFolders.SimulateExpand(allNode));
    ASSERT_EQ(allNode.Children(), 1);
    EXPECT_EQ(allNode.Child()->Text(), frmFolders::kPlaceholder);
    // The placeholder stays and the node is folded again, so the expansion can be tried later.
    EXPECT_FALSE(allNode.Expanded());
    EXPECT_EQ(f.MousePointer(), forms::vbDefault);
    // The failure is reported in one critical box.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].style & win::vbCritical, win::vbCritical);

    all->SetReachable(true);
    EXPECT_TRUE(f.tvFolders.SimulateExpand(allNode));
    // Once the folder can be read, its two children replace the placeholder.
    EXPECT_EQ(allNode.Children(), 2);
    EXPECT_TRUE(f.tvFolders.Exists(Key(support)));
    f.cmdCancel.SimulateClick();
  });
}

// A folder ticked while it cannot be opened has no item type to store: OK
// stores the others and names it.
TEST_F(FoldersTest, AFolderTickedWhileItCannotBeOpenedIsNamedWhenOkLeavesItOut) {
  Open([&](frmFolders& f) {
    ASSERT_TRUE(f.tvFolders.SimulateExpandAll(Node(f, Key(pub->RootFolder()))));
    EXPECT_TRUE(f.tvFolders.SimulateCheck(Node(f, DefaultKey(116))));  // Calendar
    // Opening the Journal default folder now fails with a network error, so its types cannot be
    // read when it is ticked.
    session->Faults().FailWhen(
        mapi::Op::OpenFolder, [](const mapi::Operation& op) { return op.tag == ol::olFolderJournal; },
        mapi::errNetworkError);
    EXPECT_TRUE(f.tvFolders.SimulateCheck(Node(f, DefaultKey(121))));  // Journal
    support->SetReachable(false);
    EXPECT_TRUE(f.tvFolders.SimulateCheck(Node(f, Key(support))));
    session->Faults().Clear();
    support->SetReachable(true);
    // Both failed folders stay ticked on screen after the faults are cleared.
    EXPECT_TRUE(Node(f, DefaultKey(121)).Checked());
    EXPECT_TRUE(Node(f, Key(support)).Checked());
    EXPECT_TRUE(f.cmdOk.SimulateClick());
  });
  // Only the Calendar is stored, as 9 with mask 2.
  EXPECT_EQ(MonitoredFolders(), (std::vector<MonitoredFolder>{{"9", "", 2 | kIsDefault}}));
  ASSERT_EQ(Boxes().size(), 1u);
  // Message 3025 names both folders that were left out, joined with ", ".
  EXPECT_EQ(Boxes()[0].prompt, modResourceAccess::GetResString(3025, "Journal, Support"));
  EXPECT_EQ(page.dirty, 1);
}

TEST_F(FoldersTest, ReadOnlyCanOnlyBeCancelledAndCancelWritesNothing) {
  const std::vector<MonitoredFolder> stored{{"6", "", 64 | kIsDefault}};
  StoreMonitoredFolders(stored);
  // MultiUser changes the instructions to warn that the settings affect all users.
  settings.Let("MultiUser", true);
  MakeReadOnly();
  Open([&](frmFolders& f) {
    EXPECT_NE(f.lblInstructions.Caption().find("affect all users on this machine"), std::string::npos);
    // While read-only, only Cancel and the close box can end the dialog; ticks still change on
    // screen.
    for (auto* button : {&f.cmdOk, &f.cmdAll, &f.cmdNone, &f.cmdClear}) EXPECT_FALSE(button->Enabled());
    EXPECT_TRUE(f.tvFolders.SimulateCheck(Node(f, DefaultKey(116))));
    EXPECT_TRUE(f.cmdCancel.SimulateClick());
  });
  Open([&](frmFolders& f) {
    EXPECT_NE(f.lblInstructions.Caption().find("affect all users"), std::string::npos);
    EXPECT_TRUE(f.tvFolders.SimulateCheck(Node(f, DefaultKey(120))));  // off
    EXPECT_TRUE(f.SimulateCloseBox());
  });
  // Neither ending wrote anything or marked the page changed.
  EXPECT_EQ(MonitoredFolders(), stored);
  EXPECT_EQ(page.dirty, 0);
}

TEST_F(FoldersTest, APictureOfTheDialog) {
  // The pictures directory is created first, so the PNG can be written.
  const auto dir = std::filesystem::path(PLH_PICTURES_DIR);
  std::filesystem::create_directories(dir);
  forms::Screen::ScopedSurfaceKind raster(forms::Screen::Kind::Raster);
  const auto path = (dir / "frmFolders.png").string();
  Open([&](frmFolders& f) {
    f.tvFolders.SimulateExpandAll(Node(f, Key(pub->RootFolder())));
    f.tvFolders.SimulateNodeClick(Node(f, Key(notices)));
    f.tvFolders.SimulateCheck(Node(f, Key(notices)));
    forms::SaveFormPicture(f, path);
    f.cmdCancel.SimulateClick();
  });
  // More than 20 distinct colours in the saved PNG show that the dialog was really drawn.
  EXPECT_GT(testsupport::DistinctColours(*testsupport::ReadPng(path)), 20u);
}

}  // namespace
}  // namespace options
