// A message store as the library's session object shows it: its properties
// by tag.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/com/Object.h"
#include "host/mapi/PropValue.h"

namespace mapi {

class Store;

class TVLRDOStore : public com::Object {
 public:
  explicit TVLRDOStore(std::shared_ptr<Store> store) : m_Store(std::move(store)) {}
  std::string TypeName() const override { return "TVLRDOStore"; }

  // One property of the store: PR_IPM_WASTEBASKET_ENTRYID, the entry
  // identifier of its Deleted Items (nothing for a store that has none, as
  // public folders have none). Any other reads as nothing. Counted as a
  // read, open to fault injection.
  PropValue Fields(std::int32_t tag) const;

 private:
  std::shared_ptr<Store> m_Store;
};

}  // namespace mapi
