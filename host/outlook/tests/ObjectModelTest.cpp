/*
 * Tests how the client's item objects and the library's TVL objects (utilities, safe items and
 * session) share the same stored messages, each reading what the other wrote: named properties,
 * address fields, user properties and links. Other tests pin down event timing: ItemAdd,
 * ItemChange, ItemRemove and ItemSend fire inside the Save or Move that causes them, and a
 * throwing handler does not fail that Save. Further tests cover how deletes and moves make entry
 * IDs unresolvable, that writes stay in the object until a save commits them, and that each kind
 * of store operation can be failed once through the session's fault injector.
 */
#include <vector>

#include "OutlookFixture.h"
#include "host/mapi/ItemFields.h"
#include "host/mapi/TVLAddressEntry.h"
#include "host/mapi/TVLContactItem.h"
#include "host/mapi/TVLMAPIUtils.h"
#include "host/mapi/TVLRDOItem.h"
#include "host/mapi/TVLRDOSession.h"
#include "host/mapi/TVLSafeItem.h"
#include "host/mapi/TVLUserProperties.h"
#include "host/mapi/TVLUserProperty.h"
#include "host/outlook/AppointmentItem.h"
#include "host/outlook/Attachments.h"
#include "host/outlook/Constants.h"
#include "host/outlook/ContactItem.h"
#include "host/outlook/Item.h"
#include "host/outlook/Items.h"
#include "host/outlook/JournalItem.h"
#include "host/outlook/Link.h"
#include "host/outlook/Links.h"
#include "host/outlook/MailItem.h"
#include "host/outlook/NoteItem.h"
#include "host/outlook/UserProperties.h"
#include "host/outlook/UserProperty.h"

