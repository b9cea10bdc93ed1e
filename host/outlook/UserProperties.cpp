/*
 * Lists a message's user properties for the client. Each UserProperty it hands out holds the
 * message and the property's name, not its position. Count and Find check that the message is
 * alive, and Item and Remove do the same through Count. Item and Remove turn the one-based index
 * into a zero-based position, so index 1 is UserProps()[0].
 */
#include "host/outlook/UserProperties.h"

#include "host/com/Error.h"
#include "host/mapi/Message.h"
#include "host/outlook/UserProperty.h"

namespace ol {

std::int32_t UserProperties::Count() const {
  m_Message->CheckAlive();
  return static_cast<std::int32_t>(m_Message->UserProps().size());
}

std::shared_ptr<UserProperty> UserProperties::Item(std::int32_t index) const {
  if (index < 1 || index > Count()) com::Raise(com::errSubscript);
  // Each call makes a new UserProperty object from the name, and that object finds its entry again
  // by name.
  return std::make_shared<UserProperty>(m_Message,
                                        m_Message->UserProps()[static_cast<std::size_t>(index - 1)].Name);
}

std::shared_ptr<UserProperty> UserProperties::Find(const std::string& name) const {
  m_Message->CheckAlive();
  int i = m_Message->FindUserProp(name);
  // A name that is not found gives null rather than an error.
  if (i < 0) return nullptr;
  return std::make_shared<UserProperty>(m_Message, m_Message->UserProps()[static_cast<std::size_t>(i)].Name);
}

std::shared_ptr<UserProperty> UserProperties::Add(const std::string& name, std::int32_t type,
                                                  bool addToFolderFields, std::int32_t) {
  // A negative result from AddUserProp makes Add return null instead of raising. The trailing
  // display format argument is accepted and ignored.
  if (m_Message->AddUserProp(name, type, addToFolderFields) < 0) return nullptr;
  return std::make_shared<UserProperty>(m_Message, name);
}

void UserProperties::Remove(std::int32_t index) {
  if (index < 1 || index > Count()) com::Raise(com::errSubscript);
  m_Message->RemoveUserProp(static_cast<std::size_t>(index - 1));
}

}  // namespace ol
