/*
 * Reads a mail's dates and sender from named fields, and derives Sent from the unsent flag in the
 * message flags.
 */
#include "host/outlook/MailItem.h"

#include "host/mapi/Message.h"
#include "host/mapi/Tags.h"

namespace ol {

com::Date MailItem::ReceivedTime() const {
  return GetField("ReceivedTime").AsDate();
}
com::Date MailItem::SentOn() const {
  return GetField("SentOn").AsDate();
}
bool MailItem::Sent() const {
  // With MSGFLAG_UNSENT set in the flags, as for a draft, this gives false.
  return (StoredMessage().Prop(mapi::PR_MESSAGE_FLAGS).AsLong() & mapi::MSGFLAG_UNSENT) == 0;
}
std::string MailItem::SenderName() const {
  return FieldText("SenderName");
}
std::string MailItem::SenderEmailAddress() const {
  return FieldText("SenderEmailAddress");
}

}  // namespace ol
