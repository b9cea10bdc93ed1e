#include "host/mapi/TVLSafeRecipients.h"

#include "host/com/Error.h"
#include "host/mapi/Message.h"
#include "host/mapi/TVLSafeRecipient.h"
#include "host/mapi/Tags.h"

namespace mapi {

std::int32_t TVLSafeRecipients::Count() const {
  m_Message->CheckAlive();
  return static_cast<std::int32_t>(m_Message->Recipients().size());
}

std::shared_ptr<TVLSafeRecipient> TVLSafeRecipients::Item(std::int32_t index) const {
  if (index < 1 || index > Count()) com::Raise(com::errSubscript);
  return std::make_shared<TVLSafeRecipient>(m_Message, static_cast<std::size_t>(index - 1));
}

std::shared_ptr<TVLSafeRecipient> TVLSafeRecipients::Add(const std::string& address) {
  m_Message->CheckAlive();
  bool smtp = address.find('@') != std::string::npos;
  m_Message->AddRecipient(
      Recipient{address, address, smtp ? "SMTP" : "EX", smtp ? address : std::string(), olTo});
  return std::make_shared<TVLSafeRecipient>(m_Message, m_Message->Recipients().size() - 1);
}

}  // namespace mapi
