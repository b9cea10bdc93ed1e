// A test on one mailbox, "Mailbox - Ann", of a fresh store session, with its
// Inbox and Contacts folders at hand.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "host/mapi/Folder.h"
#include "host/mapi/MailboxBuilder.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"
#include "host/mapi/Tags.h"

namespace testsupport {

class MailboxFixture : public ::testing::Test {
 protected:
  mapi::MailboxBuilder b;
  std::shared_ptr<mapi::Session> session = b.GetSession();
  std::shared_ptr<mapi::Store> box = b.AddMailbox("Mailbox - Ann");
  std::shared_ptr<mapi::Folder> inbox = box->DefaultFolder(mapi::olFolderInbox);
  std::shared_ptr<mapi::Folder> contacts = box->DefaultFolder(mapi::olFolderContacts);
};

}  // namespace testsupport
