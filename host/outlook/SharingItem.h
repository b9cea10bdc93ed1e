// A sharing invitation or request.
#pragma once

#include "host/outlook/Item.h"

namespace ol {

class SharingItem : public Item {
 public:
  SharingItem(std::weak_ptr<Application> app, std::shared_ptr<mapi::Message> message)
      : Item(std::move(app), std::move(message)) {}
  std::string TypeName() const override { return "SharingItem"; }
};

}  // namespace ol
