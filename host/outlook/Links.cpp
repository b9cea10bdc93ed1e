#include "host/outlook/Links.h"

#include "host/com/Error.h"
#include "host/mapi/Message.h"
#include "host/outlook/ContactItem.h"
#include "host/outlook/Link.h"

namespace ol {

std::size_t Links::Size() const {
  m_Message->CheckAlive();
  return m_Message->Links().size();
}

std::shared_ptr<Link> Links::At(std::size_t position) const {
  return std::make_shared<Link>(m_App, m_Message->Links()[position]);
}

std::shared_ptr<Link> Links::Add(const std::shared_ptr<ol::Item>& contact) {
  if (!contact) com::Raise(com::errObjectNotSet);
  auto c = std::dynamic_pointer_cast<ContactItem>(contact);
  if (!c || c->EntryID().empty()) com::Raise(com::errTypeMismatch);
  m_Message->CheckAlive();
  auto held = c->HeldMessage();
  mapi::LinkRef ref{c->FullName().empty() ? c->Subject() : c->FullName(), held->EntryID(), held->StoreID()};
  m_Message->AddLink(ref);
  return std::make_shared<Link>(m_App, ref);
}

void Links::Remove(std::int32_t index) {
  m_Message->RemoveLink(Position(index));
}

}  // namespace ol
