/*
 * Checks FolderSetting's item-type conversions and logged-type mask, and modResource's per-item
 * texts, against one table. Each row of kItemTypes joins a single-bit item-type flag, the class
 * name a FakeItem reports through TypeName, a resource id with its English name, the process and
 * audit captions, and the client's item-type number. The first test sends every row through every
 * conversion and through ItemIsLoggedType. The other tests probe ids and masks outside the table,
 * how the mask changes, Clone, and objects that are no items. SetUp sets user language 1033 before
 * each test, and the English texts are checked under it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "addin/core/FolderSetting.h"
#include "addin/core/ItemTypes.h"
#include "addin/core/modResource.h"
#include "host/com/Error.h"
#include "host/win/Locale.h"
#include "support/modResourceAccess.h"

namespace {

// An object of one of the client's item classes, as its object model names
// them; the message class plays no part.
class FakeItem : public com::Object {
 public:
  explicit FakeItem(std::string cls, std::string messageClass = "IPM.Note")
      : m_Class(std::move(cls)), m_MessageClass(std::move(messageClass)) {}
  // The conversions under test identify an item only by this class name, so each row's cls is all
  // a FakeItem needs.
  std::string TypeName() const override { return m_Class; }
  std::string m_Class, m_MessageClass;
};

struct ItemTypeCase {
  std::int32_t bit;
  const char* cls;
  std::int16_t nameId;
  const char* name;
  const char* process;
  const char* audit;
  // The client's own item-type number for this class; rows without one are left out of the
  // OutlookItemType_to_ItemType check.
  std::int32_t olType;  // -1: none
};

// Every row of the item-type table, with its English texts.
const ItemTypeCase kItemTypes[] = {
    {2, "AppointmentItem", 135, "Appointment Items", "Process appointment: ", "Audit appointment: ", 1},
    {4, "ContactItem", 136, "Contact Items", "Process contact item: ", "Audit contact item: ", 2},
    {8, "DistListItem", 137, "Distribution List Items",
     "Process distribution list: ", "Audit distribution list: ", 7},
    {16, "DocumentItem", 138, "Document Items", "Process document item: ", "Audit document item: ", -1},
    {32, "JournalItem", 139, "Journal Items", "Process journal entry: ", "Audit journal entry: ", 4},
    {64, "MailItem", 140, "Mail Items", "Process email: ", "Audit email: ", 0},
    {128, "MeetingItem", 141, "Meeting Items", "Process meeting: ", "Audit meeting: ", -1},
    {256, "NoteItem", 142, "Note Items (not recommended)", "Process note: ", "Audit note: ", 5},
    {512, "RemoteItem", 144, "Remote Items (not recommended)",
     "Process remote item: ", "Audit remote item: ", -1},
    {1024, "PostItem", 143, "Post Items", "Process post: ", "Audit post: ", 6},
    {2048, "ReportItem", 145, "Report Items", "Process report item: ", "Audit report item: ", -1},
    {4096, "TaskItem", 146, "Task Items", "Process task item: ", "Audit task item: ", 3},
    {8192, "TaskRequestItem", 149, "Task Request Items",
     "Process task request item: ", "Audit task request item: ", -1},
    {16384, "TaskRequestAcceptItem", 147, "Task Accept Items",
     "Process task accept item: ", "Audit task accept item: ", -1},
    {32768, "TaskRequestDeclineItem", 148, "Task Decline Items",
     "Process task decline item: ", "Audit task decline item: ", -1},
    {65536, "TaskRequestUpdateItem", 150, "Task Update Items",
     "Process task update item: ", "Audit task update item: ", -1},
};

class FolderSettingTest : public ::testing::Test {
 protected:
  // Runs before every test, so a test that switches language leaves the next one in 1033, whose
  // texts the table holds.
  void SetUp() override { win::SetUserLanguage(1033); }
};

TEST_F(FolderSettingTest, EachItemTypeRowPairsBitClassIdsAndTexts) {
  for (const auto& c : kItemTypes) {
    SCOPED_TRACE(c.cls);
    // Inside the table, ids do not follow bit order: id 143 gives 1024 and id 144 gives 512. The
    // conversion therefore cannot be plain arithmetic over these rows.
    EXPECT_EQ(FolderSetting::RS_to_ItemType(c.nameId), c.bit);
    EXPECT_EQ(FolderSetting::ItemType_to_RS(c.bit), c.nameId);
    auto item = std::make_shared<FakeItem>(c.cls);
    EXPECT_EQ(modResource::ItemTypeResID(item), c.nameId);
    EXPECT_EQ(modResource::ProcessCaption(item), c.process);
    EXPECT_EQ(modResource::AuditCaption(item), c.audit);
    EXPECT_EQ(modResourceAccess::GetResString(c.nameId), c.name);
    if (c.olType >= 0) {
      EXPECT_EQ(FolderSetting::OutlookItemType_to_ItemType(c.olType), c.bit);
    }

    // A mask with only this bit logs this class and no other.
    FolderSetting f;
    f.SetItemsLogged(c.bit);
    for (const auto& other : kItemTypes)
      EXPECT_EQ(f.ItemIsLoggedType(std::make_shared<FakeItem>(other.cls, "IPM.Post")), other.bit == c.bit)
          << other.cls;
  }
}

TEST_F(FolderSettingTest, ConversionsOutsideTheTable) {
  struct RsRow {
    std::int16_t id;
    std::int32_t bit;
  } rsRows[] = {{133, 0}, {0, 0}, {134, 1}, {151, 131072}, {164, 1073741824}};
  for (const auto& r : rsRows) {
    SCOPED_TRACE(r.id);
    EXPECT_EQ(FolderSetting::RS_to_ItemType(r.id), r.bit);
  }
  // 165 would need 2^31, which does not fit in a signed 32-bit value. That and larger ids must
  // raise errOverflow instead.
  for (std::int16_t id : {165, 200}) {
    SCOPED_TRACE(id);
    try {
      FolderSetting::RS_to_ItemType(id);
      ADD_FAILURE() << "no error";
    } catch (const com::Error& e) {
      EXPECT_EQ(e.Number(), com::errOverflow);
    }
  }

  struct BitRow {
    std::int32_t bit, id;
  } bitRows[] = {{1, 134}, {3, 136}, {131072, 151}, {DontMonitor, 163}, {IsDefaultFolder, 164}};
  for (const auto& r : bitRows) {
    SCOPED_TRACE(r.bit);
    EXPECT_EQ(FolderSetting::ItemType_to_RS(r.bit), r.id);
  }
  // A mask with no bits, or a negative one, has no id and raises errInvalidCall.
  for (std::int32_t bad : {0, -64}) {
    SCOPED_TRACE(bad);
    try {
      FolderSetting::ItemType_to_RS(bad);
      ADD_FAILURE() << "no error";
    } catch (const com::Error& e) {
      EXPECT_EQ(e.Number(), com::errInvalidCall);
    }
  }
  for (std::int32_t ol : {8, -1, 100}) EXPECT_EQ(FolderSetting::OutlookItemType_to_ItemType(ol), 0) << ol;
}

TEST_F(FolderSettingTest, SettingBitsFlipsOnlyWhatDiffers) {
  FolderSetting f;
  f.SetItemsLogged(IsDefaultFolder);
  // Setting or clearing all item types leaves IsDefaultFolder alone. NoItemsLogged looks only at
  // the item-type bits.
  f.SetAllItemsLogged(true);
  EXPECT_EQ(f.ItemsLogged(), IsDefaultFolder | AllItemTypeBits);
  EXPECT_FALSE(f.NoItemsLogged());
  f.SetAllItemsLogged(false);
  EXPECT_EQ(f.ItemsLogged(), IsDefaultFolder);
  EXPECT_TRUE(f.NoItemsLogged());

  f.SetItemSetting(MailItem, true);
  f.SetItemSetting(MailItem, true);
  EXPECT_EQ(f.ItemsLogged(), IsDefaultFolder | MailItem);
  // Two bits at once, one of them set: both flip.
  f.SetItemSetting(MailItem | TaskItem, true);
  EXPECT_EQ(f.ItemsLogged(), IsDefaultFolder | TaskItem);
  // A zero mask counts as set, while a mask reads as set only when every one of its bits is on.
  EXPECT_TRUE(f.GetItemSetting(0));
  EXPECT_FALSE(f.GetItemSetting(MailItem | TaskItem));

  // DontMonitor is not an item-type bit, so a mask holding only it logs nothing.
  f.SetItemsLogged(DontMonitor);
  EXPECT_TRUE(f.NoItemsLogged());
}

TEST_F(FolderSettingTest, CloneCopiesTheThreeValues) {
  FolderSetting f;
  f.SetEntryID("6");
  f.SetStoreID("S");
  f.SetItemsLogged(IsDefaultFolder | PostItem);
  auto c = f.Clone();
  EXPECT_EQ(c->EntryID(), "6");
  EXPECT_EQ(c->StoreID(), "S");
  EXPECT_EQ(c->ItemsLogged(), IsDefaultFolder | PostItem);
  // Changing the copy must not touch the original, so Clone gives a separate object rather than a
  // shared one.
  c->SetItemsLogged(0);
  EXPECT_EQ(f.ItemsLogged(), IsDefaultFolder | PostItem);
}

TEST_F(FolderSettingTest, ObjectsThatAreNoItemsGetTheFallbacks) {
  FolderSetting f;
  f.SetAllItemsLogged(true);
  for (auto obj : {com::ObjectPtr(std::make_shared<FakeItem>("SharingItem")),
                   com::ObjectPtr(std::make_shared<FakeItem>("MAPIFolder")), com::ObjectPtr()}) {
    EXPECT_FALSE(f.ItemIsLoggedType(obj));
    // A null object, or any class outside the table, falls back to resource id 146, the same id
    // TaskItem's row has, and to empty captions. Such objects are never logged, even when all
    // types are on.
    EXPECT_EQ(modResource::ItemTypeResID(obj), 146);
    EXPECT_EQ(modResource::ProcessCaption(obj), "");
    EXPECT_EQ(modResource::AuditCaption(obj), "");
  }
}

}  // namespace
