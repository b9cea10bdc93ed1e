// A meeting request, reply or cancellation.
#pragma once

#include "host/outlook/Item.h"

namespace ol {

class MeetingItem : public Item {
 public:
  MeetingItem(std::weak_ptr<Application> app, std::shared_ptr<mapi::Message> message)
      : Item(std::move(app), std::move(message)) {}
  std::string TypeName() const override { return "MeetingItem"; }
};

}  // namespace ol
