// An update of an assigned task.
#pragma once

#include "host/outlook/Item.h"

namespace ol {

class TaskRequestUpdateItem : public Item {
 public:
  TaskRequestUpdateItem(std::weak_ptr<Application> app, std::shared_ptr<mapi::Message> message)
      : Item(std::move(app), std::move(message)) {}
  std::string TypeName() const override { return "TaskRequestUpdateItem"; }
};

}  // namespace ol
