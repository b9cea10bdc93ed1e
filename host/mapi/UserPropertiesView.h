// The user properties of a stored item, as either view of the store shows
// them; Property is that view's class of one property.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host/com/OneBasedList.h"
#include "host/mapi/Message.h"

namespace mapi {

template <class Property>
class UserPropertiesView : public com::OneBasedList<Property> {
 public:
  explicit UserPropertiesView(std::shared_ptr<Message> message) : m_Message(std::move(message)) {}

  // None when the item has no property of that name (compared without regard to case).
  std::shared_ptr<Property> Find(const std::string& name) const {
    m_Message->CheckAlive();
    const int i = m_Message->FindUserProp(name);
    return i < 0 ? nullptr : At(static_cast<std::size_t>(i));
  }
  // Adds the property, and a field of the item's folder when
  // addToFolderFields; none when the store refuses it.
  std::shared_ptr<Property> Add(const std::string& name, std::int32_t type, bool addToFolderFields = true) {
    if (m_Message->AddUserProp(name, type, addToFolderFields) < 0) return nullptr;
    return std::make_shared<Property>(m_Message, name);
  }

 protected:
  std::shared_ptr<Message> m_Message;

 private:
  std::size_t Size() const override {
    m_Message->CheckAlive();
    return m_Message->UserProps().size();
  }
  std::shared_ptr<Property> At(std::size_t position) const override {
    return std::make_shared<Property>(m_Message, m_Message->UserProps()[position].Name);
  }
};

}  // namespace mapi
