// A request to take on a task.
#pragma once

#include "host/outlook/Item.h"

namespace ol {

class TaskRequestItem : public Item {
 public:
  TaskRequestItem(std::weak_ptr<Application> app, std::shared_ptr<mapi::Message> message)
      : Item(std::move(app), std::move(message)) {}
  std::string TypeName() const override { return "TaskRequestItem"; }
};

}  // namespace ol
