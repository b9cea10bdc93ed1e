// One user property of an item, as the client shows it.
#pragma once

#include <memory>
#include <string>

#include "host/mapi/UserPropertyView.h"

namespace ol {

class UserProperty : public mapi::UserPropertyView {
 public:
  UserProperty(std::shared_ptr<mapi::Message> message, std::string name)
      : UserPropertyView(std::move(message), std::move(name), "Outlook") {}
  std::string TypeName() const override { return "UserProperty"; }
};

}  // namespace ol
