// The user properties of an item, as the client shows them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/mapi/UserPropertiesView.h"
#include "host/outlook/UserProperty.h"

namespace ol {

class UserProperties : public mapi::UserPropertiesView<UserProperty> {
 public:
  using UserPropertiesView::UserPropertiesView;
  std::string TypeName() const override { return "UserProperties"; }

  // The client's Add also takes a display format, which the store does not keep.
  std::shared_ptr<UserProperty> Add(const std::string& name, std::int32_t type, bool addToFolderFields = true,
                                    std::int32_t /*displayFormat*/ = 0) {
    return UserPropertiesView::Add(name, type, addToFolderFields);
  }
  void Remove(std::int32_t index) { m_Message->RemoveUserProp(Position(index)); }
};

}  // namespace ol
