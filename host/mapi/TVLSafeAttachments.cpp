/*
 * Counts and adds attachments on one message, first checking that it is alive; Add builds an
 * attachment from a file and appends it.
 */
#include "host/mapi/TVLSafeAttachments.h"

#include "host/mapi/Attachment.h"
#include "host/mapi/Message.h"

namespace mapi {

std::int32_t TVLSafeAttachments::Count() const {
  m_Message->CheckAlive();
  return static_cast<std::int32_t>(m_Message->Attachments().size());
}

void TVLSafeAttachments::Add(const std::string& path, std::int32_t type, std::int32_t position,
                             const std::string& displayName) {
  m_Message->CheckAlive();
  m_Message->AddAttachment(Attachment::FromFile(path, type, position, displayName));
}

}  // namespace mapi
