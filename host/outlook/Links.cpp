#include "host/outlook/Links.h"

#include "host/com/Error.h"
#include "host/mapi/Message.h"
#include "host/outlook/ContactItem.h"
#include "host/outlook/Link.h"

namespace ol {

std::int32_t Links::Count() const {
  m_Message->CheckAlive();
  return static_cast<std::int32_t>(m_Message->Links().size());
}

std::shared_ptr<Link> Links::Item(std::int32_t index) const {
  if (index < 1 || index > Count()) com::Raise(com::errSubscript);
  return std::make_shared<Link>(m_App, m_Message->Links()[static_cast<std::size_t>(index - 1)]);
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
  if (index < 1 || index > Count()) com::Raise(com::errSubscript);
  m_Message->RemoveLink(static_cast<std::size_t>(index - 1));
}

}  // namespace ol
