// A test on one mailbox, "Mailbox - Ann", of a fresh store session, with its
// Inbox and Contacts folders at hand.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/com/ErrorNumberOf.h"
#include "host/mapi/FaultInjector.h"
#include "host/mapi/Folder.h"
#include "host/mapi/MailboxBuilder.h"
#include "host/mapi/Message.h"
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

  // What an object on an item shows of what an item's road writes: subject,
  // body, recipients, attachments, links, user properties and the named
  // properties it has, for tests that set objects and the store side by side.
  static std::string Contents(const mapi::Message& m) {
    std::string s = m.Subject() + " | " + m.Body();
    for (const auto& r : m.Recipients()) s += " | to " + r.Address;
    for (const auto& a : m.Attachments()) s += " | attached " + a.DisplayName;
    for (const auto& l : m.Links()) s += " | linked " + l.Name;
    for (const auto& u : m.UserProps()) s += " | " + u.Name + " = " + u.Value.AsString();
    auto store = m.GetStore();
    for (const auto& [id, entry] : m.Props())
      if (const auto* named = store && id >= mapi::kFirstNamedId ? store->NamedById(id) : nullptr)
        s += " | has " + named->Name.Key();
    return s;
  }

  // An object holds writes that the store does not: its save fails once,
  // then succeeds. The failure leaves what `others` shows (other objects on
  // the item, the store's own) as `saved`, raises no notification and
  // leaves the object its writes; the success commits them, once.
  void ExpectHeldUntilSaved(const std::function<void()>& save, const std::function<std::string()>& object,
                            const std::function<std::vector<std::string>()>& others, const int& notifications,
                            const std::string& saved) {
    const auto written = object();
    ASSERT_NE(written, saved);
    for (const auto& other : others()) EXPECT_EQ(other, saved);
    session->Faults().FailNext(mapi::Op::Save, mapi::errFail);
    EXPECT_EQ(com::ErrorNumberOf(save), mapi::errFail);
    for (const auto& other : others()) EXPECT_EQ(other, saved);
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(object(), written);
    save();
    EXPECT_EQ(notifications, 1);
    for (const auto& other : others()) EXPECT_EQ(other, written);
  }
};

}  // namespace testsupport
