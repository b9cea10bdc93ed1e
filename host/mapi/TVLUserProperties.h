// The user properties of an item, as the library shows them.
#pragma once

#include <string>

#include "host/mapi/TVLUserProperty.h"
#include "host/mapi/UserPropertiesView.h"

namespace mapi {

class TVLUserProperties : public UserPropertiesView<TVLUserProperty> {
 public:
  using UserPropertiesView::UserPropertiesView;
  std::string TypeName() const override { return "TVLUserProperties"; }
};

}  // namespace mapi
