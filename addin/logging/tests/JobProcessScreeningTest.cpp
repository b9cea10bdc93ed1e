// Screening: which items a logging job takes on, which it skips, and which
// it marks not logged for good.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "addin/logging/tests/LoggingFixture.h"
#include "host/mapi/ItemFields.h"
#include "host/outlook/Application.h"

namespace {

constexpr const char* kBobX500 = "/O=ACME/OU=FIRST ADMINISTRATIVE GROUP/CN=RECIPIENTS/CN=BOB";
constexpr const char* kZedX500 = "/O=ACMEWIDGETS/OU=FIRST ADMINISTRATIVE GROUP/CN=RECIPIENTS/CN=ZED";

// Processed items are logged; Skipped items are left untouched; MarkedNotLogged items get the
// logged marker set to false.
enum Outcome { Processed, Skipped, MarkedNotLogged };

class ScreeningTest : public LoggingFixture {
 protected:
  // Mail into the inbox from the given address, addressed to Ann.
  std::shared_ptr<mapi::Message> MailFrom(const std::string& address) {
    return b.AddMail(inbox, "Hello", "Someone", address, {"ann@acme.example"}, Noonish());
  }
  // An item of the class in the default folder, with Carol as recipient.
  std::shared_ptr<mapi::Message> ItemIn(std::int32_t folder, const std::string& messageClass) {
    auto m = b.AddItem(Store(folder), messageClass, "Hello");
    m->AddRecipient(mapi::Recipient{"Carol", "carol@client.example", "SMTP", "carol@client.example", 1});
    m->Save();
    return m;
  }
  // AddUserProp returns the index of the new property, which is then used to set its value.
  void SetUserProp(const std::shared_ptr<mapi::Message>& m, const char* name, std::int32_t type,
                   const com::Variant& value) {
    const int i = m->AddUserProp(name, type, false);
    m->SetUserPropValue(static_cast<std::size_t>(i), value);
  }
};

// The item is built by a function so it is only created inside the loop, after that row's user,
// client version and internal setting are in place.
struct Row {
  const char* name;
  std::function<std::shared_ptr<mapi::Message>()> item;
  bool incoming;
  Outcome outcome;
  const char* reason;
  // The user has an SMTP address only; the client is the first version;
  // items from internal senders are not ignored.
  bool smtpUser = false;
  bool firstVersion = false;
  bool keepInternal = false;
};

TEST_F(ScreeningTest, EachRuleSkipsMarksOrPassesTheItem) {
  // Shared reason text for every row where an internal sender leads to MarkedNotLogged.
  const char* internal = "Item has no links or recipients outside organization";
  const Row rows[] = {
      {"logged",
       [this] {
         auto m = MailFromCarol();
         SetUserProp(m, PLHPROP_LOGGED, mapi::olYesNo, true);
         return m;
       },
       true, Skipped, "already marked logged"},
      {"marked not logged",
       [this] {
         auto m = MailFromCarol();
         SetUserProp(m, PLHPROP_LOGGED, mapi::olYesNo, false);
         return m;
       },
       true, Skipped, "already marked logged"},
      {"tagged",
       [this] {
         auto m = MailFromCarol();
         SetUserProp(m, PLHPROP_TAG, mapi::olText, PLHTAG_NEVERPROCESS);
         return m;
       },
       true, Skipped, "PLHPROP_TAG is not empty"},
      {"voice mail",
       [this] {
         auto m = MailFromCarol();
         m->SetMessageClass("Ipm.Note.AppliedVoiceTechnology.Voicemail");
         return m;
       },
       true, Skipped, "AVT MessageClass"},
      {"private",
       [this] {
         auto m = MailFromCarol();
         mapi::ItemFields::Set(*m, "Sensitivity", 2);
         return m;
       },
       true, MarkedNotLogged, "Item is marked personal/private/confidential"},
      {"no links or recipients",
       [this] { return b.AddMail(inbox, "Hello", "Carol", "carol@client.example", {}, Noonish()); }, true,
       MarkedNotLogged, "Item has no links or recipients"},
      {"from a colleague", [this] { return MailFrom(kBobX500); }, true, MarkedNotLogged, internal},
      {"from a colleague, not ignored", [this] { return MailFrom(kBobX500); }, true, Processed, "", false,
       false, true},
      {"from the user in an incoming folder", [this] { return MailFrom(kAnnX500); }, true, MarkedNotLogged,
       internal},
      {"from an organisation whose name starts alike", [this] { return MailFrom(kZedX500); }, true, Processed,
       ""},
      {"from a colleague in the mail domain", [this] { return MailFrom("bob@acme.example"); }, true,
       MarkedNotLogged, internal, true},
      {"from another mail domain", [this] { return MailFrom("bob@acme.example.org"); }, true, Processed, "",
       true},
      {"from a colleague, in an outgoing folder", [this] { return MailFrom(kBobX500); }, false, Processed,
       ""},
      {"a task delegated to the user",
       [this] {
         auto m = ItemIn(mapi::olFolderTasks, "IPM.Task");
         mapi::ItemFields::Set(*m, "Ownership", 1);
         return m;
       },
       false, Skipped, "Task is not owned by the current user."},
      {"a task delegated to the user, first client version",
       [this] {
         auto m = ItemIn(mapi::olFolderTasks, "IPM.Task");
         mapi::ItemFields::Set(*m, "Delegator", "Bob");
         mapi::ItemFields::Set(*m, "Owner", "Ann");
         return m;
       },
       false, Skipped, "Task (owned by 'Ann') is not owned by the current user ('Ann').", false, true},
      {"a task of the user's own", [this] { return ItemIn(mapi::olFolderTasks, "IPM.Task"); }, false,
       Processed, ""},
      {"a meeting a colleague organised",
       [this] {
         auto m = ItemIn(mapi::olFolderCalendar, "IPM.Appointment");
         m->SetSender("Bob", kBobX500, "EX");
         return m;
       },
       false, MarkedNotLogged, internal},
      {"a meeting the user organised",
       [this] {
         auto m = ItemIn(mapi::olFolderCalendar, "IPM.Appointment");
         m->SetSender("Ann", kAnnX500, "EX");
         return m;
       },
       false, Processed, ""},
  };
  // Clients are tracked once, and every row runs against that same folderset.
  TrackClients();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    session->SetCurrentUser({"Ann", "ann@acme.example", row.smtpUser ? "" : kAnnX500});
    app->SetVersion(row.firstVersion ? "9.0.0.2711" : "12.0.0.6423");
    // Internal senders are ignored unless the row sets keepInternal, as the "not ignored"
    // colleague row does.
    host->settings->SetIgnoreItemsFromInternal(!row.keepInternal);
    log.messages.clear();
    auto m = row.item();
    m->Save();  // what the row wrote, as the user left it
    // The logged marker and tag are read before Log so that Skipped rows can show Log changed
    // neither.
    const com::Variant loggedBefore = UserProp(m, PLHPROP_LOGGED);
    const std::string tagBefore = Tag(m);

    // Rows that are not incoming are passed as outgoing.
    Log(m, row.incoming, !row.incoming);

    // A begin-processing message must appear exactly for Processed rows, under either subject.
    EXPECT_EQ(
        log.Names("Begin processing for item 'Hello'") || log.Names("Begin processing for item 'Offer'"),
        row.outcome == Processed);
    switch (row.outcome) {
      case Processed:
        EXPECT_EQ(Tag(m), "");
        EXPECT_FALSE(UserProp(m, PLHPROP_LOGGED).IsEmpty());
        break;
      case Skipped:
        EXPECT_TRUE(log.Names(std::string("skipped because ") + row.reason));
        EXPECT_EQ(UserProp(m, PLHPROP_LOGGED).AsString(), loggedBefore.AsString());
        EXPECT_EQ(Tag(m), tagBefore);
        break;
      case MarkedNotLogged:
        EXPECT_TRUE(log.Names(std::string("being marked not-logged and aborted because ") + row.reason));
        // Marking not logged writes false, and the next check requires the property to be present
        // rather than empty.
        EXPECT_EQ(UserProp(m, PLHPROP_LOGGED).AsString(), com::Variant(false).AsString());
        EXPECT_FALSE(UserProp(m, PLHPROP_LOGGED).IsEmpty());
        EXPECT_EQ(Tag(m), "");
        break;
    }
    // No row may leave a box behind.
    EXPECT_TRUE(Boxes().empty());
  }
}

}  // namespace