namespace {

// Property set used for every named property these tests create, so both views resolve the same
// name in it to the same tag.
const std::string kSet = "{1431FEFD-624F-4E83-B1E7-2FB23BE33AF4}";

class ObjectModelTest : public OutlookFixture {};

TEST_F(ObjectModelTest, TheTwoViewsReadWhatTheOtherWrote) {
  auto utils = com::CreateObjectAs<mapi::TVLMAPIUtils>("TVLRedemption.TVLMAPIUtils");
  auto contact = std::dynamic_pointer_cast<ol::ContactItem>(
      Default(ol::olFolderContacts)->Items()->Add(ol::olContactItem));
  ASSERT_TRUE(contact);
  contact->SetFullName("Bob Smith");
  contact->Save();

  // Library -> client: a named property written on MAPIOBJECT, read on the
  // item opened again by the client.
  auto tag =
      utils->GetIDFromName(contact->MAPIOBJECT(), kSet, "PLH Logged Entry IDs", true) | mapi::PT_MV_STRING8;
  // The tag is the named ID combined with the multi-valued 8-bit string type. A value written
  // through MAPIOBJECT must be readable on a separate object for the same item, opened by
  // GetItemFromID.
  utils->SetProp(contact->MAPIOBJECT(), tag, mapi::StringList{"E1"}, true);
  auto again = ns->GetItemFromID(contact->EntryID());
  EXPECT_EQ(utils->GetProp(again->MAPIOBJECT(), tag), mapi::PropValue(mapi::StringList{"E1"}));

  // The contact's address: the library's named property is the client's field.
  auto safe = std::make_shared<mapi::TVLContactItem>();
  // Wraps the client's contact so the library reads and writes the same message. Writes made with
  // SetFields reach the store on safe->Save().
  safe->SetItem(contact);
  // Email1 is a named property in PSETID_Address, so its tag is the looked-up ID plus PT_STRING8.
  // The client's Email1Address reads that same property.
  auto email1 = safe->GetIDsFromNames(mapi::PSETID_Address, mapi::kLidEmail1) | mapi::PT_STRING8;
  safe->SetFields(email1, "bob@example.com");
  safe->Save();
  EXPECT_EQ(std::dynamic_pointer_cast<ol::ContactItem>(again)->Email1Address(), "bob@example.com");
  // Set on the client object with no save in between, yet the library's Email2Address sees it. The
  // wrapper therefore reads through the wrapped object and not only from the store.
  contact->SetEmail2Address("robert@example.com");
  EXPECT_EQ(safe->Email2Address(), "robert@example.com");
  // Read by name, as callers that take either object do: both give the same.
  for (const char* name : {"Email1Address", "Email2Address", "Email3Address", "FullName", "EntryID"}) {
    SCOPED_TRACE(name);
    // CallByName reads each property by its name through late binding, so both objects must answer
    // every listed name with the same string.
    EXPECT_EQ(com::CallByName(safe, name).AsString(), com::CallByName(contact, name).AsString());
  }
  EXPECT_EQ(com::CallByName(safe, "Email1Address").AsString(), "bob@example.com");

  // User properties, both ways.
  contact->UserProperties()->Add("PLH Tag", ol::olText, false)->SetValue("Processing");
  // Find ignores case: "plh tag" finds "PLH Tag".
  EXPECT_EQ(safe->UserProperties()->Find("plh tag")->Value().AsString(), "Processing");
  safe->UserProperties()->Add("PLH Logged", ol::olYesNo, false)->SetValue(true);
  // The library added PLH Logged; the client's Save commits it, and the separately opened again
  // then sees both its type and its value.
  contact->Save();
  auto logged = again->UserProperties()->Find("PLH Logged");
  ASSERT_TRUE(logged);
  EXPECT_EQ(logged->Type(), ol::olYesNo);
  EXPECT_TRUE(logged->Value().AsBool());

  // The library's session bound, by name, to the client's own session.
  auto rdo = com::CreateObjectAs<mapi::TVLRDOSession>("TVLRedemption.TVLRDOSession");
  auto olApp = com::CreateObject("Outlook.Application");
  // Creating the application by name returns the fixture's existing app, not a second instance.
  EXPECT_EQ(olApp, app);
  // Hands the client session's MAPIOBJECT to the library session through late-bound calls. A
  // message the library then opens by entry and store ID is the same message the contact object
  // shows.
  rdo->SetMAPIOBJECT(com::CallByName(com::CallByName(olApp, "Session").AsObject(), "MAPIOBJECT").AsObject());
  auto viaSession = rdo->GetMessageFromID(contact->EntryID(), box->StoreID());
  viaSession->SetSubject("Robert Smith");
  viaSession->Save();
  // The library's save shows on the client's contact object without reopening it.
  EXPECT_EQ(contact->Subject(), "Robert Smith");
}

// Both views number an item's user properties from 1 and find each one again
// by name: one removed through the client is gone from either view, whose
// error names its own component.
TEST_F(ObjectModelTest, BothViewsNumberUserPropertiesFromOneAndLoseARemovedOne) {
  // The mail is created but never saved, so both views work on an item that exists only in memory.
  auto item = app->CreateItem(ol::olMailItem);
  auto client = item->UserProperties();
  client->Add("First", ol::olText, false)->SetValue("a");
  client->Add("Second", ol::olYesNo, false)->SetValue(true);
  auto safe = std::make_shared<mapi::TVLSafeItem>("TVLMailItem");
  safe->SetItem(item);
  auto library = safe->UserProperties();

  // Each view pairs the source name its errors should carry with count and name accessors over one
  // collection. It also holds the property found by name before the removal, which is checked
  // afterwards.
  struct View {
    const char* source;
    std::function<std::int32_t()> count;
    std::function<std::string(std::int32_t)> nameAt;
    std::shared_ptr<mapi::UserPropertyView> first;
  };
  // Find("first") and Find("FIRST") both find "First", since name lookup ignores case in both
  // views.
  const View views[] = {
      {"Outlook", [&] { return client->Count(); }, [&](std::int32_t i) { return client->Item(i)->Name(); },
       client->Find("first")},
      {"TVLRedemption", [&] { return library->Count(); },
       [&](std::int32_t i) { return library->Item(i)->Name(); }, library->Find("FIRST")},
  };
  for (const auto& v : views) {
    SCOPED_TRACE(v.source);
    EXPECT_EQ(v.count(), 2);
    EXPECT_EQ(v.nameAt(1), "First");
    EXPECT_EQ(v.nameAt(2), "Second");
    // Indices start at 1: both 0 and Count()+1, here 3, raise errSubscript.
    for (std::int32_t outside : {0, 3})
      EXPECT_EQ(com::ErrorNumberOf([&] { v.nameAt(outside); }), com::errSubscript);
  }

  // Removes index 1 through the client only. The library view must reflect it too, with Second
  // renumbered to 1.
  client->Remove(1);
  for (const auto& v : views) {
    SCOPED_TRACE(v.source);
    EXPECT_EQ(v.count(), 1);
    EXPECT_EQ(v.nameAt(1), "Second");
    // A property object taken before the removal must now fail with errInvalidCall. Its Source
    // must name the component whose object it is, not the one that removed it.
    try {
      v.first->Value();
      ADD_FAILURE() << "a removed property still has a value";
    } catch (const com::Error& e) {
      EXPECT_EQ(e.Number(), com::errInvalidCall);
      EXPECT_EQ(e.Source(), v.source);
    }
  }
}

TEST_F(ObjectModelTest, ItemEventsFireInsideTheOperationThatCausesThem) {
  auto items = Default(ol::olFolderInbox)->Items();
  // Snapshot taken inside each handler: the item's state, the collection's Count at that moment,
  // and whether the EntryID already opens from the store.
  struct Seen {
    std::string event, subject, entryId;
    std::int32_t count;
    bool reopens;
  };
  std::vector<Seen> seen;
  // Builds a handler tagged with the event name. event is captured by value because the returned
  // lambda outlives this call.
  auto record = [&](std::string event) {
    return [&, event](const std::shared_ptr<ol::Item>& item) {
      seen.push_back({event, item->Subject(), item->EntryID(), items->Count(),
                      com::ErrorNumberOf([&] { ns->GetItemFromID(item->EntryID()); }) == 0});
    };
  };
  auto s1 = items->ItemAdd.Subscribe(record("add"));
  auto s2 = items->ItemChange.Subscribe(record("change"));
  // ItemRemove passes no item, so only the event and the count are recorded.
  auto s3 = items->ItemRemove.Subscribe([&] { seen.push_back({"remove", "", "", items->Count(), false}); });

  // Add makes an unsaved item; nothing fires until Save.
  auto item = items->Add(ol::olMailItem);
  item->SetSubject("first");
  item->Save();
  ASSERT_EQ(seen.size(), 1u);  // inside Save, with the saved state
  EXPECT_EQ(seen[0].event, "add");
  EXPECT_EQ(seen[0].subject, "first");
  EXPECT_EQ(seen[0].entryId, item->EntryID());
  // A count of 1 and a successful reopen show that the message was already committed when ItemAdd
  // ran.
  EXPECT_EQ(seen[0].count, 1);
  EXPECT_TRUE(seen[0].reopens);

  // A second save of the same item is a change, not another add.
  item->SetSubject("second");
  item->Save();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].event, "change");
  EXPECT_EQ(seen[1].subject, "second");

  // Moving out of the Inbox fires ItemRemove, with Count already at 0. The returned object still
  // carries the saved subject.
  auto moved = item->Move(Default(ol::olFolderSentMail));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2].event, "remove");
  EXPECT_EQ(seen[2].count, 0);
  EXPECT_EQ(moved->Subject(), "second");
}

