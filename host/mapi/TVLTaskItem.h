// The library's safe task item: who owns and who delegated the task.
#pragma once

#include <cstdint>
#include <string>

#include "host/mapi/TVLSafeItem.h"

namespace mapi {

class TVLTaskItem : public TVLSafeItem {
 public:
  TVLTaskItem() : TVLSafeItem("TVLTaskItem") {}

  // 0 the user's own task, 1 a task delegated to the user, 2 a task the user delegated.
  std::int32_t Ownership() const;
  std::string Delegator() const;
  std::string Owner() const;
};

}  // namespace mapi
