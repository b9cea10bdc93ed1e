// A post in a folder.
#pragma once

#include "host/outlook/Item.h"

namespace ol {

class PostItem : public Item {
 public:
  PostItem(std::weak_ptr<Application> app, std::shared_ptr<mapi::Message> message)
      : Item(std::move(app), std::move(message)) {}
  std::string TypeName() const override { return "PostItem"; }
};

}  // namespace ol
