/*
 * Reads one attachment's fields from its message by zero-based index, looking the index up again
 * on every call, so an index past the current list raises the subscript error.
 */
#include "host/outlook/Attachment.h"

#include "host/com/Error.h"
#include "host/mapi/Message.h"

namespace ol {

namespace {
const mapi::Attachment& At(const mapi::Message& m, std::size_t i) {
  if (i >= m.Attachments().size()) com::Raise(com::errSubscript);
  return m.Attachments()[i];
}
}  // namespace

std::string Attachment::DisplayName() const {
  return At(*m_Message, m_Index).DisplayName;
}
std::string Attachment::FileName() const {
  return At(*m_Message, m_Index).FileName;
}
std::int32_t Attachment::Type() const {
  return At(*m_Message, m_Index).Type;
}

}  // namespace ol
