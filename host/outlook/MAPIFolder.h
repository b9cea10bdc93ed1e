// A folder as the client shows it. Every access to a folder that cannot be
// reached raises mapi::errNetworkError.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/com/Object.h"
#include "host/mapi/IFolderHolder.h"

namespace mapi {
class Folder;
}

namespace ol {

class Application;
class Folders;
class Items;
class Explorer;

class MAPIFolder : public com::Object, public mapi::IFolderHolder {
 public:
  MAPIFolder(std::weak_ptr<Application> app, std::shared_ptr<mapi::Folder> folder)
      : m_App(std::move(app)), m_Folder(std::move(folder)) {}
  std::string TypeName() const override { return "MAPIFolder"; }

  std::string Name() const;
  std::string EntryID() const;
  std::string StoreID() const;
  std::int32_t DefaultItemType() const;
  // The folder above, or the namespace for a store's top folder.
  com::ObjectPtr Parent() const;
  // The folder above; none for a store's top folder. Opening it is a folder
  // open (mapi::Op::OpenFolder, about the folder above), which can fail.
  std::shared_ptr<MAPIFolder> ParentFolder() const;
  std::shared_ptr<ol::Folders> Folders() const;
  // A new item collection over the folder (each with its own sort, cursor and events).
  std::shared_ptr<ol::Items> Items() const;
  // A new explorer on the folder, not yet shown.
  std::shared_ptr<Explorer> GetExplorer(std::int32_t displayMode = 0);
  com::ObjectPtr MAPIOBJECT() const;
  // Moves the folder below its store's Deleted Items; deletes it for good
  // when it is there already, or the store has none. A store's default
  // folders and top folder cannot be deleted (errInvalidCall).
  void Delete();

  std::shared_ptr<mapi::Folder> HeldFolder() const override { return m_Folder; }
  com::Variant Invoke(std::string_view name, com::Args& args) override;

 private:
  const mapi::Folder& StoredFolder() const;
  std::weak_ptr<Application> m_App;
  std::shared_ptr<mapi::Folder> m_Folder;
};

}  // namespace ol
