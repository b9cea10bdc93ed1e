// An appointment or meeting in a calendar.
#pragma once

#include "host/outlook/Item.h"

namespace ol {

class AppointmentItem : public Item {
 public:
  AppointmentItem(std::weak_ptr<Application> app, std::shared_ptr<mapi::Message> message)
      : Item(std::move(app), std::move(message)) {}
  std::string TypeName() const override { return "AppointmentItem"; }
};

}  // namespace ol
