/*
 * Builds a session with MailboxBuilder that holds one default mailbox and a public store, fills
 * the mailbox's Inbox and Contacts folders, prints the summary through an application object made
 * on that session, and compares the whole printed text at once.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "host/mapi/Folder.h"
#include "host/mapi/MailboxBuilder.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"
#include "host/mapi/Tags.h"
#include "host/outlook/Application.h"
#include "sandbox/MailboxSummary.h"

namespace {

using namespace mapi;

TEST(MailboxSummaryTest, ShowsStoresFoldersContactsAndMessagesInDateOrder) {
  MailboxBuilder b;
  b.GetSession()->SetCurrentUser(Session::User{"Ann Lee", "ann@example.com", "/o=Org/cn=ann"});
  auto box = b.AddMailbox("Mailbox - Ann Lee");
  auto inbox = box->DefaultFolder(olFolderInbox);
  // This mail is added before the earlier one yet printed after it, so the Inbox listing goes by
  // date, not by the order mails were added.
  auto late = b.AddMail(inbox, "Later", "Bob", "bob@example.com", {"ann@example.com"},
                        com::Date::FromParts(2024, 3, 5, 9, 30));
  late->AddRecipient(Recipient{"Cléo", "/o=Org/cn=cleo", "EX", "cleo@example.com", olCC});
  late->Save();
  // An empty subject prints as "(no subject)", and the sender set below by its SMTP address shows
  // in place of the EX address given here.
  auto early = b.AddMail(inbox, "", "Cléo", "/o=Org/cn=cleo", {}, com::Date::FromParts(2024, 3, 4, 8, 0));
  early->SetSender("Cléo", "/o=Org/cn=cleo", "EX", "cleo@example.com");
  early->Save();
  auto contacts = box->DefaultFolder(olFolderContacts);
  // Contacts print sorted by name, Cléo before Zed, and the empty address between Zed's two is
  // left out of the joined list.
  b.AddContact(contacts, "Zed Young", "zed@example.com", "", "zy@example.com");
  b.AddContact(contacts, "Cléo Martin", "");
  // A contact folder in a second store with no items still gets its own heading under Contacts,
  // marked "(none)".
  b.AddFolder(b.AddStore("Public Folders")->RootFolder(), "Shared Contacts", olContactItem);

  std::ostringstream out;
  sandbox::MailboxSummary::Print(ol::Application::Create(b.GetSession()), out);
  EXPECT_EQ(out.str(),
            "User: Ann Lee <ann@example.com>\n"
            "\n"
            "Stores\n"
            "  Mailbox - Ann Lee  (default)\n"
            "  Public Folders\n"
            "\n"
            "Folders (items)\n"
            "  Mailbox - Ann Lee (0)\n"
            "    Deleted Items (0)\n"
            "    Outbox (0)\n"
            "    Sent Items (0)\n"
            "    Inbox (2)\n"
            "    Calendar (0)\n"
            "    Contacts (2)\n"
            "    Journal (0)\n"
            "    Notes (0)\n"
            "    Tasks (0)\n"
            "    Drafts (0)\n"
            "  Public Folders (0)\n"
            "    Shared Contacts (0)\n"
            "\n"
            "Contacts\n"
            "  Contacts (Mailbox - Ann Lee)\n"
            "    Cléo Martin  (no address)\n"
            "    Zed Young    zed@example.com, zy@example.com\n"
            "  Shared Contacts (Public Folders)\n"
            "    (none)\n"
            "\n"
            "Inbox (2)\n"
            "  2024-03-04 08:00  (no subject)\n"
            "      from Cléo <cleo@example.com>\n"
            "  2024-03-05 09:30  Later\n"
            "      from Bob <bob@example.com>\n"
            "      to ann@example.com, cc Cléo <cleo@example.com>\n"
            "\n"
            "Sent Items (0)\n"
            "  (none)\n");
}

}  // namespace
