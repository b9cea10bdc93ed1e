/*
 * Looks the property up by its name on every access, so it keeps working after other properties
 * are added or removed. Once the named property is gone from the message, Type, Value and SetValue
 * raise an invalid-call error that names it instead of reaching another entry.
 */
#include "host/outlook/UserProperty.h"

#include "host/com/Error.h"
#include "host/mapi/Message.h"

namespace ol {

std::size_t UserProperty::pIndex() const {
  m_Message->CheckAlive();
  int i = m_Message->FindUserProp(m_Name);
  if (i < 0) com::Raise(com::errInvalidCall, "Outlook", "The property \"" + m_Name + "\" no longer exists.");
  return static_cast<std::size_t>(i);
}

std::int32_t UserProperty::Type() const {
  return m_Message->UserProps()[pIndex()].Type;
}
com::Variant UserProperty::Value() const {
  return m_Message->UserProps()[pIndex()].Value;
}
void UserProperty::SetValue(const com::Variant& value) {
  // The index comes from the name lookup, so the value is written to the property's current
  // position.
  m_Message->SetUserPropValue(pIndex(), value);
}

}  // namespace ol