TEST_F(ObjectModelTest, AFailingItemHandlerNeverFailsTheSaveThatRaisedIt) {
  auto items = Default(ol::olFolderInbox)->Items();
  int heard = 0;
  // The first handler raises errObjectNotSet. The second handler must still run, Save must not
  // throw, and the item must be stored.
  auto failing = items->ItemAdd.Subscribe([&](const std::shared_ptr<ol::Item>&) {
    ++heard;
    com::Raise(com::errObjectNotSet);
  });
  auto later = items->ItemAdd.Subscribe([&](const std::shared_ptr<ol::Item>&) { ++heard; });

  auto item = items->Add(ol::olMailItem);
  item->SetSubject("kept");
  EXPECT_NO_THROW(item->Save());
  EXPECT_EQ(heard, 2);
  EXPECT_EQ(ns->GetItemFromID(item->EntryID())->Subject(), "kept");
}

TEST_F(ObjectModelTest, ACopyInheritsUserAndNamedPropertiesAndLinks) {
  auto utils = com::CreateObjectAs<mapi::TVLMAPIUtils>("TVLRedemption.TVLMAPIUtils");
  auto bob =
      ns->GetItemFromID(b.AddContact(Store(ol::olFolderContacts), "Bob Smith", "bob@example.com")->EntryID());
  auto item = app->CreateItem(ol::olJournalItem);
  item->SetSubject("call");
  item->Links()->Add(bob);
  // The third argument true adds the field to the folder's fields, which the check at the end
  // counts.
  item->UserProperties()->Add("PLH Tag", ol::olText, true)->SetValue("Processing");
  item->Save();
  // A named PT_SYSTIME property written only through the library, to show that the copy carries
  // properties that are not user properties.
  auto tag = utils->GetIDFromName(item->MAPIOBJECT(), kSet, "PLH Last Audited", true) | mapi::PT_SYSTIME;
  utils->SetProp(item->MAPIOBJECT(), tag, com::Date::FromParts(2024, 5, 6), true);

  // Copy puts the copy in the same folder under a new entry ID, so the Journal folder then holds
  // two items.
  auto copy = item->Copy();
  EXPECT_NE(copy->EntryID(), item->EntryID());
  EXPECT_EQ(copy->Parent()->EntryID(), item->Parent()->EntryID());
  EXPECT_EQ(copy->Subject(), "call");
  EXPECT_EQ(copy->UserProperties()->Find("PLH Tag")->Value().AsString(), "Processing");
  EXPECT_EQ(utils->GetProp(copy->MAPIOBJECT(), tag).AsDate(), com::Date::FromParts(2024, 5, 6));
  ASSERT_EQ(copy->Links()->Count(), 1);
  EXPECT_EQ(copy->Links()->Item(1)->Item()->EntryID(), bob->EntryID());
  EXPECT_EQ(Default(ol::olFolderJournal)->Items()->Count(), 2);
  // The field was added to the folder's fields once.
  EXPECT_EQ(Store(ol::olFolderJournal)->UserFields().size(), 1u);
}

