/*
 * Counts a message's recipients for the one-based list base, makes recipient views by zero-based
 * position, and adds new To recipients.
 */
#include "host/mapi/TVLSafeRecipients.h"

#include "host/mapi/Message.h"
#include "host/mapi/TVLSafeRecipient.h"
#include "host/mapi/Tags.h"

namespace mapi {

std::size_t TVLSafeRecipients::Size() const {
  m_Message->CheckAlive();
  return m_Message->Recipients().size();
}

std::shared_ptr<TVLSafeRecipient> TVLSafeRecipients::At(std::size_t position) const {
  return std::make_shared<TVLSafeRecipient>(m_Message, position);
}

std::shared_ptr<TVLSafeRecipient> TVLSafeRecipients::Add(const std::string& address) {
  m_Message->CheckAlive();
  bool smtp = address.find('@') != std::string::npos;
  m_Message->AddRecipient(
      Recipient{address, address, smtp ? "SMTP" : "EX", smtp ? address : std::string(), olTo});
  return std::make_shared<TVLSafeRecipient>(m_Message, m_Message->Recipients().size() - 1);
}

}  // namespace mapi
