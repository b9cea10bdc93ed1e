// A folder of a store: its subfolders, its committed items in order of
// arrival, its user-defined fields, and the notifications the client's item
// collections listen to. Notifications are raised synchronously, inside the
// save, move, copy or delete that causes them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/com/Event.h"
#include "host/com/Object.h"
#include "host/mapi/FolderField.h"
#include "host/mapi/PropValue.h"

namespace mapi {

class Session;
class Store;
class Message;

class Folder : public com::Object {
 public:
  using MessagePtr = std::shared_ptr<Message>;

  std::string TypeName() const override { return "Folder"; }

  const std::string& Name() const { return m_Name; }
  void SetName(std::string name) { m_Name = std::move(name); }
  std::string EntryID() const { return m_EntryId; }
  const std::string& EntryIdBytes() const { return m_EntryIdBytes; }
  std::string StoreID() const;
  std::int32_t DefaultItemType() const { return m_DefaultItemType; }
  // The folder above; none for a store's root folder.
  std::shared_ptr<Folder> Parent() const { return m_Parent.lock(); }
  std::shared_ptr<Store> GetStore() const { return m_Store.lock(); }
  std::shared_ptr<Session> GetSession() const;

  const std::vector<std::shared_ptr<Folder>>& Folders() const { return m_Folders; }
  std::shared_ptr<Folder> AddFolder(const std::string& name, std::int32_t defaultItemType,
                                    const std::string& entryId = {});
  // The committed items, in order of arrival: the store's own object on each
  // (see Message::StoreObject).
  const std::vector<MessagePtr>& Messages() const { return m_Messages; }

  // Moves the folder, with everything below it, under another folder of its
  // store; it keeps its identifier. A store's root, a folder of another
  // store or one below the folder itself as the target raise errInvalidCall.
  void MoveTo(const std::shared_ptr<Folder>& parent);
  // Deletes the folder for good, with the folders below it: each of their
  // items is deleted as Message::Delete deletes it, and the folders can no
  // longer be found; an access through a view raises errMovedOrDeleted. A
  // store's root folder raises errInvalidCall.
  void Delete();
  bool IsDeleted() const { return m_Deleted; }

  // A new, unsaved item of the message class for this folder (or for the
  // folder new items are redirected to). Counted, open to fault injection;
  // none when a fault says so.
  MessagePtr CreateMessage(const std::string& messageClass);

  // Properties of the folder: PR_ENTRYID, PR_SEARCH_KEY, PR_DISPLAY_NAME.
  PropValue Prop(std::int32_t tag) const;

  // User-defined fields; adding a field that exists changes nothing.
  const std::vector<FolderField>& UserFields() const { return m_UserFields; }
  void AddUserField(const std::string& name, std::int32_t type);

  // Test controls: a folder that cannot be reached (every access through
  // the views raises errNetworkError; CheckReachable also raises for a
  // deleted folder); a folder that converts moved-in items
  // to its own kind; a folder whose new items land in another folder; a
  // folder the store keeps no search key for.
  bool Reachable() const { return m_Reachable; }
  void SetReachable(bool reachable) { m_Reachable = reachable; }
  void CheckReachable() const;
  bool ConvertsMovedItems() const { return m_ConvertsMovedItems; }
  void SetConvertsMovedItems(bool converts) { m_ConvertsMovedItems = converts; }
  void RedirectNewItemsTo(const std::shared_ptr<Folder>& folder) { m_RedirectTo = folder; }
  void SetHasSearchKey(bool has) { m_HasSearchKey = has; }

  com::Event<const MessagePtr&> MessageAdded;
  com::Event<const MessagePtr&> MessageChanged;
  com::Event<const MessagePtr&> MessageRemoved;

  // Used by the store's objects.
  static std::shared_ptr<Folder> Create(const std::shared_ptr<Store>& store,
                                        const std::shared_ptr<Folder>& parent, const std::string& name,
                                        std::int32_t defaultItemType, const std::string& entryIdBytes);
  void Insert(const MessagePtr& m);
  // Removes the item, whichever object on it is given.
  void Remove(const MessagePtr& m);

 private:
  Folder() = default;

  std::weak_ptr<Store> m_Store;
  std::weak_ptr<Folder> m_Parent;
  std::string m_Name;
  std::string m_EntryIdBytes;
  std::string m_EntryId;  // hexadecimal, as the views show it
  std::int32_t m_DefaultItemType = 0;
  std::vector<std::shared_ptr<Folder>> m_Folders;
  std::vector<MessagePtr> m_Messages;
  std::vector<FolderField> m_UserFields;
  bool m_Reachable = true;
  bool m_Deleted = false;
  bool m_ConvertsMovedItems = false;
  bool m_HasSearchKey = true;
  std::weak_ptr<Folder> m_RedirectTo;
};

}  // namespace mapi
