// Objects of either view that stand for one folder: the client's folders and
// item collections, the library's folders.
#pragma once

#include <memory>

#include "host/com/Object.h"

namespace mapi {

class Folder;

class IFolderHolder {
 public:
  virtual ~IFolderHolder() = default;
  virtual std::shared_ptr<Folder> HeldFolder() const = 0;

  // The folder behind an object: a Folder itself or a holder of one. Error 91
  // for no object, 13 for an object that stands for no folder.
  static std::shared_ptr<Folder> FolderOf(const com::ObjectPtr& obj);
};

}  // namespace mapi
