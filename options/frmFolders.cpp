/*
 * Builds the dialog in which the user ticks the mail client's folders to monitor and, for each
 * folder, the item types to log. The folder tree starts with a group of default folders and the
 * stores' top folders. Deeper levels are read only when a node is first expanded, and they replace
 * a placeholder child. FolderSettings holds one FolderSetting object per ticked folder, keyed like
 * its node, and the tick handlers of both trees keep it in step with the item checkboxes.
 * Initialize must run first and loads the stored lists; OK writes them back as four settings, and
 * every exit ends in pCloseDialog.
 */
#include "options/frmFolders.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "host/com/Collection.h"
#include "host/com/CollectionObject.h"
#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/outlook/Constants.h"
#include "host/outlook/Folders.h"
#include "host/outlook/MAPIFolder.h"
#include "host/outlook/NameSpace.h"
#include "host/win/MessageBox.h"
#include "options/Handlers.h"
#include "support/modErrorHandling.h"
#include "support/modResourceAccess.h"

namespace options {

namespace {

using modResourceAccess::GetResString;

// The module name under which Handlers logs this form's event errors.
constexpr char kModule[] = "frmFolders";
// The flag that marks a setting as naming a default folder by its number.
constexpr std::int32_t kIsDefaultFolder = 1073741824;
// Whom the public-folder hint's link sends the user to.
constexpr char kSalesContact[] = "sales@tarvello.example";

// The constructor loads an icon for every id from this one up to kLastItemTypeID, so the ids of
// every image used here must fall in that range.
constexpr std::int32_t kDefaultFoldersID = 115;
constexpr std::int32_t kRootHint = 2201;
constexpr std::int32_t kPublicFolderHint = 2206;
constexpr std::int32_t kPersonalFolderHint = 2207;
// The ids from here to kLastItemTypeID each become one tvItems root, keyed "@" plus the id.
constexpr std::int32_t kFirstItemTypeID = 135;
constexpr std::int32_t kLastItemTypeID = 150;
constexpr std::int32_t kStoreImage = 133;
constexpr std::int32_t kNotStoredText = 3025;

// The default folders by string id, with the client's number and the hint
// their node shows.
struct DefaultFolder {
  std::int32_t id, number, hint;
};
// Each row also becomes a child of the default folders group, keyed kDefaultFolderPrefix plus its
// id. The first row's hint is the fallback for an id that is not listed.
constexpr DefaultFolder kDefaultFolders[] = {
    {116, 9, 2205},  {117, 10, 2205}, {118, 3, 2202}, {119, 16, 2203}, {120, 6, 2205},
    {121, 11, 2205}, {122, 12, 2208}, {123, 4, 2204}, {124, 5, 2205},  {125, 13, 2205},
};

// A linear search; it returns nullptr for an id that is not in the table, and each caller picks
// its own fallback.
const DefaultFolder* DefaultFolderByID(std::int32_t id) {
  for (const auto& row : kDefaultFolders)
    if (row.id == id) return &row;
  return nullptr;
}

// A folder's image by the client's item type of the folder: the image of a
// default folder of that type when the folder is one, else the type's own.
struct TypeImage {
  std::int32_t itemType;
  std::vector<std::int32_t> defaultIDs;  // in the order they are tried
  std::int32_t image;
};
// Item types 2 and 7 share the same defaults and image. A type that is not listed here gets
// kOtherFolderImage.
const TypeImage kTypeImages[] = {
    {0, {120, 124, 119, 118, 123}, 129},
    {1, {116}, 126},
    {2, {117}, 127},
    {7, {117}, 127},
    {3, {125}, 132},
    {4, {121}, 128},
    {5, {122}, 130},
    {6, {}, 131},
};
constexpr std::int32_t kOtherFolderImage = 134;

// For example, 140 gives "@140". The same string keys both the image and the tvItems node, which
// is why ItemTypeOfNode drops the first character.
std::string ImageKey(std::int32_t id) {
  return "@" + std::to_string(id);
}

// The id a default-folder node's key ends in.
std::int32_t DefaultNodeID(const forms::Node& N) {
  // For example, kDefaultFolderPrefix followed by "118" gives 118.
  return static_cast<std::int32_t>(com::Val(N.Key().substr(std::strlen(frmFolders::kDefaultFolderPrefix))));
}

// A folder node's key split into the folder's entry and store identifiers.
std::pair<std::string, std::string> SplitKey(const std::string& key) {
  const auto at = key.find(frmFolders::kSplitter);
  // A key without the splitter is all entry identifier, with an empty store.
  if (at == std::string::npos) return {key, {}};
  return {key.substr(0, at), key.substr(at + std::strlen(frmFolders::kSplitter))};
}

// The hourglass while a level of folders is read, back to the default
// pointer however the reading ends.
class Hourglass {
 public:
  // Being RAII, the destructor restores the pointer even when ReadFolders throws.
  explicit Hourglass(forms::Form& f) : m_Form(f) { m_Form.SetMousePointer(forms::vbHourglass); }
  ~Hourglass() { m_Form.SetMousePointer(forms::vbDefault); }
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;