TEST_F(ObjectModelTest, GetItemFromIDFailsForADeletedOrMovedItem) {
  // Each item is added to the Inbox in the store and reopened through ns, so every row starts from
  // an object the client holds.
  auto make = [&](const char* subject) {
    return ns->GetItemFromID(b.AddItem(Store(ol::olFolderInbox), "IPM.Note", subject)->EntryID());
  };
  auto deleted = make("to Deleted Items");
  auto gone = make("permanently deleted");
  auto moved = make("moved");
  auto linked = ns->GetItemFromID(b.AddContact(Store(ol::olFolderContacts), "Bob", "bob@x.org")->EntryID());
  auto journal = app->CreateItem(ol::olJournalItem);
  journal->Links()->Add(linked);
  journal->Save();

  // Each row makes its item's EntryID stop resolving in a different way. Afterwards the lookup
  // fails with errNotFound both without and with the store ID.
  struct Row {
    const char* name;
    std::string entryId;
    std::function<void()> act;
  } rows[] = {
      {"Delete", deleted->EntryID(), [&] { deleted->Delete(); }},
      {"library delete", gone->EntryID(),
       [&] { com::CreateObjectAs<mapi::TVLMAPIUtils>("TVLRedemption.TVLMAPIUtils")->DeleteMessage(gone); }},
      {"Move", moved->EntryID(), [&] { moved->Move(Default(ol::olFolderDrafts)); }},
      {"contact behind a link", linked->EntryID(), [&] { linked->Delete(); }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Before its action, each row's entry ID must still open.
    EXPECT_NO_THROW(ns->GetItemFromID(r.entryId));
    r.act();
    EXPECT_EQ(com::ErrorNumberOf([&] { ns->GetItemFromID(r.entryId); }), mapi::errNotFound);
    EXPECT_EQ(com::ErrorNumberOf([&] { ns->GetItemFromID(r.entryId, box->StoreID()); }), mapi::errNotFound);
  }
  // The Delete row and the deleted contact both land in Deleted Items, while the library delete is
  // permanent and Move goes to Drafts, which gives 2.
  EXPECT_EQ(Default(ol::olFolderDeletedItems)->Items()->Count(), 2);  // Delete moves there
  // The journal's link is still there, but its target has gone, so resolving it fails.
  EXPECT_EQ(com::ErrorNumberOf([&] { journal->Links()->Item(1)->Item(); }), mapi::errNotFound);
  // The object that Move was called on is left unusable.
  EXPECT_EQ(com::ErrorNumberOf([&] { moved->Subject(); }), mapi::errMovedOrDeleted);

  // Folders: with or without the store identifier; an unknown one fails.
  auto inbox = Store(ol::olFolderInbox);
  EXPECT_EQ(ns->GetFolderFromID(inbox->EntryID())->Name(), "Inbox");
  EXPECT_EQ(ns->GetFolderFromID(inbox->EntryID(), box->StoreID())->Name(), "Inbox");
  // A store ID that does not match the mailbox makes an otherwise valid folder ID fail.
  EXPECT_EQ(com::ErrorNumberOf([&] { ns->GetFolderFromID(inbox->EntryID(), "00"); }), mapi::errNotFound);
  // An item's entry ID is not accepted as a folder ID.
  EXPECT_EQ(com::ErrorNumberOf([&] { ns->GetFolderFromID(rows[0].entryId); }),
            mapi::errNotFound);  // an item is no folder
}

TEST_F(ObjectModelTest, TheNthSaveFailsWithTheChosenError) {
  auto item = app->CreateItem(ol::olMailItem);
  int adds = 0;
  auto items = Default(ol::olFolderDrafts)->Items();
  auto sub = items->ItemAdd.Subscribe([&](const std::shared_ptr<ol::Item>&) { ++adds; });
  // The second Save fails with this number and description, while the first and third succeed.
  session->Faults().FailNth(mapi::Op::Save, 2, mapi::errFail, "The store is full.");
  session->Faults().ResetCounts();

  item->Save();
  try {
    item->Save();
    FAIL() << "the second save succeeded";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), mapi::errFail);
    EXPECT_EQ(e.Description(), "The store is full.");
  }
  item->Save();
  // Count counts only operations that completed, so three saves with one failure give 2.
  EXPECT_EQ(session->Faults().Count(mapi::Op::Save), 2);
  // Only the first successful save adds the item to Drafts; the third is a change, so ItemAdd
  // fired once.
  EXPECT_EQ(adds, 1);
}

