/*
 * Wraps one stored folder, and each accessor goes through StoredFolder. StoredFolder raises error
 * 91 when no folder is held and checks that the folder is reachable, so every read fails the same
 * way for a detached or unreachable folder.
 */
#include "host/mapi/TVLRDOFolder.h"

#include "host/com/Error.h"
#include "host/mapi/Folder.h"
#include "host/mapi/TVLRDOItems.h"
#include "host/mapi/TVLRDOStore.h"

namespace mapi {

const std::shared_ptr<Folder>& TVLRDOFolder::StoredFolder() const {
  if (!m_Folder) com::Raise(com::errObjectNotSet);
  m_Folder->CheckReachable();
  return m_Folder;
}

std::string TVLRDOFolder::Name() const {
  return StoredFolder()->Name();
}
std::string TVLRDOFolder::EntryID() const {
  return StoredFolder()->EntryID();
}
std::string TVLRDOFolder::StoreID() const {
  return StoredFolder()->StoreID();
}
std::int32_t TVLRDOFolder::DefaultItemType() const {
  return StoredFolder()->DefaultItemType();
}
std::shared_ptr<TVLRDOItems> TVLRDOFolder::Items() const {
  return std::make_shared<TVLRDOItems>(StoredFolder());
}
com::ObjectPtr TVLRDOFolder::MAPIOBJECT() const {
  return StoredFolder();
}
std::shared_ptr<TVLRDOStore> TVLRDOFolder::Store() const {
  // Wraps whatever store the folder reports, even none; the store object raises error 91 for that
  // when it is read.
  return std::make_shared<TVLRDOStore>(StoredFolder()->GetStore());
}

}  // namespace mapi