 private:
  forms::Form& m_Form;
};

}  // namespace

frmFolders::frmFolders() {
  SetBorderStyle(forms::vbFixedDialog);
  SetWidth(580);
  SetHeight(470);
  lblInstructions.Move(8, 8, 556, 40);
  tvFolders.Move(8, 56, 270, 300);
  lblNumTip.Move(8, 360, 270, 30);
  fraItems.Move(288, 56, 276, 240);
  tvItems.Move(8, 18, 260, 184);
  cmdAll.Move(8, 208, 75, 23);
  cmdNone.Move(90, 208, 75, 23);
  lblHotTip.Move(288, 302, 276, 74);
  cmdClear.Move(8, 400, 90, 23);
  cmdOk.Move(408, 400, 75, 23);
  cmdOk.SetDefault(true);
  cmdCancel.Move(489, 400, 75, 23);
  cmdCancel.SetCancel(true);

  iml.Clear();
  iml.SetImageSize(16, 16);
  // The images are keyed "@id", so pFolderImage and the nodes refer to them by ImageKey.
  for (std::int32_t id = kDefaultFoldersID; id <= kLastItemTypeID; ++id)
    iml.Add(ImageKey(id), modResourceAccess::LoadResIcon(id));
  for (auto* tree : {&tvFolders, &tvItems}) {
    tree->SetCheckboxes(true);
    tree->SetImageList(&iml);
  }
  // The group is added first, so it is the node Initialize later reaches as item 1.
  forms::Node& group = tvFolders.Add(nullptr, forms::tvwLast, kDefaultFoldersKey,
                                     GetResString(kDefaultFoldersID), ImageKey(kDefaultFoldersID));
  for (const auto& row : kDefaultFolders)
    tvFolders.Add(&group, forms::tvwChild, kDefaultFolderPrefix + std::to_string(row.id),
                  GetResString(row.id), ImageKey(row.id));
  for (std::int32_t id = kFirstItemTypeID; id <= kLastItemTypeID; ++id)
    tvItems.Add(nullptr, forms::tvwLast, ImageKey(id), GetResString(id), ImageKey(id));

  // Each handler keeps its errors: the tree and the buttons go on. A level
  // that cannot be read, and an OK that cannot store, are shown: the user
  // waits for them.
  Handlers on(kModule, m_Events);
  on.LoggedAndShown(tvFolders.Expand, "tvFolders_Expand", [this](forms::Node* N) { tvFolders_Expand(*N); });
  on.Logged(tvFolders.NodeCheck, "tvFolders_NodeCheck", [this](forms::Node* N) { tvFolders_NodeCheck(*N); });
  on.Logged(tvFolders.NodeClick, "tvFolders_NodeClick", [this](forms::Node* N) { tvFolders_NodeClick(*N); });
  on.Logged(tvItems.NodeCheck, "tvItems_NodeCheck", [this](forms::Node* N) { tvItems_NodeCheck(*N); });
  on.Logged(lblHotTip.Click, "lblHotTip_Click",
            [this](const std::string&, std::int16_t, bool IsLink) { lblHotTip_Click(IsLink); });
  on.Logged(cmdAll.Click, "cmdAll_Click", [this] { cmdAll_Click(); });
  on.Logged(cmdNone.Click, "cmdNone_Click", [this] { cmdNone_Click(); });
  on.Logged(cmdClear.Click, "cmdClear_Click", [this] { cmdClear_Click(); });
  on.LoggedAndShown(cmdOk.Click, "cmdOk_Click", [this] { cmdOk_Click(); });
  on.Logged(cmdCancel.Click, "cmdCancel_Click", [this] { cmdCancel_Click(); });
}

void frmFolders::Initialize(const com::ObjectPtr& AddinApp, const Settings& TempRegSettings, IDirty& Parent) {
  // Load comes before any control is set up. m_Conversions must be set before any tick handler or
  // ItemTypeOfNode runs, and a missing Namespace raises an error through Required.
  Load();
  m_Addin = AddinApp;
  m_Settings = TempRegSettings;
  myParent = &Parent;
  FolderSettings.clear();
  m_Namespace = com::As<ol::NameSpace>(com::Required(com::CallByName(m_Addin, "Namespace").AsObject()));
  m_Conversions = com::CreateObject("Parleyhold.FolderSetting");

  SetCaption(GetResString(2150));
  SetIcon(modResourceAccess::LoadResIcon(1));
  lblInstructions.SetFormatted(true);
  lblInstructions.SetWordwrap(true);
  lblInstructions.SetColorText(forms::vbWindowText);
  lblInstructions.SetCaption(GetResString(m_Settings.Bool("MultiUser") ? 2152 : 2151));
  lblHotTip.SetFormatted(true);
  lblHotTip.SetWordwrap(true);
  lblHotTip.SetBorderStyle(0);
  lblHotTip.SetColorBack(forms::RGB(255, 255, 192));
  lblHotTip.SetColorText(forms::RGB(0, 128, 128));
  lblHotTip.SetAlignHorz(1);
  lblHotTip.SetAlignVert(1);
  fraItems.SetCaption(GetResString(2153));
  lblNumTip.SetCaption(GetResString(2154));
  cmdAll.SetCaption(GetResString(505));
  cmdNone.SetCaption(GetResString(506));
  cmdClear.SetCaption(GetResString(507));
  cmdOk.SetCaption(GetResString(500));
  cmdCancel.SetCaption(GetResString(501));

  // A null folder reads the top level. Those nodes have no parent, so pAddFolderNode never ticks
  // them.
  pFillFolders(nullptr, nullptr);

  const std::int32_t count = m_Settings.Long("MonitorFoldersCount");
  const SettingsList entryIDs = m_Settings.List("MonitorFolderEntryIDs");
  const SettingsList storeIDs = m_Settings.List("MonitorFolderStoreIDs");
  const SettingsList flags = m_Settings.List("MonitorFolderFlags");
  // The stored lists are indexed from 1 up to MonitorFoldersCount.
  for (std::int32_t i = 1; i <= count; ++i) {
    const std::string entryID = entryIDs.Item(i).AsString();
    const std::string storeID = storeIDs.Item(i).AsString();
    const std::int32_t itemsLogged = flags.Item(i).AsLong();
    const std::string key = StoredFolderKey(entryID, storeID, itemsLogged);
    // A folder stored twice is monitored for the item types of both entries.
    if (const com::ObjectPtr known = FindSetting(key)) {
      const std::int32_t merged = com::CallByName(known, "ItemsLogged").AsLong() | itemsLogged;
      com::CallByName(known, "ItemsLogged", {merged});
    } else {
      const com::ObjectPtr setting = com::CreateObject("Parleyhold.FolderSetting");
      com::CallByName(setting, "EntryID", {entryID});
      com::CallByName(setting, "StoreID", {storeID});
      com::CallByName(setting, "ItemsLogged", {itemsLogged});
      FolderSettings.emplace_back(key, setting);
    }
    // Only the default folder nodes and the top level exist yet. A deeper folder gets its tick in
    // pAddFolderNode when its level is read.
    if (tvFolders.Exists(key)) tvFolders.Item(key).SetChecked(true);
  }

  forms::Node& first = tvFolders.Item(1);
  // Clicking the group shows the root hint and greys the item types.
  tvFolders.SetSelectedItem(&first);
  tvFolders_NodeClick(first);

  // With read-only settings the tick boxes still change FolderSettings, but nothing can be stored
  // or changed in bulk.
  if (!m_Settings.HasWriteAccess())
    for (auto* button : {&cmdOk, &cmdAll, &cmdNone, &cmdClear}) button->SetEnabled(false);
}

std::string frmFolders::StoredFolderKey(const std::string& EntryID, const std::string& StoreID,
                                        std::int32_t ItemsLogged) {
  // Without the flag the key is the entry identifier, kSplitter and the store identifier. With the
  // flag, EntryID "3" maps through the table to 118 and gives kDefaultFolderPrefix plus "118", the
  // key of that node; "99" maps to -1 and gives the prefix plus "-1 99".
  if (!(ItemsLogged & kIsDefaultFolder)) return EntryID + kSplitter + StoreID;
  // The number is read as the add-in reads it to monitor the folder: one it
  // refuses (out of range, or no number) names no default folder.
  std::int32_t id = -1;
  IgnoreErrors([&] { id = pDefFolderIndexToRSIndex(com::Variant(EntryID).AsLong()); });
  // A number of no default folder in the list keeps an entry of its own,
  // under a key no node has.
  return kDefaultFolderPrefix + (id >= 0 ? std::to_string(id) : "-1 " + EntryID);
}

bool frmFolders::IsDefaultFolderNode(const forms::Node& N) {
  // This test is case-sensitive, while FindSetting and RemoveSetting compare keys ignoring case.
  return N.Key().starts_with(kDefaultFolderPrefix);
}

std::int32_t frmFolders::RSIndexToDefFolderIndex(std::int32_t rsIndex) {
  // Maps a node id to the client's folder number, or -1 when the id is not in the table.
  const DefaultFolder* row = DefaultFolderByID(rsIndex);
  return row ? row->number : -1;
}

std::int32_t frmFolders::pDefFolderIndexToRSIndex(std::int32_t DefFolderIndex) {
  for (const auto& row : kDefaultFolders)
    if (row.number == DefFolderIndex) return row.id;
  return -1;
}

bool frmFolders::IsAPersonalFolder(const std::shared_ptr<ol::MAPIFolder>& Folder) {
  const std::string mailbox = GetResString(51);
  // Walks from the folder up through its parents; a match on any ancestor's name counts.
  for (auto f = Folder; f; f = f->ParentFolder())
    if (f->Name().starts_with(mailbox)) return true;
  return false;
}

// ---------------------------------------------------------------------------
// The folder tree

void frmFolders::pFillFolders(const std::shared_ptr<ol::MAPIFolder>& Folder, forms::Node* ParentNode) {
  Hourglass pointer(*this);
  // The whole level is read before the tree changes, so a failure leaves
  // the node as it was, placeholder included, to be expanded again.
  const std::vector<FolderNode> level = ReadFolders(Folder, ParentNode == nullptr);
  // The placeholder is removed only when it is the node's only child.
  if (ParentNode && ParentNode->Children() == 1 && ParentNode->Child()->Text() == kPlaceholder)
    tvFolders.Remove(*ParentNode->Child());
  for (const auto& folder : level) pAddFolderNode(folder, ParentNode);
}

std::vector<frmFolders::FolderNode> frmFolders::ReadFolders(const std::shared_ptr<ol::MAPIFolder>& Folder,
                                                            bool IsStoreRoot) {
  // A null folder lists the namespace's top-level folders, the stores.
  const std::shared_ptr<ol::Folders> folders = Folder ? Folder->Folders() : m_Namespace->Folders();
  std::vector<FolderNode> level;
  for (std::int32_t i = 1; i <= folders->Count(); ++i) {
    const std::shared_ptr<ol::MAPIFolder> f = folders->Item(i);
    // Folders whose EntryID throws or is empty are left out of the tree.
    if (!pFolderIsAccessible(f)) continue;
    // Only the count of subfolders is read here; a nonzero count earns a placeholder, so that
    // level is read on its own expansion.
    level.push_back({f->EntryID() + kSplitter + f->StoreID(), f->Name(), pFolderImage(f, IsStoreRoot),
                     f->Folders()->Count() > 0});
  }
  return level;
}

void frmFolders::pAddFolderNode(const FolderNode& Folder, forms::Node* ParentNode) {
  forms::Node& node = tvFolders.Add(ParentNode, forms::tvwChild, Folder.key, Folder.name, Folder.image);
  // Store roots are never ticked; a deeper folder is ticked when FindSetting already holds its
  // key.
  if (ParentNode && FindSetting(Folder.key)) node.SetChecked(true);
  // The placeholder has no key, so it is never matched by a folder setting.
  if (Folder.hasChildren) tvFolders.Add(&node, forms::tvwChild, {}, kPlaceholder);
}

std::int32_t frmFolders::pFolderImage(const std::shared_ptr<ol::MAPIFolder>& Folder, bool IsStoreRoot) {
  // Every top-level folder gets the store image, whatever its item type.
  if (IsStoreRoot) return iml.Index(ImageKey(kStoreImage));
  const std::int32_t type = Folder->DefaultItemType();
  const std::string entryID = Folder->EntryID();
  std::int32_t image = kOtherFolderImage;
  for (const auto& row : kTypeImages) {
    if (row.itemType != type) continue;
    image = row.image;
    // For example, a type 0 folder is compared with the default folder of id 120, then 124, and so
    // on. The first whose EntryID matches gives that id's image, else the image is 129; a failing
    // lookup counts as no match.
    for (std::int32_t id : row.defaultIDs) {
      bool same = false;
      IgnoreErrors(
          [&] { same = m_Namespace->GetDefaultFolder(RSIndexToDefFolderIndex(id))->EntryID() == entryID; });
      if (same) {
        image = id;
        break;
      }
    }
  }
  return iml.Index(ImageKey(image));
}

bool frmFolders::pFolderIsAccessible(const std::shared_ptr<ol::MAPIFolder>& Folder) {
  bool accessible = false;
  // An EntryID that throws counts as inaccessible, just as an empty one does.
  IgnoreErrors([&] { accessible = !Folder->EntryID().empty(); });
  return accessible;
}

void frmFolders::tvFolders_Expand(forms::Node& N) {
  // Only the first expansion, while the placeholder is the sole child, reads the level.
  if (N.Children() != 1 || N.Child()->Text() != kPlaceholder) return;
  try {
    const auto [entryID, storeID] = SplitKey(N.Key());
    pFillFolders(m_Namespace->GetFolderFromID(entryID, storeID), &N);
  } catch (...) {
    // Folded again, the node keeps its placeholder and can be expanded
    // once the folder can be reached.
    N.SetExpanded(false);
    // Rethrown so that the LoggedAndShown handler reports the failure to the user.
    throw;
  }
}

void frmFolders::tvFolders_NodeCheck(forms::Node& N) {
  // Root nodes, the group and the stores, cannot be ticked.
  if (!N.Parent()) {
    N.SetChecked(false);
    return;
  }
  // Unticking drops the folder's setting and clears every item box.
  if (!N.Checked()) {
    IgnoreErrors([&] { RemoveSetting(N.Key()); });
    IgnoreErrors([&] { SettingToForm(nullptr); });
    return;
  }
  // Selecting first makes the item boxes and hint belong to the folder being ticked.
  if (!N.Selected()) {
    tvFolders.SetSelectedItem(&N);
    IgnoreErrors([&] { tvFolders_NodeClick(N); });
  }
  com::ObjectPtr setting;
  IgnoreErrors([&] {
    setting = FindSetting(N.Key());
    if (!setting) {
      setting = com::CreateObject("Parleyhold.FolderSetting");
      FolderSettings.emplace_back(N.Key(), setting);
    }
  });
  // The folder's own item type is logged by default. This step is skipped when the tick comes from
  // tvItems, because tvItems_NodeCheck sets the chosen type itself.
  std::optional<std::int32_t> folderType;
  if (IsDefaultFolderNode(N)) {
    // For example, the node for 118 stores EntryID "3", an empty StoreID and the flag bit, which
    // StoredFolderKey turns back into the same key.
    const std::int32_t number = RSIndexToDefFolderIndex(DefaultNodeID(N));
    IgnoreErrors([&] { com::CallByName(setting, "EntryID", {std::to_string(number)}); });
    IgnoreErrors([&] { com::CallByName(setting, "StoreID", {std::string()}); });
    IgnoreErrors([&] { com::CallByName(setting, "SetItemSetting", {kIsDefaultFolder, true}); });
    if (!CheckingFromItems)
      IgnoreErrors([&] { folderType = m_Namespace->GetDefaultFolder(number)->DefaultItemType(); });
    // The Inbox and Sent Items log every item type.
    if (number == ol::olFolderSentMail || number == ol::olFolderInbox)
      IgnoreErrors([&] { com::CallByName(setting, "SetAllItemsLogged", {true}); });
  } else {
    // Not a structured binding: clang 14 cannot capture one in a lambda.
    const auto key = SplitKey(N.Key());
    const std::string& entryID = key.first;
    const std::string& storeID = key.second;
    IgnoreErrors([&] { com::CallByName(setting, "EntryID", {entryID}); });
    IgnoreErrors([&] { com::CallByName(setting, "StoreID", {storeID}); });
    if (!CheckingFromItems)
      IgnoreErrors([&] { folderType = m_Namespace->GetFolderFromID(entryID, storeID)->DefaultItemType(); });
  }
  if (folderType) {
    IgnoreErrors([&] {
      // Converts the client's item type to the setting's bit, and that bit to the id that makes up
      // the item node's "@id" key, so the node can be scrolled into view.
      const std::int32_t bit =
          com::CallByName(m_Conversions, "OutlookItemType_to_ItemType", {*folderType}).AsLong();
      com::CallByName(setting, "SetItemSetting", {bit, true});
      const std::int32_t id = com::CallByName(m_Conversions, "ItemType_to_RS", {bit}).AsLong();
      tvItems.Item(ImageKey(id)).EnsureVisible();
    });
  }
  if (!CheckingFromItems) IgnoreErrors([&] { SettingToForm(setting); });
}

// ---------------------------------------------------------------------------
// The selected folder: item types and hint

void frmFolders::tvFolders_NodeClick(forms::Node& N) {
  // Item types apply only to folders, not to root nodes.
  pEnableItemTypes(N.Parent() != nullptr);

  m_HintID = 0;
  if (!N.Parent()) {
    m_HintID = kRootHint;
  } else if (IsDefaultFolderNode(N)) {
    const DefaultFolder* row = DefaultFolderByID(DefaultNodeID(N));
    // An id that is not in the table takes the first row's hint.
    m_HintID = row ? row->hint : kDefaultFolders[0].hint;
  } else {
    // A folder that cannot be opened (deleted meanwhile) shows no hint;
    // its item types still show.
    IgnoreErrors([&] {
      // The public folder test comes first; only a non-public folder is tested as personal.
      const auto [entryID, storeID] = SplitKey(N.Key());
      const auto folder = m_Namespace->GetFolderFromID(entryID, storeID);
      if (com::CallByName(com::CallByName(m_Addin, "Utils").AsObject(), "IsPublicFolder",
                          {com::ObjectPtr(folder)})
              .AsBool())
        m_HintID = kPublicFolderHint;
      else if (IsAPersonalFolder(folder))
        m_HintID = kPersonalFolderHint;
    });
  }
  // A zero id shows an empty hint.
  lblHotTip.SetCaption(m_HintID ? GetResString(m_HintID) : std::string());

  // With no setting, SettingToForm clears every item box.
  SettingToForm(FindSetting(N.Key()));
}

void frmFolders::SettingToForm(const com::ObjectPtr& Setting) {
  for (forms::Node* item : tvItems.Roots())
    item->SetChecked(Setting && com::CallByName(Setting, "GetItemSetting", {ItemTypeOfNode(*item)}).AsBool());
}

void frmFolders::pEnableItemTypes(bool Enable) {
  fraItems.SetEnabled(Enable);
  for (forms::Node* item : tvItems.Roots()) {
    item->SetForeColor(Enable ? forms::vbButtonText : forms::vbGrayText);
    // Disabling also unticks, so a root node shows no item types.
    if (!Enable) item->SetChecked(false);
  }
}

// Each change is made to the setting of the folder selected in tvFolders.
void frmFolders::tvItems_NodeCheck(forms::Node& N) {
  forms::Node* folder = tvFolders.SelectedItem();
  if (!folder) return;
  folder->EnsureVisible();
  const std::int32_t bit = ItemTypeOfNode(N);
  if (N.Checked()) {
    if (!folder->Checked()) {
      folder->SetChecked(true);
      // The flag makes tvFolders_NodeCheck skip the default item type and the refresh; it is reset
      // right after the call.
      CheckingFromItems = true;
      IgnoreErrors([&] { tvFolders_NodeCheck(*folder); });
      CheckingFromItems = false;
    }
    // Required raises an error if tvFolders_NodeCheck could not create the setting.
    const com::ObjectPtr setting = com::Required(FindSetting(folder->Key()));
    com::CallByName(setting, "SetItemSetting", {bit, true});
    // The folder's rule may have set more than this one type (the Inbox and
    // Sent Items get all): the tree shows what the setting holds.
    SettingToForm(setting);
    return;
  }
  // Unticking a type of an unticked folder has no setting to change.
  if (!folder->Checked()) return;
  const auto items = tvItems.Roots();
  // Unticking the last type unticks the folder and drops its setting.
  if (std::none_of(items.begin(), items.end(), [](const forms::Node* n) { return n->Checked(); })) {
    folder->SetChecked(false);
    RemoveSetting(folder->Key());
    return;
  }
  com::CallByName(com::Required(FindSetting(folder->Key())), "SetItemSetting", {bit, false});
}

void frmFolders::lblHotTip_Click(bool IsLink) {
  // The link only answers while the public folder hint is shown.
  if (IsLink && m_HintID == kPublicFolderHint)
    win::MsgBox(std::string("Contact ") + kSalesContact + " for more info.",
                win::vbInformation | win::vbOKOnly, GetResString(3));
}

// ---------------------------------------------------------------------------
// Buttons

void frmFolders::cmdAll_Click() {
  // Each tick goes through tvItems_NodeCheck, so the first one also ticks an unticked folder.
  for (forms::Node* item : tvItems.Roots()) {
    item->SetChecked(true);
    IgnoreErrors([&] { tvItems_NodeCheck(*item); });
  }
}

void frmFolders::cmdNone_Click() {
  // Unticking the selected folder drops its setting and clears the item boxes.
  forms::Node* folder = tvFolders.SelectedItem();
  if (!folder) return;
  folder->SetChecked(false);
  IgnoreErrors([&] { tvFolders_NodeCheck(*folder); });
}

void frmFolders::cmdClear_Click() {
  // Visits every node loaded so far, placeholders and roots included; the roots are simply
  // unticked again.
  for (std::int32_t i = 1; i <= tvFolders.Count(); ++i) {
    forms::Node& node = tvFolders.Item(i);
    node.SetChecked(false);
    IgnoreErrors([&] { tvFolders_NodeCheck(node); });
  }
  // Also the folders never loaded into the tree.
  FolderSettings.clear();
}

void frmFolders::cmdOk_Click() {
  // The three lists are filled in parallel, one entry per stored folder.
  auto entryIDs = std::make_shared<com::Collection<std::string>>();
  auto storeIDs = std::make_shared<com::Collection<std::string>>();
  auto flags = std::make_shared<com::Collection<std::int32_t>>();
  // A folder ticked while it could not be opened has no item type to log:
  // it is not stored, and the user learns which it is.
  std::string notStored;
  for (const auto& [key, setting] : FolderSettings) {
    // A setting that logs no item type is skipped. It is named to the user only if its node is
    // loaded and ticked.
    if (com::CallByName(setting, "NoItemsLogged").AsBool()) {
      if (tvFolders.Exists(key) && tvFolders.Item(key).Checked())
        notStored += (notStored.empty() ? "" : ", ") + tvFolders.Item(key).Text();
      continue;
    }
    entryIDs->Add(com::CallByName(setting, "EntryID").AsString());
    storeIDs->Add(com::CallByName(setting, "StoreID").AsString());
    flags->Add(com::CallByName(setting, "ItemsLogged").AsLong());
  }
  m_Settings.Let("MonitorFolderEntryIDs",
                 com::ObjectPtr(std::make_shared<com::CollectionObject<std::string>>(entryIDs)));
  m_Settings.Let("MonitorFolderStoreIDs",
                 com::ObjectPtr(std::make_shared<com::CollectionObject<std::string>>(storeIDs)));
  m_Settings.Let("MonitorFolderFlags",
                 com::ObjectPtr(std::make_shared<com::CollectionObject<std::int32_t>>(flags)));
  // The count is the number of entries written, so it matches the length of each list.
  m_Settings.Let("MonitorFoldersCount", static_cast<std::int32_t>(flags->Count()));
  if (!notStored.empty())
    win::MsgBox(GetResString(kNotStoredText, notStored), win::vbOKOnly | win::vbExclamation, GetResString(2));
  // The parent is marked dirty on every OK, changed or not.
  myParent->SetDirty();
  pCloseDialog();
}

void frmFolders::cmdCancel_Click() {
  pCloseDialog();
}

void frmFolders::Form_Unload(std::int16_t* /*Cancel*/) {
  // m_Addin is still set only when pCloseDialog has not run yet. pCloseDialog clears it before
  // Unload, so closing through it does not start a second close.
  if (m_Addin) cmdCancel_Click();
}

void frmFolders::pCloseDialog() {
  // Only working state is dropped; nothing is written to the settings here.
  m_Addin.reset();
  m_Namespace.reset();
  m_Settings = Settings();
  FolderSettings.clear();
  myParent = nullptr;
  Unload();
}

// ---------------------------------------------------------------------------
// FolderSettings

com::ObjectPtr frmFolders::FindSetting(const std::string& key) const {
  // Keys are compared ignoring case, and the first match wins.
  for (const auto& [k, setting] : FolderSettings)
    if (com::IEquals(k, key)) return setting;
  return nullptr;
}

void frmFolders::RemoveSetting(const std::string& key) {
  // Removes every entry whose key matches, ignoring case.
  std::erase_if(FolderSettings, [&](const auto& entry) { return com::IEquals(entry.first, key); });
}

std::int32_t frmFolders::ItemTypeOfNode(const forms::Node& ItemNode) const {
  // Strips the leading "@": "@140" gives 140, which m_Conversions turns into that type's bit.
  const auto id = static_cast<std::int16_t>(com::Val(ItemNode.Key().substr(1)));
  return com::CallByName(m_Conversions, "RS_to_ItemType", {id}).AsLong();
}

}  // namespace options
