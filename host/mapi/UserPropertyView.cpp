/*
 * Looks a user property up by name before each read or write, raising the invalid-call error with
 * the view's source when the name is gone, then reads or writes at the found position.
 */
#include "host/mapi/UserPropertyView.h"

#include "host/com/Error.h"
#include "host/mapi/Message.h"

namespace mapi {

std::size_t UserPropertyView::Index() const {
  m_Message->CheckAlive();
  int i = m_Message->FindUserProp(m_Name);
  if (i < 0) com::Raise(com::errInvalidCall, m_Source, "The property \"" + m_Name + "\" no longer exists.");
  return static_cast<std::size_t>(i);
}

std::int32_t UserPropertyView::Type() const {
  return m_Message->UserProps()[Index()].Type;
}
com::Variant UserPropertyView::Value() const {
  return m_Message->ReadChecked(0, m_Name, [&] { return m_Message->UserProps()[Index()].Value; });
}
void UserPropertyView::SetValue(const com::Variant& value) {
  m_Message->SetUserPropValue(Index(), value);
}

}  // namespace mapi
