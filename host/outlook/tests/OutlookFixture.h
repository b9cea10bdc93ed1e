// A mailbox with the client's application over it.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "host/com/Error.h"
#include "host/com/ErrorNumberOf.h"
#include "host/mapi/Folder.h"
#include "host/mapi/MailboxBuilder.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"
#include "host/outlook/Application.h"
#include "host/outlook/MAPIFolder.h"
#include "host/outlook/NameSpace.h"
#include "testsupport/MailboxFixture.h"

// Builds on the mailbox fixture by creating the client's application over its session. Default
// reaches a numbered default folder through the client, and Store reaches it directly in the
// mailbox.
class OutlookFixture : public testsupport::MailboxFixture {
 protected:
  std::shared_ptr<ol::Application> app = ol::Application::Create(session);
  // Initialized from app, so it must stay declared after app.
  std::shared_ptr<ol::NameSpace> ns = app->Session();

  std::shared_ptr<ol::MAPIFolder> Default(std::int32_t number) { return ns->GetDefaultFolder(number); }
  // Takes the same folder numbers as Default but returns the store's own folder, bypassing the
  // client.
  std::shared_ptr<mapi::Folder> Store(std::int32_t number) { return box->DefaultFolder(number); }
};
