// The add-in's utilities for the mail client and the MAPI library. The
// application object creates exactly one, binds it to itself and hands it to
// every part of the add-in: client versions, unique keys, the suppressible
// message box, folder names, paths and identity, item types and contact
// links, user and named properties on items, saving under the item-send
// guard, the general screening of items, and the lingering-reference check
// at shut-down.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "addin/core/Export.h"
#include "addin/core/IUtilsHost.h"
#include "addin/core/ItemMarkers.h"
#include "addin/core/SettingsEnums.h"
#include "host/com/Object.h"
#include "host/com/Variant.h"
#include "host/mapi/PropName.h"
#include "host/mapi/PropValue.h"
#include "host/mapi/Tags.h"

class ICheckLinger;
namespace ol {
class Item;
class Links;
class MAPIFolder;
class UserProperties;
}  // namespace ol
namespace mapi {
class TVLMAPIUtils;
class TVLRDOItem;
class TVLRDOSession;
class TVLSafeItem;
class TVLUserProperties;
}  // namespace mapi
namespace forms {
class Form;
}

class PLH_EXPORT PLHUtils : public com::Object {
 public:
  std::string TypeName() const override { return "PLHUtils"; }
  // Late-bound callers (the options library): the version tests, the
  // version, the library's folder, the folder names and user properties.
  com::Variant Invoke(std::string_view name, com::Args& args) override;

  // Binds the utilities to the application object and opens the lingering
  // check; called once, by the application object. Never raises.
  void Initialize(std::shared_ptr<IUtilsHost> Addin);
  // Drops the application object; operations that need it then raise
  // error 91.
  void Kill();

  // Versions of the mail client. Errors reach the caller.
  bool Outlook9();
  bool Outlook10();
  bool Outlook12OrHigher();

  // A new unique key for a collection of live objects.
  std::string GenerateKey();

  // Shows a message the user may hide for good, unless it is hidden already.
  // Errors reach the caller with this procedure in their trail.
  void OptionalMsgBox(SuppressableDialogs DialogIdx, const std::string& Message, const std::string& Caption,
                      const std::shared_ptr<forms::Form>& OwnerForm = nullptr);

  // The name of the folder with these identifiers; empty when it cannot be reached.
  std::string Foldername(const std::string& EntryID, const std::string& StoreID);
  // "\Top\Inbox\Sub": the folder's path from its store's top folder, "..."
  // in front once 50 parents are named; the path built so far when reading
  // a parent fails. Never raises.
  std::string FullMAPIPathName(const std::shared_ptr<ol::MAPIFolder>& Folder);
  // Whether the folder or one above it carries the public folders' name
  // (string 50, compared exactly). Errors reach the caller.
  bool IsPublicFolder(const std::shared_ptr<ol::MAPIFolder>& Folder);
  // The top folder of the user's default store. Errors reach the caller.
  std::shared_ptr<ol::MAPIFolder> PersonalStoreRoot();
  // The topmost folder above StartFolder (the folder itself at the top).
  std::shared_ptr<ol::MAPIFolder> RootFolder(const std::shared_ptr<ol::MAPIFolder>& StartFolder);
  // Whether the two are one folder: same store, then the same search key;
  // when a search key cannot be had (or FailIfCached), the same entry
  // identifier. A failed search-key read is logged, never raised.
  bool FoldersSame(const std::shared_ptr<ol::MAPIFolder>& f1, const std::shared_ptr<ol::MAPIFolder>& f2,
                   bool FailIfCached = false);
  // The hexadecimal entry identifier of each store's Deleted Items ("" for
  // a store that has none), by the store's identifier, as read in a session.
  using DeletedItemsIDs = std::unordered_map<std::string, std::string>;
  // Raises mapi::errMovedOrDeleted when the folder is its store's Deleted
  // Items or lies below it: a folder the user deleted keeps its identifier
  // and opens still, but what is filed there goes when Deleted Items is
  // emptied. A store without Deleted Items keeps no deleted folder. Only a
  // match raises: an identifier or a folder above that cannot be read is
  // logged, and the folder counts as one outside Deleted Items. A store's
  // Deleted Items is read once while the add-in runs.
  void RefuseDeletedFolder(mapi::TVLRDOSession& Session, const std::shared_ptr<ol::MAPIFolder>& Folder);
  // The same check for a caller without the add-in (the letter handler),
  // with its own library objects; Known keeps what was read for as long as
  // the caller's session lasts.
  static void RefuseDeletedFolder(mapi::TVLMAPIUtils& Utils, mapi::TVLRDOSession& Session,
                                  const std::shared_ptr<ol::MAPIFolder>& Folder, DeletedItemsIDs& Known);

  // The run time's information about the add-in library (version, path, title).
  com::ObjectPtr VBAppObject();
  // The client's item type to create for a copy of the item.
  std::int32_t OLItemType(const std::shared_ptr<ol::Item>& Item);
  // The MAPI library's safe item for the item's type, given the item; none
  // for notes, which have no safe item. Errors reach the caller.
  std::shared_ptr<mapi::TVLSafeItem> SafeItemOf(const std::shared_ptr<ol::Item>& Item);
  // Links the contact unless the item links it already.
  void AddToLinksCollection(const std::shared_ptr<ol::Links>& Links,
                            const std::shared_ptr<ol::Item>& Contact);

