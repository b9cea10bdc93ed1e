/*
 * Builds and changes a store's folder tree and the committed items each folder lists. Folders hold
 * only weak links to their store, parent and redirect target, so the session is reached through
 * the store and is none once the store is gone. Create registers each new folder with the session
 * under its hexadecimal identifier, and Delete removes that registration. Changes first check that
 * the folder is reachable and not deleted. CreateMessage also passes through the session's fault
 * injector before anything is made.
 */
#include "host/mapi/Folder.h"

#include <algorithm>

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"
#include "host/mapi/Tags.h"

namespace mapi {

std::shared_ptr<Folder> Folder::Create(const std::shared_ptr<Store>& store,
                                       const std::shared_ptr<Folder>& parent, const std::string& name,
                                       std::int32_t defaultItemType, const std::string& entryIdBytes) {
  // This uses new because the constructor is private.
  auto f = std::shared_ptr<Folder>(new Folder());
  f->m_Store = store;
  f->m_Parent = parent;
  f->m_Name = name;
  f->m_DefaultItemType = defaultItemType;
  f->m_EntryIdBytes = entryIdBytes;
  f->m_EntryId = ToHex(entryIdBytes);
  if (auto session = store->GetSession()) session->RegisterFolder(f->EntryID(), f);
  return f;
}

std::shared_ptr<Session> Folder::GetSession() const {
  auto store = m_Store.lock();
  return store ? store->GetSession() : nullptr;
}

std::string Folder::StoreID() const {
  auto store = m_Store.lock();
  return store ? store->StoreID() : std::string();
}

std::shared_ptr<Folder> Folder::AddFolder(const std::string& name, std::int32_t defaultItemType,
                                          const std::string& entryId) {
  auto store = m_Store.lock();
  auto session = GetSession();
  if (!store || !session) com::Raise(com::errObjectNotSet);
  std::string bytes;
  if (entryId.empty()) {
    // A new identifier comes from the store's uid with kind 'F'. A given one must be unused in the
    // session and is stored as the bytes its hex decodes to.
    bytes = session->NewEntryId(store->Uid(), 'F');
  } else {
    if (session->IdInUse(entryId))
      com::Raise(com::errDuplicateKey, "mapi", "An object with this identifier exists");
    bytes = FromHex(entryId);
  }
  auto f = Create(store, std::static_pointer_cast<Folder>(shared_from_this()), name, defaultItemType, bytes);
  m_Folders.push_back(f);
  return f;
}

void Folder::MoveTo(const std::shared_ptr<Folder>& parent) {
  CheckReachable();
  auto from = Parent();
  if (!from || !parent || parent->GetStore() != GetStore())
    com::Raise(com::errInvalidCall, "mapi", "The folder cannot be moved there.");
  parent->CheckReachable();
  // The walk goes from the target up to the root and refuses the folder itself or any folder below
  // it. A move onto itself is caught on the first step.
  for (auto f = parent; f; f = f->Parent())
    if (f.get() == this) com::Raise(com::errInvalidCall, "mapi", "A folder cannot be moved below itself.");
  auto self = std::static_pointer_cast<Folder>(shared_from_this());
  // The folder leaves the old parent's list before it joins the new one. Its identifier and
  // session registration stay unchanged.
  std::erase(from->m_Folders, self);
  parent->m_Folders.push_back(self);
  m_Parent = parent;
}

void Folder::Delete() {
  CheckReachable();
  auto parent = Parent();
  if (!parent) com::Raise(com::errInvalidCall, "mapi", "A store's top folder cannot be deleted.");
  auto self = std::static_pointer_cast<Folder>(shared_from_this());
  // The folders below go first, then the items, newest first; the folder
  // leaves its parent only once it is empty.
  while (!m_Folders.empty()) m_Folders.back()->Delete();
  while (!m_Messages.empty()) m_Messages.back()->Delete();
  std::erase(parent->m_Folders, self);
  if (auto session = GetSession()) session->Unregister(EntryID());
  // The object itself lives on for whoever holds it. The flag makes CheckReachable raise
  // errMovedOrDeleted on later access.
  m_Deleted = true;
}

Folder::MessagePtr Folder::CreateMessage(const std::string& messageClass) {
  auto session = GetSession();
  if (!session) com::Raise(com::errObjectNotSet);
  CheckReachable();
  // The check names this folder even when new items are redirected. A fault numbered 0 returns
  // none with nothing created or counted.
  if (!session->Faults().Check(Operation{Op::Create, nullptr, this, 0, messageClass})) return nullptr;
  auto target = m_RedirectTo.lock();
  // Without a live redirect target, the item is made in this folder.
  if (!target) target = std::static_pointer_cast<Folder>(shared_from_this());
  auto m = Message::Create(target->GetStore(), target, messageClass);
  session->Faults().Done(Op::Create);
  return m;
}

PropValue Folder::Prop(std::int32_t tag) const {
  switch (tag) {
    case PR_ENTRYID:
      return Binary{m_EntryIdBytes};
    case PR_SEARCH_KEY:
      // A folder whose search key is switched off yields an empty value.
      return m_HasSearchKey ? PropValue(Binary{"SK" + m_EntryIdBytes}) : PropValue();
    case PR_DISPLAY_NAME:
      return m_Name;
    default:
      return {};
  }
}

void Folder::AddUserField(const std::string& name, std::int32_t type) {
  // Names compare ignoring case, so "Size" and "size" are one field, and the type added first
  // stays.
  for (auto& f : m_UserFields)
    if (com::IEquals(f.Name, name)) return;
  m_UserFields.push_back(FolderField{name, type});
}

void Folder::CheckReachable() const {
  // Deletion is tested first, so a deleted folder raises errMovedOrDeleted even when it is also
  // unreachable.
  if (m_Deleted) com::Raise(errMovedOrDeleted, "mapi", "The folder '" + m_Name + "' has been deleted.");
  if (!m_Reachable)
    com::Raise(errNetworkError, "mapi",
               "Network problems are preventing connection to the folder '" + m_Name + "'.");
}

void Folder::Insert(const MessagePtr& m) {
  m_Messages.push_back(m);
}

void Folder::Remove(const MessagePtr& m) {
  // Items are matched with SameItem rather than by pointer, so another object on the same item
  // removes the listed one.
  std::erase_if(m_Messages, [&](const MessagePtr& listed) { return listed->SameItem(*m); });
}

}  // namespace mapi
