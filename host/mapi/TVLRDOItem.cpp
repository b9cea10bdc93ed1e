/*
 * Wraps one stored message, and every member reaches it through StoredMessage. StoredMessage
 * raises error 91 when there is no message and checks that the message is still alive, so a
 * deleted item fails on each access. Sent is derived from the message flags, CopyTo brackets the
 * content copy with the session's fault checks, and Invoke answers a few names late-bound before
 * deferring to the base object.
 */
#include "host/mapi/TVLRDOItem.h"

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/mapi/TVLRDOFolder.h"
#include "host/mapi/TVLSafeItem.h"
#include "host/mapi/TVLUserProperties.h"
#include "host/mapi/Tags.h"

namespace mapi {

bool TVLRDOItem::SupportsInterface(std::string_view iid) const {
  // Only the library item interface is claimed.
  return com::IEquals(iid, TVLSafeItem::IID_LibraryItem);
}

const std::shared_ptr<Message>& TVLRDOItem::StoredMessage() const {
  if (!m_Message) com::Raise(com::errObjectNotSet);
  m_Message->CheckAlive();
  return m_Message;
}

std::string TVLRDOItem::EntryID() const {
  return StoredMessage()->EntryID();
}
std::string TVLRDOItem::Subject() const {
  return StoredMessage()->Subject();
}
void TVLRDOItem::SetSubject(const std::string& subject) {
  StoredMessage()->SetSubject(subject);
}
std::string TVLRDOItem::MessageClass() const {
  return StoredMessage()->MessageClass();
}
void TVLRDOItem::SetMessageClass(const std::string& messageClass) {
  StoredMessage()->SetMessageClass(messageClass);
}

bool TVLRDOItem::Sent() const {
  // Any flags value with the unsent bit set reads as not sent; the other bits are ignored.
  return (StoredMessage()->Prop(PR_MESSAGE_FLAGS).AsLong() & MSGFLAG_UNSENT) == 0;
}

void TVLRDOItem::SetSent(bool sent) {
  auto flags = StoredMessage()->Prop(PR_MESSAGE_FLAGS).AsLong();
  // Only the unsent bit changes; the other flag bits are written back as they were read.
  StoredMessage()->SetProp(PR_MESSAGE_FLAGS, sent ? (flags & ~MSGFLAG_UNSENT) : (flags | MSGFLAG_UNSENT));
}

std::shared_ptr<TVLRDOFolder> TVLRDOItem::Parent() const {
  auto f = StoredMessage()->Parent();
  // An item with no parent folder gives no folder object rather than an empty wrapper.
  return f ? std::make_shared<TVLRDOFolder>(f) : nullptr;
}

std::shared_ptr<TVLUserProperties> TVLRDOItem::UserProperties() const {
  return std::make_shared<TVLUserProperties>(StoredMessage());
}

PropValue TVLRDOItem::Fields(std::int32_t tag) const {
  return StoredMessage()->GetPropChecked(tag);
}
void TVLRDOItem::SetFields(std::int32_t tag, const PropValue& value) {
  StoredMessage()->SetPropChecked(tag, value);
}

void TVLRDOItem::CopyTo(const com::ObjectPtr& target) const {
  const auto& m = StoredMessage();
  auto dest = IMessageHolder::MessageOf(target);
  // The destination is checked alive before the fault check, so a dead target raises before the
  // copy is seen by fault injection.
  dest->CheckAlive();
  auto session = m->GetSession();
  if (!session) com::Raise(com::errObjectNotSet);
  session->Faults().Check(Operation{Op::Copy, m.get(), dest->Parent().get(), 0, {}});
  // User properties are copied unless the session's behaviour says copies drop them; the listed
  // tags are never copied.
  m->CopyContentTo(*dest, !session->Behaviour().CopyDropsUserProperties,
                   {PR_MESSAGE_CLASS, PR_CLIENT_SUBMIT_TIME, PR_MESSAGE_DELIVERY_TIME, PR_MESSAGE_FLAGS,
                    PR_CREATION_TIME, PR_LAST_MODIFICATION_TIME});
  session->Faults().Done(Op::Copy);
}

void TVLRDOItem::Save() {
  StoredMessage()->Save();
}
void TVLRDOItem::Delete() {
  StoredMessage()->Delete();
}

com::ObjectPtr TVLRDOItem::MAPIOBJECT() const {
  return StoredMessage();
}

com::Variant TVLRDOItem::Invoke(std::string_view name, com::Args& args) {
  if (com::IEquals(name, "Save")) {
    Save();
    return {};
  }
  if (com::IEquals(name, "EntryID")) return EntryID();
  if (com::IEquals(name, "Subject")) return Subject();
  if (com::IEquals(name, "MAPIOBJECT")) return MAPIOBJECT();
  return com::Object::Invoke(name, args);
}

}  // namespace mapi
