// The general screening every item passes before any work on it.
#include <gtest/gtest.h>

#include "UtilsFixture.h"
#include "host/mapi/Tags.h"
#include "host/outlook/UserProperties.h"
#include "host/win/Locale.h"

namespace {

class GeneralScreening : public UtilsFixture {
 protected:
  // Returns a new inbox note whose PLHPROP_TAG holds the given text, for the tag-check rows.
  std::shared_ptr<ol::Item> Tagged(const char* tag) {
    auto item = NewItem(inbox, "IPM.Note");
    utils->SetUserProperty(item->UserProperties(), PLHPROP_TAG, mapi::olText, tag);
    return item;
  }
};

TEST_F(GeneralScreening, EachItemIsSkippedForItsReasonOrPasses) {
  const auto received = com::Date::FromParts(2024, 2, 29, 0, 5, 0);
  const auto sent = com::Date::FromParts(2023, 12, 1, 12, 41, 0);
  auto incoming =
      Wrap(b.AddMail(inbox, "Offer", "Bob Marsh", "bob@acme.example", {"ann@office.example"}, received));
  auto outgoing = Wrap(b.AddMail(Store(mapi::olFolderSentMail), "Reply", "Ann", "ann@office.example",
                                 {"bob@acme.example"}, sent));
  auto contact = Wrap(b.AddContact(Store(mapi::olFolderContacts), "Bob Marsh", "bob@acme.example"));
  // A detached copy of the held message has no parent folder, which is the skip reason its row
  // expects.
  auto embedded = Wrap(incoming->HeldMessage()->DetachedCopy());
  // The stamp expected for items without a received or sent time, from the time the fixture gives
  // its new items.
  const std::string created = "[Created 05-Mar/24 3:07p]";

  struct Row {
    const char* name;
    std::shared_ptr<ol::Item> item;
    bool incoming, outgoing;
    bool passes;
    // The reason stays empty when an item passes. Subject, parent and date stay empty when the
    // item is skipped before its details are read. The tag rows show that the tag check runs after
    // the details are filled.
    std::string reason, subject, parent, date;
  } rows[] = {
      {"no item", nullptr, true, false, false, "Item is nothing", "", "", ""},
      {"remote item", NewItem(inbox, "IPM.Remote"), true, false, false, "Item is RemoteItem", "", "", ""},
      {"note", NewItem(Store(mapi::olFolderNotes), "IPM.StickyNote"), false, false, false, "Item is NoteItem",
       "", "", ""},
      {"sharing item", NewItem(inbox, "IPM.Sharing"), true, false, false, "Item is SharingItem", "", "", ""},
      {"embedded item", embedded, true, false, false, "Item.Parent is nothing", "", "", ""},
      {"being processed", Tagged(PLHTAG_PROCESSING), false, false, false, "PLHPROP_TAG is not empty",
       "Quarterly figures", "Inbox", created},
      {"never processed", Tagged(PLHTAG_NEVERPROCESS), false, false, false, "PLHPROP_TAG is not empty",
       "Quarterly figures", "Inbox", created},
      {"empty tag", Tagged(""), false, false, true, "", "Quarterly figures", "Inbox", created},
      {"received mail", incoming, true, true, true, "", "Offer", "Inbox", "[Recieved 29-Feb/24 12:05a]"},
      {"sent mail", outgoing, false, true, true, "", "Reply", "Sent Items", "[Sent 01-Dec/23 12:41p]"},
      {"task", NewItem(Store(mapi::olFolderTasks), "IPM.Task", "Call Bob"), true, true, true, "", "Call Bob",
       "Tasks", created},
      {"contact", contact, true, false, true, "", "Bob Marsh", "Contacts", created},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.name);
    std::string reason, subject, parent, date;
    EXPECT_EQ(
        utils->GeneralScreening("new", r.item, r.incoming, r.outgoing, &reason, &subject, &parent, &date),
        r.passes);
    EXPECT_EQ(reason, r.reason);
    EXPECT_EQ(subject, r.subject);
    EXPECT_EQ(parent, r.parent);
    EXPECT_EQ(date, r.date);
  }
  // Skipping an item is no error: none of the rows, passing or skipped, may log one.
  EXPECT_TRUE(log.errors.empty());
}

TEST_F(GeneralScreening, LogsOneLineNamingTheItem) {
  auto mail = Wrap(b.AddMail(inbox, "Offer", "Bob Marsh", "bob@acme.example", {}, Noonish()));
  EXPECT_TRUE(utils->GeneralScreening("new", mail, true, false));
  // Under user language 1036 only the month name in the date changes ("mars"). The rest of the log
  // line stays as the English one.
  win::SetUserLanguage(1036);
  EXPECT_TRUE(utils->GeneralScreening("changed", NewItem(inbox, "IPM.Note", "Devis"), false, false));
  win::SetUserLanguage(1033);
  // Each call logs exactly one line, with the second field false, whether or not the item is
  // incoming.
  EXPECT_EQ(log.messages,
            (std::vector<std::pair<std::string, bool>>{
                {"Screening new MailItem 'Offer' in 'Inbox' [Recieved 05-Mar/24 3:07p]", false},
                {"Screening changed MailItem 'Devis' in 'Inbox' [Created 05-mars/24 3:07p]", false}}));
}

TEST_F(GeneralScreening, AnErrorBecomesTheSkipReason) {
  auto item = NewItem(inbox, "IPM.Note");
  // Deleting the held message makes reading the item fail. The error is caught, turned into the
  // skip reason, and logged once under the procedure name instead of reaching the caller.
  item->HeldMessage()->Delete();
  std::string reason = "unchanged";
  EXPECT_FALSE(utils->GeneralScreening("new", item, true, false, &reason));
  EXPECT_EQ(reason, "Error " + std::to_string(mapi::errMovedOrDeleted) + " occurred in GeneralScreening");
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0].Procedure, "GeneralScreening");

  // A passing item leaves the reason as the caller had it.
  EXPECT_TRUE(utils->GeneralScreening("new", NewItem(inbox, "IPM.Note"), true, false, &reason));
  EXPECT_EQ(reason, "Error " + std::to_string(mapi::errMovedOrDeleted) + " occurred in GeneralScreening");
}

}  // namespace
