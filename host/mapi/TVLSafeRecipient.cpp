/*
 * Reads and writes one recipient of a message by its position, looking it up in the shared message
 * at each call rather than holding a copy.
 */
#include "host/mapi/TVLSafeRecipient.h"

#include "host/mapi/Message.h"

namespace mapi {

std::string TVLSafeRecipient::Name() const {
  return m_Message->RecipientAt(m_Index).Name;
}
std::string TVLSafeRecipient::Address() const {
  return m_Message->RecipientAt(m_Index).Address;
}
std::string TVLSafeRecipient::AddressType() const {
  return m_Message->RecipientAt(m_Index).AddressType;
}
std::int32_t TVLSafeRecipient::Type() const {
  return m_Message->RecipientAt(m_Index).Type;
}
void TVLSafeRecipient::SetType(std::int32_t type) {
  m_Message->EditRecipient(m_Index).Type = type;
}

}  // namespace mapi
