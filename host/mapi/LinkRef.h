// A link from an item to a contact: the contact's identifiers and its name
// as it was when it was linked.
#pragma once

#include <string>

namespace mapi {

struct LinkRef {
  std::string Name;
  std::string EntryID;
  std::string StoreID;
};

}  // namespace mapi
