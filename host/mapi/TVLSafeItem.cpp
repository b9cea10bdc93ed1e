/*
 * Wraps the message obtained from whatever item SetItem receives. All accessors go through
 * StoredMessage, which raises error 91 before SetItem and checks that the message is still alive.
 * Collections and the sender are built fresh on each call around the same message. Invoke answers
 * a few names late-bound before falling back to the base object.
 */
#include "host/mapi/TVLSafeItem.h"

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/mapi/TVLAddressEntry.h"
#include "host/mapi/TVLSafeAttachments.h"
#include "host/mapi/TVLSafeRecipients.h"
#include "host/mapi/TVLUserProperties.h"
#include "host/mapi/Tags.h"

namespace mapi {

bool TVLSafeItem::SupportsInterface(std::string_view iid) const {
  // Only the mail and report classes claim an interface; every other class, contacts included,
  // claims none.
  if (m_ClassName == "TVLMailItem") return com::IEquals(iid, IID_SafeMailItem);
  if (m_ClassName == "TVLReportItem") return com::IEquals(iid, IID_SafeReportItem);
  return false;
}

void TVLSafeItem::SetItem(const com::ObjectPtr& item) {
  // The message is resolved first, so a failed lookup leaves both the item and the message as they
  // were.
  auto m = IMessageHolder::MessageOf(item);
  m_Item = item;
  m_Message = std::move(m);
}

const std::shared_ptr<Message>& TVLSafeItem::StoredMessage() const {
  if (!m_Message) com::Raise(com::errObjectNotSet, "TVLRedemption", "The safe item has no item.");
  m_Message->CheckAlive();
  return m_Message;
}

std::string TVLSafeItem::EntryID() const {
  return StoredMessage()->EntryID();
}
std::string TVLSafeItem::Subject() const {
  return StoredMessage()->Subject();
}
void TVLSafeItem::SetSubject(const std::string& subject) {
  StoredMessage()->SetSubject(subject);
}
std::string TVLSafeItem::Body() const {
  return StoredMessage()->Body();
}
void TVLSafeItem::SetBody(const std::string& body) {
  StoredMessage()->SetBody(body);
}

std::shared_ptr<TVLSafeRecipients> TVLSafeItem::Recipients() const {
  return std::make_shared<TVLSafeRecipients>(StoredMessage());
}

std::shared_ptr<TVLAddressEntry> TVLSafeItem::Sender() const {
  const auto& m = StoredMessage();
  // There is no sender object unless the sender resolves and has a non-empty address.
  if (!m->SenderResolvable() || m->Prop(PR_SENDER_EMAIL_ADDRESS).AsString().empty()) return nullptr;
  return std::make_shared<TVLAddressEntry>(m);
}

PropValue TVLSafeItem::Fields(std::int32_t tag) const {
  return StoredMessage()->GetPropChecked(tag);
}
void TVLSafeItem::SetFields(std::int32_t tag, const PropValue& value) {
  StoredMessage()->SetPropChecked(tag, value);
}

std::shared_ptr<TVLSafeAttachments> TVLSafeItem::Attachments() const {
  return std::make_shared<TVLSafeAttachments>(StoredMessage());
}

std::shared_ptr<TVLUserProperties> TVLSafeItem::UserProperties() const {
  return std::make_shared<TVLUserProperties>(StoredMessage());
}

void TVLSafeItem::Save() {
  StoredMessage()->Save();
}

void TVLSafeItem::Send() {
  const auto& m = StoredMessage();
  auto session = m->GetSession();
  if (!session) com::Raise(com::errObjectNotSet);
  // The session does the sending; a message with no session raises error 91.
  session->Send(m);
}

void TVLSafeItem::Close(std::int32_t mode) {
  // Closing before SetItem does nothing instead of raising.
  if (!m_Message) return;
  if (mode == 1) m_Message->Discard();
}

com::Variant TVLSafeItem::Invoke(std::string_view name, com::Args& args) {
  if (com::IEquals(name, "Save")) {
    Save();
    return {};
  }
  if (com::IEquals(name, "Close")) {
    // Close with no argument uses mode 0, which discards nothing.
    Close(args.empty() ? 0 : args[0].AsLong());
    return {};
  }
  if (com::IEquals(name, "EntryID")) return EntryID();
  if (com::IEquals(name, "Subject")) return Subject();
  return com::Object::Invoke(name, args);
}

}  // namespace mapi
