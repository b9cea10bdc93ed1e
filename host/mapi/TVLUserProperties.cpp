/*
 * Gives a message's user properties by one-based position, by name or by adding one; each view it
 * makes holds the shared message and the property's name.
 */
#include "host/mapi/TVLUserProperties.h"

#include "host/com/Error.h"
#include "host/mapi/Message.h"
#include "host/mapi/TVLUserProperty.h"

namespace mapi {

std::int32_t TVLUserProperties::Count() const {
  m_Message->CheckAlive();
  return static_cast<std::int32_t>(m_Message->UserProps().size());
}

std::shared_ptr<TVLUserProperty> TVLUserProperties::Item(std::int32_t index) const {
  // Valid indexes run 1 to Count and map to storage position index - 1; 0 or Count + 1 raise the
  // subscript error.
  if (index < 1 || index > Count()) com::Raise(com::errSubscript);
  return std::make_shared<TVLUserProperty>(m_Message,
                                           m_Message->UserProps()[static_cast<std::size_t>(index - 1)].Name);
}

std::shared_ptr<TVLUserProperty> TVLUserProperties::Find(const std::string& name) const {
  m_Message->CheckAlive();
  int i = m_Message->FindUserProp(name);
  if (i < 0) return nullptr;
  return std::make_shared<TVLUserProperty>(m_Message,
                                           m_Message->UserProps()[static_cast<std::size_t>(i)].Name);
}

std::shared_ptr<TVLUserProperty> TVLUserProperties::Add(const std::string& name, std::int32_t type,
                                                        bool addToFolderFields) {
  // A negative result means the message did not add the property, so null is returned.
  if (m_Message->AddUserProp(name, type, addToFolderFields) < 0) return nullptr;
  return std::make_shared<TVLUserProperty>(m_Message, name);
}

}  // namespace mapi
