/*
 * Serves a message's attachments through the one-based list base, which reaches them through Size
 * and At. Add appends a file, or an embedded copy of an item, and returns a handle on the last
 * position; Remove passes its index through Position.
 */
#include "host/outlook/Attachments.h"

#include "host/mapi/Attachment.h"
#include "host/mapi/IMessageHolder.h"
#include "host/mapi/Message.h"
#include "host/mapi/Tags.h"
#include "host/outlook/Attachment.h"

namespace ol {

std::size_t Attachments::Size() const {
  m_Message->CheckAlive();
  return m_Message->Attachments().size();
}

std::shared_ptr<Attachment> Attachments::At(std::size_t position) const {
  // No bounds check here: the Attachment raises error 9 only when one of its properties is read.
  return std::make_shared<Attachment>(m_Message, position);
}

std::shared_ptr<Attachment> Attachments::Add(const com::Variant& source, std::int32_t type,
                                             std::int32_t position, const std::string& displayName) {
  m_Message->CheckAlive();
  if (source.IsObject()) {
    auto item = mapi::IMessageHolder::MessageOf(source.AsObject());
    item->CheckAlive();
    // An empty display name falls back to the embedded item's subject.
    std::string name = displayName.empty() ? item->Subject() : displayName;
    m_Message->AddAttachment(
        mapi::Attachment{name, {}, mapi::olEmbeddeditem, position, {}, item->DetachedCopy()});
  } else {
    m_Message->AddAttachment(mapi::Attachment::FromFile(source.AsString(), type, position, displayName));
  }
  // The handle points at the last position in the list after the add.
  return std::make_shared<Attachment>(m_Message, m_Message->Attachments().size() - 1);
}

void Attachments::Remove(std::int32_t index) {
  m_Message->RemoveAttachment(Position(index));
}

}  // namespace ol
