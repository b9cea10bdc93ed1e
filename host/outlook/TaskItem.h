// A task.
#pragma once

#include <cstdint>
#include <string>

#include "host/com/Date.h"
#include "host/outlook/Item.h"

namespace ol {

class TaskItem : public Item {
 public:
  TaskItem(std::weak_ptr<Application> app, std::shared_ptr<mapi::Message> message)
      : Item(std::move(app), std::move(message)) {}
  std::string TypeName() const override { return "TaskItem"; }

  // 0 the user's own task, 1 a task delegated to the user, 2 a task the user delegated.
  std::int32_t Ownership() const;
  void SetOwnership(std::int32_t value);
  std::string Delegator() const;
  void SetDelegator(const std::string& value);
  std::string Owner() const;
  void SetOwner(const std::string& value);
};

}  // namespace ol
