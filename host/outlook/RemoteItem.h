// The header of an item left on the server.
#pragma once

#include "host/outlook/Item.h"

namespace ol {

class RemoteItem : public Item {
 public:
  RemoteItem(std::weak_ptr<Application> app, std::shared_ptr<mapi::Message> message)
      : Item(std::move(app), std::move(message)) {}
  std::string TypeName() const override { return "RemoteItem"; }
};

}  // namespace ol
