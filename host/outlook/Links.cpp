/*
 * Presents a message's contact links as a list, building a new Link over the stored reference at
 * each read. Add takes only a contact that has an entry identifier, and Add and Remove each
 * bracket the message change with a fault check before it and a Done after it.
 */
#include "host/outlook/Links.h"

#include "host/com/Error.h"
#include "host/mapi/FaultInjector.h"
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
  // A non-contact fails the cast, and a contact without an entry identifier is refused too; both
  // raise errTypeMismatch.
  if (!c || c->EntryID().empty()) com::Raise(com::errTypeMismatch);
  m_Message->CheckAlive();
  auto held = c->HeldMessage();
  // The link takes the contact's full name, or its subject when the full name is empty.
  mapi::LinkRef ref{c->FullName().empty() ? c->Subject() : c->FullName(), held->EntryID(), held->StoreID()};
  auto& faults = m_Message->Faults();
  faults.Check(mapi::Operation{mapi::Op::AddLink, m_Message.get(), nullptr, 0, ref.EntryID});
  // If the change raises, Done is not reported.
  m_Message->AddLink(ref);
  faults.Done(mapi::Op::AddLink);
  return std::make_shared<Link>(m_App, ref);
}

void Links::Remove(std::int32_t index) {
  const std::size_t position = Position(index);
  m_Message->CheckAlive();
  auto& faults = m_Message->Faults();
  faults.Check(mapi::Operation{mapi::Op::RemoveLink, m_Message.get(), nullptr, 0,
                               m_Message->Links()[position].EntryID});
  m_Message->RemoveLink(position);
  faults.Done(mapi::Op::RemoveLink);
}

}  // namespace ol
