// A delivery or read report.
#pragma once

#include "host/outlook/Item.h"

namespace ol {

class ReportItem : public Item {
 public:
  ReportItem(std::weak_ptr<Application> app, std::shared_ptr<mapi::Message> message)
      : Item(std::move(app), std::move(message)) {}
  std::string TypeName() const override { return "ReportItem"; }
};

}  // namespace ol
