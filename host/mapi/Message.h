// An object opened on an item of the store: a property bag by tag, named
// properties, recipients, the sender, attachments, links to contacts and user
// properties. As on the platform, what is written to the object stays in it
// until it is saved: other objects on the item, the folder's lists and the
// store's notifications see only what was saved, and a failed save leaves the
// store as it was while the object keeps its changes for a later save. Save
// commits a new item into its folder and raises the folder's notifications
// for new and changed items.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/com/Object.h"
#include "host/mapi/Attachment.h"
#include "host/mapi/FaultInjector.h"
#include "host/mapi/LinkRef.h"
#include "host/mapi/PropName.h"
#include "host/mapi/PropValue.h"
#include "host/mapi/Recipient.h"
#include "host/mapi/Tags.h"
#include "host/mapi/UserProp.h"

namespace mapi {

class Session;
class Store;
class Folder;

class Message : public com::Object {
 public:
  // Property id -> (type, value).
  using PropMap = std::map<std::uint32_t, std::pair<std::int32_t, PropValue>>;

  std::string TypeName() const override { return "Message"; }

  // Identity. The entry identifier is empty until the first save.
  std::string EntryID() const { return m_Item->EntryId; }
  const std::string& EntryIdBytes() const { return m_Item->EntryIdBytes; }
  // Gives a new item the identifier it had in a mailbox file (before its first save).
  void AssignEntryID(const std::string& entryId);
  std::string StoreID() const;
  std::shared_ptr<Folder> Parent() const { return m_Item->Folder.lock(); }
  std::shared_ptr<Store> GetStore() const { return m_Item->Store.lock(); }
  std::shared_ptr<Session> GetSession() const;
  bool IsSaved() const { return m_Item->Saved; }
  bool IsDeleted() const { return m_Item->Deleted; }

  // Another object on the same item, as opening the item again gives: it
  // reads what was saved, and what is written to it stays its own until it
  // is saved.
  std::shared_ptr<Message> Open() const;
  // The store's own object on a saved item: the one the folder lists, the
  // notifications carry and FindMessage gives. None before the first save.
  std::shared_ptr<Message> StoreObject() const { return m_Item->Listed.lock(); }
  bool SameItem(const Message& other) const { return m_Item == other.m_Item; }
  // The fault injection of the item's session (error 91 without one).
  FaultInjector& Faults() const;
  // Raises errMovedOrDeleted for an item that has been deleted or discarded.
  void CheckAlive() const;

  // The property bag, unchecked. Reading an absent property gives nothing;
  // PR_ENTRYID is the entry identifier. Writing converts the value to the
  // tag's type (error 13 when it cannot); writing nothing removes the property.
  PropValue Prop(std::int32_t tag) const;
  void SetProp(std::int32_t tag, const PropValue& value);
  bool HasProp(std::int32_t tag) const;
  const PropMap& Props() const { return Current().Props; }

  // The library's read and write of one property: counted, open to fault
  // injection, and refused on a deleted item.
  PropValue GetPropChecked(std::int32_t tag);
  void SetPropChecked(std::int32_t tag, const PropValue& value);
  // Any other read that goes to the store (a user property, the sender's
  // address), checked as a read of one property: the tag or the name says which.
  template <class Read>
  auto ReadChecked(std::int32_t tag, const std::string& name, Read&& read) -> decltype(read()) {
    CheckAlive();
    auto& faults = Faults();
    faults.Check(Operation{Op::GetProp, this, nullptr, tag, name});
    auto value = read();
    faults.Done(Op::GetProp);
    return value;
  }

  // Named properties by property set and name, in this item's store.
  PropValue Named(const std::string& guid, const PropName& name, std::int32_t type) const;
  void SetNamed(const std::string& guid, const PropName& name, std::int32_t type, const PropValue& value);

  std::string MessageClass() const { return Prop(PR_MESSAGE_CLASS).AsString(); }
  void SetMessageClass(const std::string& cls) { SetProp(PR_MESSAGE_CLASS, cls); }
  std::string Subject() const;
  void SetSubject(const std::string& s);
  std::string Body() const;
  void SetBody(const std::string& s);

