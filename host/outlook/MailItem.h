// An e-mail message.
#pragma once

#include <cstdint>
#include <string>

#include "host/com/Date.h"
#include "host/outlook/Item.h"

namespace ol {

class MailItem : public Item {
 public:
  MailItem(std::weak_ptr<Application> app, std::shared_ptr<mapi::Message> message)
      : Item(std::move(app), std::move(message)) {}
  std::string TypeName() const override { return "MailItem"; }

  // The client's "none" date, 4501-01-01, when the mail has not been received or sent.
  com::Date ReceivedTime() const;
  com::Date SentOn() const;
  // The mail has been sent (it is not a draft).
  bool Sent() const;
  std::string SenderName() const;
  std::string SenderEmailAddress() const;
};

}  // namespace ol
