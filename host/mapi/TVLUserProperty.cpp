/*
 * Reads and writes one user property of a message, finding it again by name at every call so the
 * view follows the property wherever it now sits.
 */
#include "host/mapi/TVLUserProperty.h"

#include "host/com/Error.h"
#include "host/mapi/Message.h"

namespace mapi {

std::size_t TVLUserProperty::pIndex() const {
  m_Message->CheckAlive();
  int i = m_Message->FindUserProp(m_Name);
  if (i < 0)
    com::Raise(com::errInvalidCall, "TVLRedemption", "The property \"" + m_Name + "\" no longer exists.");
  return static_cast<std::size_t>(i);
}

std::int32_t TVLUserProperty::Type() const {
  return m_Message->UserProps()[pIndex()].Type;
}
com::Variant TVLUserProperty::Value() const {
  return m_Message->UserProps()[pIndex()].Value;
}
void TVLUserProperty::SetValue(const com::Variant& value) {
  m_Message->SetUserPropValue(pIndex(), value);
}

}  // namespace mapi