  // Registers an object for the lingering-reference check. It is held
  // weakly: registering never keeps an object alive. Error 91 once the check
  // has run.
  void SetCheckLinger(std::shared_ptr<ICheckLinger> Obj);

  // User properties through either view; a property is added (to the
  // folder's fields as the settings say) on its first write. A property that
  // cannot be added raises error 91 "Failed to add property: " and its name.
  // A missing property reads as Empty.
  void SetRDOUserProperty(const std::shared_ptr<mapi::TVLUserProperties>& Props, const std::string& PropName,
                          std::int32_t PropType, const com::Variant& value,
                          bool ForceNoAddToFolderFields = false);
  com::Variant GetRDOUserProperty(const std::shared_ptr<mapi::TVLUserProperties>& Props,
                                  const std::string& PropName);
  void SetUserProperty(const std::shared_ptr<ol::UserProperties>& Props, const std::string& PropName,
                       std::int32_t PropType, const com::Variant& value,
                       bool ForceNoAddToFolderFields = false);
  com::Variant GetUserProperty(const std::shared_ptr<ol::UserProperties>& Props, const std::string& PropName);
  // Whether the item carries "PLH Logged" or "PLH Shared", of either value:
  // its processing has ended, here or in the client of another computer on
  // the same mailbox. Errors reach the caller.
  bool CarriesMarks(const std::shared_ptr<ol::Item>& Item);

  // A named property of an item's MAPI object, by name or number in the
  // property set; the tag is the set's identifier for the name with the
  // value type in its low 16 bits. Without Create, a name the store does not
  // know reads as nothing.
  mapi::PropValue GetNamedProp(const com::ObjectPtr& MAPIObject, const mapi::PropName& PropertyName,
                               std::int16_t ValueType = mapi::PT_STRING8, bool Create = true,
                               const std::string& GUID = PLHPROP_GUID);
  // Writes it; with SaveItem the item is saved too, under the item-send guard.
  void SetNamedProp(const com::ObjectPtr& MAPIObject, const mapi::PropName& PropertyName,
                    const mapi::PropValue& value, std::int16_t ValueType = mapi::PT_STRING8,
                    bool Create = true, const std::string& GUID = PLHPROP_GUID, bool SaveItem = false);

  // The add-in's own version text.
  std::string Version();

  // Saves the item, then deletes it permanently (never to Deleted Items),
  // under the guard. Never raises: a step that fails is skipped. True when
  // the item was deleted.
  bool PermDeleteItem(const std::shared_ptr<ol::Item>& Item);
  // The item-send guard: set around every save and delete the add-in makes,
  // so that the application object cancels the sends the client raises
  // inside them. A save inside another save of the add-in raises error 5.
  void PreSaveItem();
  void PostSaveItem();
  bool SquelchItemSend() const { return m_SquelchItemSend; }
  // Saves the item under the guard; errors are raised unless IgnoreErrors.
  void SaveItem(const std::shared_ptr<ol::Item>& Item, bool IgnoreErrors = false);
  // The same for an item of the MAPI library.
  void SaveRDOItem(const std::shared_ptr<mapi::TVLRDOItem>& Item, bool IgnoreErrors = false);
  // The end of the add-in's work on an item: "PLH Last Audited" becomes now,
  // "PLH Tag" is cleared and the item is saved. The stamp comes first, so
  // that the change event of this save finds an item just audited and starts
  // no audit. Never raises: a step that fails is skipped. False when the
  // save failed.
  bool StampAndUntag(const std::shared_ptr<ol::Item>& Item);

  // Whether an item may be worked on at all: skips no item, remote, note and
  // sharing items, items without a folder and items whose "PLH Tag" is set;
  // logs one line naming the item. The optional outputs receive the reason
  // an item is skipped, its subject, its folder's name and its date text.
  // Never raises: an error is logged and becomes the skip reason.
  bool GeneralScreening(const std::string& InterceptionType, const std::shared_ptr<ol::Item>& Item,
                        bool Incoming, bool Outgoing, std::string* retSkipReason = nullptr,
                        std::string* retSubject = nullptr, std::string* retParentName = nullptr,
                        std::string* retDate = nullptr);

  // For the application object's kill step: asks every registered object
  // still alive, in the order they registered, to report what it still
  // holds. Runs once; an object that raises does not stop the others.
  void CheckLingering();

 private:
  IUtilsHost& AddinHost() const;
  // Clears the guard for a caller that set it; a nested save that failed
  // must leave the guard of the save around it alone.
  void PostSaveIfOwned(bool owned);
  void SaveUnderGuard(const std::function<void()>& Save, bool IgnoreErrors);

  std::shared_ptr<IUtilsHost> m_Addin;
  std::optional<std::vector<std::weak_ptr<ICheckLinger>>> m_LingerList;
  bool m_SquelchItemSend = false;
  DeletedItemsIDs m_DeletedItemsIDs;
};
