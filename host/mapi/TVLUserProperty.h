// One user property of an item, as the library shows it.
#pragma once

#include <memory>
#include <string>

#include "host/mapi/UserPropertyView.h"

namespace mapi {

class TVLUserProperty : public UserPropertyView {
 public:
  TVLUserProperty(std::shared_ptr<Message> message, std::string name)
      : UserPropertyView(std::move(message), std::move(name), "TVLRedemption") {}
  std::string TypeName() const override { return "TVLUserProperty"; }
};

}  // namespace mapi