// What is written to an item stays in its object until the save: a failed
// save leaves the store as it was and raises no event, the object keeps what
// was written and its next save commits it; another object on the item sees
// only what was saved, whether opened before the writes or after.
TEST_F(ObjectModelTest, WritesStayInTheItemUntilASaveCommitsThem) {
  auto utils = com::CreateObjectAs<mapi::TVLMAPIUtils>("TVLRedemption.TVLMAPIUtils");
  auto bob =
      ns->GetItemFromID(b.AddContact(Store(ol::olFolderContacts), "Bob Smith", "bob@example.com")->EntryID());
  const auto id = b.AddItem(inbox, "IPM.Note", "before")->EntryID();
  auto item = ns->GetItemFromID(id);
  auto openedBefore = ns->GetItemFromID(id);
  // Reads the message that the item object holds, so that states can be compared as plain
  // contents.
  auto contents = [](const std::shared_ptr<ol::Item>& i) { return Contents(*i->HeldMessage()); };
  // The stored state before any write, which the other views must keep showing until the save.
  const auto saved = contents(item);
  int changes = 0;
  auto items = Default(ol::olFolderInbox)->Items();
  auto sub = items->ItemChange.Subscribe([&](const std::shared_ptr<ol::Item>&) { ++changes; });

  // Writes of every kind follow: subject, body, a user property, a link, an attachment, and a
  // library named property through MAPIOBJECT. None of them is saved yet.
  item->SetSubject("after");
  item->SetBody("Changed by Ann");
  item->UserProperties()->Add("PLH Tag", ol::olText, false)->SetValue("Processing");
  item->Links()->Add(bob);
  item->Attachments()->Add(com::Variant(com::ObjectPtr(bob)));
  const auto tag = utils->GetIDFromName(item->MAPIOBJECT(), kSet, "PLH Logged Entry IDs", true);
  utils->SetProp(item->MAPIOBJECT(), tag | mapi::PT_MV_STRING8, mapi::StringList{"E1"});
  // The third lambda gathers the other views: a fresh open, the object opened before the writes,
  // and the session's stored message.
  ExpectHeldUntilSaved([&] { item->Save(); }, [&] { return contents(item); },
                       [&] {
                         return std::vector<std::string>{contents(ns->GetItemFromID(id)),
                                                         contents(openedBefore),
                                                         Contents(*session->FindMessage(id))};
                       },
                       changes, saved);
  // The state after the commit, used as the reference for the discard below.
  const auto written = contents(item);

  // Closing without saving drops what was written since.
  item->SetSubject("dropped");
  // olDiscard closes without saving, so the object goes back to written and the store keeps it.
  item->Close(ol::olDiscard);
  EXPECT_EQ(contents(item), written);
  EXPECT_EQ(contents(ns->GetItemFromID(id)), written);
}

