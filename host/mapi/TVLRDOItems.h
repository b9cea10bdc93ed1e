// The items of a folder as the library's session object shows them, numbered
// in order of arrival.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/com/OneBasedList.h"
#include "host/mapi/IFolderHolder.h"

namespace mapi {

class Folder;
class TVLRDOItem;

class TVLRDOItems : public com::OneBasedList<TVLRDOItem>, public IFolderHolder {
 public:
  explicit TVLRDOItems(std::shared_ptr<Folder> folder) : m_Folder(std::move(folder)) {}
  std::string TypeName() const override { return "TVLRDOItems"; }

  // A new, unsaved item of the client's item type (0 mail, 2 contact...); it
  // may land in another folder when the store redirects new items. Error 91
  // when the store creates none.
  std::shared_ptr<TVLRDOItem> Add(std::int32_t itemType);

  std::shared_ptr<Folder> HeldFolder() const override { return m_Folder; }

 private:
  std::size_t Size() const override;
  std::shared_ptr<TVLRDOItem> At(std::size_t position) const override;

  std::shared_ptr<Folder> m_Folder;
};

}  // namespace mapi
