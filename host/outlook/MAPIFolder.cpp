/*
 * Wraps a stored folder for the scripting client. Its reads go through StoredFolder, which checks
 * that the folder can be reached before it is used. ParentFolder treats reaching the folder above
 * as a folder open that the session's fault injector can refuse. Parent falls back to the
 * application's session object for a top folder. Folders and Items each return a new collection,
 * and Folders re-lists the subfolders at every read. Delete sends the folder to its store's
 * Deleted Items, or deletes it for good when it is already inside or no such folder exists. Invoke
 * maps a few names, in any case, onto these members.
 */
#include "host/outlook/MAPIFolder.h"

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/mapi/FaultInjector.h"
#include "host/mapi/Folder.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"
#include "host/mapi/Tags.h"
#include "host/outlook/Application.h"
#include "host/outlook/Explorer.h"
#include "host/outlook/Explorers.h"
#include "host/outlook/Folders.h"
#include "host/outlook/Items.h"
#include "host/outlook/NameSpace.h"

namespace ol {

const mapi::Folder& MAPIFolder::StoredFolder() const {
  m_Folder->CheckReachable();
  return *m_Folder;
}

std::string MAPIFolder::Name() const {
  return StoredFolder().Name();
}
std::string MAPIFolder::EntryID() const {
  return StoredFolder().EntryID();
}
std::string MAPIFolder::StoreID() const {
  return StoredFolder().StoreID();
}
std::int32_t MAPIFolder::DefaultItemType() const {
  return StoredFolder().DefaultItemType();
}

com::ObjectPtr MAPIFolder::Parent() const {
  // With no folder above, including when the open check refuses it, the session object is
  // returned.
  if (auto p = ParentFolder()) return p;
  auto app = m_App.lock();
  if (!app) com::Raise(com::errObjectNotSet);
  return app->Session();
}

std::shared_ptr<MAPIFolder> MAPIFolder::ParentFolder() const {
  auto p = StoredFolder().Parent();
  if (!p) return nullptr;
  // The folder above is opened, as any folder is: the read can fail.
  if (auto session = m_Folder->GetSession()) {
    // A refused check gives no folder, and Done is reported only after a check that passed.
    // Without a session the folder above is opened without any check.
    if (!session->Faults().Check(mapi::Operation{mapi::Op::OpenFolder, nullptr, p.get(), 0, p->EntryID()}))
      return nullptr;
    session->Faults().Done(mapi::Op::OpenFolder);
  }
  return std::make_shared<MAPIFolder>(m_App, p);
}

std::shared_ptr<ol::Folders> MAPIFolder::Folders() const {
  // Called only for its reachability check.
  StoredFolder();
  std::weak_ptr<mapi::Folder> folder = m_Folder;
  // The lister holds a weak pointer: once the folder is gone it lists nothing, and otherwise it
  // checks reachability and reads the subfolders anew at each use.
  return std::make_shared<ol::Folders>(m_App, [folder] {
    auto f = folder.lock();
    if (!f) return std::vector<std::shared_ptr<mapi::Folder>>{};
    f->CheckReachable();
    return f->Folders();
  });
}

std::shared_ptr<ol::Items> MAPIFolder::Items() const {
  StoredFolder();
  return Items::Create(m_App, m_Folder);
}

std::shared_ptr<Explorer> MAPIFolder::GetExplorer(std::int32_t) {
  StoredFolder();
  auto app = m_App.lock();
  if (!app) com::Raise(com::errObjectNotSet);
  return app->Explorers()->Add(std::static_pointer_cast<MAPIFolder>(shared_from_this()));
}

com::ObjectPtr MAPIFolder::MAPIOBJECT() const {
  StoredFolder();
  return m_Folder;
}

void MAPIFolder::Delete() {
  StoredFolder();
  auto store = m_Folder->GetStore();
  // A folder without a store or a parent is a store's top folder.
  if (!store || !m_Folder->Parent())
    com::Raise(com::errInvalidCall, "Outlook", "A store's top folder cannot be deleted.");
  // Default folders are held weakly and compared by identity with this folder.
  for (const auto& [number, folder] : store->DefaultFolders())
    if (folder.lock() == m_Folder)
      com::Raise(com::errInvalidCall, "Outlook", "A default folder cannot be deleted.");
  auto deleted = store->DefaultFolder(mapi::olFolderDeletedItems);
  bool inDeleted = false;
  // This walks up through every ancestor. For a folder under Deleted Items/Old, the walk meets Old
  // and then Deleted Items, so the folder is deleted for good rather than moved.
  for (auto f = m_Folder->Parent(); f && !inDeleted; f = f->Parent()) inDeleted = f == deleted;
  if (deleted && !inDeleted)
    m_Folder->MoveTo(deleted);
  else
    m_Folder->Delete();
}

com::Variant MAPIFolder::Invoke(std::string_view name, com::Args& args) {
  if (com::IEquals(name, "Name")) return Name();
  if (com::IEquals(name, "EntryID")) return EntryID();
  if (com::IEquals(name, "StoreID")) return StoreID();
  if (com::IEquals(name, "DefaultItemType")) return DefaultItemType();
  if (com::IEquals(name, "Parent")) return Parent();
  if (com::IEquals(name, "Items")) return com::Variant(Items());
  if (com::IEquals(name, "GetExplorer"))
    return com::Variant(GetExplorer(args.empty() ? 0 : args[0].AsLong()));
  return com::Object::Invoke(name, args);
}

}  // namespace ol