// Every operation the add-in asks of the store can be made to fail, by kind:
// opening an item, reading a property through either view, resolving a
// named property, adding a user property, adding and removing a link.
TEST_F(ObjectModelTest, EveryKindOfOperationCanFail) {
  auto utils = com::CreateObjectAs<mapi::TVLMAPIUtils>("TVLRedemption.TVLMAPIUtils");
  auto bob =
      ns->GetItemFromID(b.AddContact(Store(ol::olFolderContacts), "Bob Smith", "bob@example.com")->EntryID());
  auto mail = ns->GetItemFromID(
      b.AddMail(inbox, "offer", "Carol", "carol@client.example", {"ann@acme.example"}, com::Date())
          ->EntryID());
  // A user property and a link are set up first, so the reading and removing rows have something
  // to act on.
  mail->UserProperties()->Add("PLH Logged", ol::olYesNo, false)->SetValue(true);
  mail->Links()->Add(bob);
  auto safe = std::make_shared<mapi::TVLSafeItem>("TVLMailItem");
  safe->SetItem(mail);
  struct Row {
    mapi::Op kind;
    const char* name;
    std::function<void()> act;
  } rows[] = {
      {mapi::Op::OpenItem, "GetItemFromID", [&] { ns->GetItemFromID(mail->EntryID()); }},
      {mapi::Op::OpenItem, "a link's contact", [&] { mail->Links()->Item(1)->Item(); }},
      {mapi::Op::GetProp, "the library's read",
       [&] { utils->GetProp(mail->MAPIOBJECT(), mapi::PR_SUBJECT); }},
      {mapi::Op::GetProp, "the client's user property",
       [&] { mail->UserProperties()->Find("PLH Logged")->Value(); }},
      {mapi::Op::GetProp, "the library's user property", [&] { safe->UserProperties()->Item(1)->Value(); }},
      {mapi::Op::GetProp, "the sender's address", [&] { safe->Sender()->Fields(mapi::PR_SMTP_ADDRESS); }},
      {mapi::Op::NamedId, "GetIDFromName",
       [&] { utils->GetIDFromName(mail->MAPIOBJECT(), kSet, "X", true); }},
      {mapi::Op::AddUserProperty, "a user property",
       [&] { mail->UserProperties()->Add("PLH Tag", ol::olText, false); }},
      {mapi::Op::AddLink, "a link", [&] { mail->Links()->Add(bob); }},
      {mapi::Op::RemoveLink, "a link", [&] { mail->Links()->Remove(1); }},
  };
  // For each kind, the next operation fails once with errFail: the action fails, the link count is
  // unchanged, and nothing is counted. The same action then succeeds and counts exactly one.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Taken per row, because the retries of the AddLink and RemoveLink rows change the number of
    // links.
    const auto links = mail->Links()->Count();
    session->Faults().ResetCounts();
    session->Faults().FailNext(r.kind, mapi::errFail);
    EXPECT_EQ(com::ErrorNumberOf(r.act), mapi::errFail);
    EXPECT_EQ(mail->Links()->Count(), links);
    EXPECT_EQ(session->Faults().Count(r.kind), 0);
    EXPECT_EQ(com::ErrorNumberOf(r.act), 0);
    EXPECT_EQ(session->Faults().Count(r.kind), 1);
  }
}