  // The sender. An SMTP sender has type "SMTP"; an Exchange sender type "EX",
  // its X.500 address and, when known, its SMTP address. A sender that is not
  // resolvable has its address properties but no address entry.
  void SetSender(const std::string& name, const std::string& address, const std::string& addressType,
                 const std::string& smtpAddress = {});
  std::string SenderSmtpAddress() const;
  bool SenderResolvable() const { return Current().SenderResolvable; }
  void SetSenderResolvable(bool resolvable) { Edited().SenderResolvable = resolvable; }

  const std::vector<Recipient>& Recipients() const { return Current().Recipients; }
  const Recipient& RecipientAt(std::size_t index) const;
  // A recipient to change (a write like any other).
  Recipient& EditRecipient(std::size_t index);
  void AddRecipient(Recipient r);

  const std::vector<Attachment>& Attachments() const { return Current().Attachments; }
  void AddAttachment(Attachment a);
  void RemoveAttachment(std::size_t index);

  const std::vector<LinkRef>& Links() const { return Current().Links; }
  void AddLink(LinkRef link);
  void RemoveLink(std::size_t index);

  // User properties. FindUserProp gives the index or -1. AddUserProp adds a
  // property (and, when asked, a field of the item's folder); counted, open to
  // fault injection, -1 when a fault says "none". Values are converted to the
  // property's type.
  const std::vector<UserProp>& UserProps() const { return Current().UserProps; }
  int FindUserProp(const std::string& name) const;
  int AddUserProp(const std::string& name, std::int32_t type, bool addToFolderFields);
  void SetUserPropValue(std::size_t index, const com::Variant& value);
  void RemoveUserProp(std::size_t index);

  // Store operations: counted, open to fault injection, notifications raised inside.
  void Save();
  // A saved copy in the folder, with every property, recipient, attachment,
  // link and user property of this item (named properties keep their names
  // across stores).
  std::shared_ptr<Message> CopyTo(const std::shared_ptr<Folder>& folder);
  // Moves the item; the result is the moved item, under a new entry
  // identifier. The old identifier no longer opens anything.
  std::shared_ptr<Message> MoveTo(const std::shared_ptr<Folder>& folder);
  // Deletes the item permanently.
  void Delete();
  // Drops the changes of this object; a new item that was never saved is
  // dropped altogether.
  void Discard();
  // Commits a new item exactly as a mailbox file holds it: no time is
  // stamped, nothing is raised or counted (loading a mailbox).
  void Restore();

  // Copies the content of this item into another, leaving out the tags
  // given (the library's copy leaves some out).
  void CopyContentTo(Message& target, bool withUserProps = true,
                     const std::vector<std::int32_t>& leaveOut = {}) const;
  // A copy that belongs to no folder (an embedded item).
  std::shared_ptr<Message> DetachedCopy() const;

  // Creation (Folder::CreateMessage).
  static std::shared_ptr<Message> Create(const std::shared_ptr<Store>& store,
                                         const std::shared_ptr<Folder>& folder,
                                         const std::string& messageClass);

 private:
  // What an item holds.
  struct Content {
    PropMap Props;
    std::vector<Recipient> Recipients;
    std::vector<Attachment> Attachments;
    std::vector<LinkRef> Links;
    std::vector<UserProp> UserProps;
    bool SenderResolvable = true;
  };
  // The item as the store keeps it, shared by every object opened on it.
  struct StoredItem {
    std::weak_ptr<mapi::Store> Store;
    std::weak_ptr<mapi::Folder> Folder;
    std::string EntryIdBytes;
    std::string EntryId;  // hexadecimal, as the views show it
    bool Saved = false;
    bool Deleted = false;
    Content Held;                   // what was saved
    std::weak_ptr<Message> Listed;  // the store's own object, once saved
  };

  explicit Message(std::shared_ptr<StoredItem> item) : m_Item(std::move(item)) {}
  // What this object shows: its changes, or what was saved.
  const Content& Current() const { return m_Changes ? *m_Changes : m_Item->Held; }
  // The changes of this object, begun from what was saved at the first write.
  Content& Edited();
  void Commit(bool raiseEvents, bool stamp = true);
  static void PutProp(Content& content, std::int32_t tag, const PropValue& value);
  void SetEntryIdBytes(std::string bytes);
  std::shared_ptr<Message> Self() { return std::static_pointer_cast<Message>(shared_from_this()); }
  Session& RequireSession() const;

  std::shared_ptr<StoredItem> m_Item;
  std::optional<Content> m_Changes;
};

}  // namespace mapi
