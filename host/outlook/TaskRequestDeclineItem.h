// The refusal of a task request.
#pragma once

#include "host/outlook/Item.h"

namespace ol {

class TaskRequestDeclineItem : public Item {
 public:
  TaskRequestDeclineItem(std::weak_ptr<Application> app, std::shared_ptr<mapi::Message> message)
      : Item(std::move(app), std::move(message)) {}
  std::string TypeName() const override { return "TaskRequestDeclineItem"; }
};

}  // namespace ol