TEST_F(ObjectModelTest, ItemSendIsRaisedInsideASaveThatSendsAndCanCancel) {
  bool cancel = false;
  std::vector<std::string> sends;
  auto sub = app->ItemSend.Subscribe([&](const std::shared_ptr<ol::Item>& item, bool* c) {
    sends.push_back(item->Subject());
    *c = cancel;
  });
  auto update = app->CreateItem(ol::olMailItem);
  update->SetSubject("update");
  // SetSendsOnSave makes Save send the mail, and ItemSend runs inside that Save.
  update->SetSendsOnSave(true);

  // With the cancel flag set, the send is dropped: Sent stays false and Sent Items stays empty.
  cancel = true;
  update->Save();
  EXPECT_EQ(sends, std::vector<std::string>{"update"});
  EXPECT_FALSE(std::dynamic_pointer_cast<ol::MailItem>(update)->Sent());
  EXPECT_EQ(Default(ol::olFolderSentMail)->Items()->Count(), 0);

  cancel = false;
  // Not cancelled this time, so the second Save sends, and one item is filed in Sent Items.
  update->Save();
  EXPECT_EQ(sends.size(), 2u);
  EXPECT_EQ(Default(ol::olFolderSentMail)->Items()->Count(), 1);
}

TEST_F(ObjectModelTest, ItemsAreToldApartByClass) {
  struct Row {
    const char* messageClass;
    const char* typeName;
  } rows[] = {
      {"IPM.Note", "MailItem"},
      {"IPM.Note.AppliedVoiceTechnology.Voicemail", "MailItem"},
      {"IPM.Appointment", "AppointmentItem"},
      {"IPM.Contact", "ContactItem"},
      {"IPM.DistList", "DistListItem"},
      {"IPM.Document.Word.Document.8", "DocumentItem"},
      {"IPM.Activity", "JournalItem"},
      {"IPM.Schedule.Meeting.Request", "MeetingItem"},
      {"IPM.StickyNote", "NoteItem"},
      {"IPM.Post", "PostItem"},
      {"IPM.Remote", "RemoteItem"},
      {"REPORT.IPM.Note.NDR", "ReportItem"},
      {"IPM.Task", "TaskItem"},
      {"IPM.TaskRequest", "TaskRequestItem"},
      {"IPM.TaskRequest.Accept", "TaskRequestAcceptItem"},
      {"IPM.TaskRequest.Decline", "TaskRequestDeclineItem"},
      {"IPM.TaskRequest.Update", "TaskRequestUpdateItem"},
      {"IPM.Sharing", "SharingItem"},
      {"IPM.Notebook", "MailItem"},
  };
  // Each class is added to the Inbox and reopened. The voicemail subclass of IPM.Note and
  // IPM.Notebook both give MailItem, and only NoteItem reports no events.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.messageClass);
    auto item = ns->GetItemFromID(b.AddItem(Store(ol::olFolderInbox), r.messageClass, "x")->EntryID());
    EXPECT_EQ(item->TypeName(), r.typeName);
    EXPECT_EQ(item->HasEvents(), std::string(r.typeName) != "NoteItem");
  }
  // A note opened from the Notes folder can be cast to the NoteItem type.
  auto note = ns->GetItemFromID(b.AddItem(Store(ol::olFolderNotes), "IPM.StickyNote", "n")->EntryID());
  EXPECT_TRUE(std::dynamic_pointer_cast<ol::NoteItem>(note));
  // The client's "none" date for a mail that was never received.
  auto draft = std::dynamic_pointer_cast<ol::MailItem>(app->CreateItem(ol::olMailItem));
  EXPECT_EQ(draft->ReceivedTime(), com::Date::FromParts(4501, 1, 1));
}

}  // namespace
