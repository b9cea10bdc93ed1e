// What the sandbox shows of a mailbox, read through the mail client's object
// model as the add-in reads it: the stores, the folder tree with item counts,
// the contacts of every contact folder with their addresses, and the messages
// of the Inbox and of Sent Items with sender, recipients and subject.
#pragma once

#include <memory>
#include <ostream>

namespace ol {
class Application;
}

namespace sandbox::MailboxSummary {

void Print(const std::shared_ptr<ol::Application>& app, std::ostream& out);

}  // namespace sandbox::MailboxSummary
