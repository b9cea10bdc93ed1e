// The monitored-folders dialog: the user's folders as a tree that grows as
// the user expands it, with a group of the default folders that names them
// in whatever mailbox the user works in; a ticked folder is monitored, and
// the item types logged from the selected folder are ticked in a second
// tree beside it, under a hint on what monitoring that folder means. OK
// stores the ticked folders in the working settings' monitored-folder lists
// and marks the opener changed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controls/ExtLabel.h"
#include "host/com/Event.h"
#include "host/com/Object.h"
#include "host/forms/CommandButton.h"
#include "host/forms/Form.h"
#include "host/forms/Frame.h"
#include "host/forms/ImageList.h"
#include "host/forms/Label.h"
#include "host/forms/TreeView.h"
#include "options/Openers.h"
#include "options/Settings.h"

namespace ol {
class MAPIFolder;
class NameSpace;
}  // namespace ol

namespace options {

class frmFolders : public forms::Form {
 public:
  // The node keys, exactly as the tree carries them.
  static constexpr char kDefaultFoldersKey[] = "///--{PLH_DEFAULT_FOLDERS--///";
  static constexpr char kDefaultFolderPrefix[] = "@///--{PLH_DEFAULT_FOLDER_PREFIX}--///";
  static constexpr char kSplitter[] = "///--{PLH_UNIQUE_SPLITTER}--///";
  static constexpr char kPlaceholder[] = "///--{PLH_CHILD_PLACEHOLDER}--///";

  frmFolders();

  // Lists the stores and restores the monitored folders of the working
  // settings; myParent's SetDirty is what OK calls. Errors go to the caller.
  void Initialize(const com::ObjectPtr& AddinApp, const Settings& TempRegSettings, IDirty& myParent);

  static bool IsDefaultFolderNode(const forms::Node& N);
  // The default-folder number of a default folder's string id; -1 for any other id.
  static std::int32_t RSIndexToDefFolderIndex(std::int32_t rsIndex);
  // Whether the folder lies in a mailbox store: it or a folder above it is
  // named "Mailbox - " and more.
  static bool IsAPersonalFolder(const std::shared_ptr<ol::MAPIFolder>& Folder);
  // Ticks the item types of a folder setting ("Parleyhold.FolderSetting");
  // none unticks them all.
  void SettingToForm(const com::ObjectPtr& Setting);

  forms::ImageList iml;
  forms::TreeView tvFolders{*this, "tvFolders"};
  forms::Frame fraItems{*this, "fraItems"};
  forms::TreeView tvItems{fraItems, "tvItems"};
  forms::CommandButton cmdAll{fraItems, "cmdAll"};
  forms::CommandButton cmdNone{fraItems, "cmdNone"};
  ExtLabel lblInstructions{*this, "lblInstructions"};
  ExtLabel lblHotTip{*this, "lblHotTip"};
  forms::Label lblNumTip{*this, "lblNumTip"};
  forms::CommandButton cmdClear{*this, "cmdClear"};
  forms::CommandButton cmdOk{*this, "cmdOk"};
  forms::CommandButton cmdCancel{*this, "cmdCancel"};

 protected:
  void Form_Unload(std::int16_t* Cancel) override;

 private:
  // A folder as a node will show it, read before the tree is touched.
  struct FolderNode {
    std::string key, name;
    std::int32_t image;
    bool hasChildren;
  };

  void pFillFolders(const std::shared_ptr<ol::MAPIFolder>& Folder, forms::Node* ParentNode);
  std::vector<FolderNode> ReadFolders(const std::shared_ptr<ol::MAPIFolder>& Folder, bool IsStoreRoot);
  void pAddFolderNode(const FolderNode& Folder, forms::Node* ParentNode);
  std::int32_t pFolderImage(const std::shared_ptr<ol::MAPIFolder>& Folder, bool IsStoreRoot);
  static bool pFolderIsAccessible(const std::shared_ptr<ol::MAPIFolder>& Folder);
  // The key of a monitored folder as the settings store it: its node's key,
  // or, for a default folder the list does not hold, a key of its own.
  static std::string StoredFolderKey(const std::string& EntryID, const std::string& StoreID,
                                     std::int32_t ItemsLogged);
  static std::int32_t pDefFolderIndexToRSIndex(std::int32_t DefFolderIndex);
  void pEnableItemTypes(bool Enable);
  void pCloseDialog();

  void tvFolders_Expand(forms::Node& N);
  void tvFolders_NodeCheck(forms::Node& N);
  void tvFolders_NodeClick(forms::Node& N);
  void tvItems_NodeCheck(forms::Node& N);
  void lblHotTip_Click(bool IsLink);
  void cmdAll_Click();
  void cmdNone_Click();
  void cmdClear_Click();
  void cmdOk_Click();
  void cmdCancel_Click();

  // FolderSettings, in the order they were added, by folder-node key.
  com::ObjectPtr FindSetting(const std::string& key) const;
  void RemoveSetting(const std::string& key);
  std::int32_t ItemTypeOfNode(const forms::Node& ItemNode) const;

  com::ObjectPtr m_Addin;
  std::shared_ptr<ol::NameSpace> m_Namespace;
  Settings m_Settings;
  IDirty* myParent = nullptr;
  std::vector<std::pair<std::string, com::ObjectPtr>> FolderSettings;
  bool CheckingFromItems = false;
  std::int32_t m_HintID = 0;  // the string shown in the hint; 0 for none
  // A folder setting, for its conversions between item types and their names.
  com::ObjectPtr m_Conversions;
  std::vector<com::Subscription> m_Events;
};

}  // namespace options
