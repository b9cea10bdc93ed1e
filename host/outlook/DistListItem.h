// A distribution list.
#pragma once

#include "host/outlook/Item.h"

namespace ol {

// A distribution list item adds nothing to Item except its type name.
class DistListItem : public Item {
 public:
  DistListItem(std::weak_ptr<Application> app, std::shared_ptr<mapi::Message> message)
      : Item(std::move(app), std::move(message)) {}
  std::string TypeName() const override { return "DistListItem"; }
};

}  // namespace ol
