// A folder as the library's session object shows it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/com/Object.h"
#include "host/mapi/IFolderHolder.h"

namespace mapi {

class Folder;
class TVLRDOItems;
class TVLRDOStore;

class TVLRDOFolder : public com::Object, public IFolderHolder {
 public:
  // A folder object created by ProgID stands for no folder until the session gives one.
  explicit TVLRDOFolder(std::shared_ptr<Folder> folder = nullptr) : m_Folder(std::move(folder)) {}
  std::string TypeName() const override { return "TVLRDOFolder"; }

  std::string Name() const;
  std::string EntryID() const;
  std::string StoreID() const;
  std::int32_t DefaultItemType() const;
  std::shared_ptr<TVLRDOItems> Items() const;
  com::ObjectPtr MAPIOBJECT() const;
  // The store the folder is in.
  std::shared_ptr<TVLRDOStore> Store() const;

  std::shared_ptr<Folder> HeldFolder() const override { return m_Folder; }

 private:
  const std::shared_ptr<Folder>& StoredFolder() const;
  std::shared_ptr<Folder> m_Folder;
};

}  // namespace mapi
