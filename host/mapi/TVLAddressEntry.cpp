/*
 * Presents an item's sender as an address entry by reading the sender's name, address and address
 * type from the message's properties.
 */
#include "host/mapi/TVLAddressEntry.h"

#include "host/mapi/Message.h"
#include "host/mapi/Tags.h"

namespace mapi {

std::string TVLAddressEntry::Name() const {
  return m_Message->Prop(PR_SENDER_NAME).AsString();
}
std::string TVLAddressEntry::Address() const {
  return m_Message->Prop(PR_SENDER_EMAIL_ADDRESS).AsString();
}
std::string TVLAddressEntry::Type() const {
  return m_Message->Prop(PR_SENDER_ADDRTYPE).AsString();
}

PropValue TVLAddressEntry::Fields(std::int32_t tag) const {
  // Goes through the message's checked read; a value is computed from the sender only for the two
  // known tags.
  return m_Message->ReadChecked(tag, {}, [&]() -> PropValue {
    if (tag == PR_SMTP_ADDRESS) return m_Message->SenderSmtpAddress();
    if (tag == PR_DISPLAY_NAME) return Name();
    return {};
  });
}

}  // namespace mapi
