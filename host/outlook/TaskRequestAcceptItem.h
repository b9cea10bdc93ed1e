// The acceptance of a task request.
#pragma once

#include "host/outlook/Item.h"

namespace ol {

class TaskRequestAcceptItem : public Item {
 public:
  TaskRequestAcceptItem(std::weak_ptr<Application> app, std::shared_ptr<mapi::Message> message)
      : Item(std::move(app), std::move(message)) {}
  std::string TypeName() const override { return "TaskRequestAcceptItem"; }
};

}  // namespace ol
