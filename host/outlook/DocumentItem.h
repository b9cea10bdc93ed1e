// A document kept in a folder.
#pragma once

#include "host/outlook/Item.h"

namespace ol {

class DocumentItem : public Item {
 public:
  DocumentItem(std::weak_ptr<Application> app, std::shared_ptr<mapi::Message> message)
      : Item(std::move(app), std::move(message)) {}
  std::string TypeName() const override { return "DocumentItem"; }
};

}  // namespace ol
