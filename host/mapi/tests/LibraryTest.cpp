/*
 * Exercises the library's classes against a built mailbox: creation by program identifier, the
 * utility object's named-property reads and writes and deletes, writes held until a save, chunked
 * table reads, sender forms, sending, the current user's address, session copies and a store's
 * Deleted Items identifier. Several tests set fault rules on the session to check the errors that
 * surface.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/com/Error.h"
#include "host/com/ErrorNumberOf.h"
#include "host/com/Object.h"
#include "host/com/Text.h"
#include "host/mapi/Folder.h"
#include "host/mapi/ItemFields.h"
#include "host/mapi/MailboxBuilder.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"
#include "host/mapi/TVLAddressEntry.h"
#include "host/mapi/TVLClassTable.h"
#include "host/mapi/TVLContactItem.h"
#include "host/mapi/TVLCurrentUser.h"
#include "host/mapi/TVLMAPITable.h"
#include "host/mapi/TVLMAPIUtils.h"
#include "host/mapi/TVLRDOFolder.h"
#include "host/mapi/TVLRDOItem.h"
#include "host/mapi/TVLRDOItems.h"
#include "host/mapi/TVLRDOSession.h"
#include "host/mapi/TVLRDOStore.h"
#include "host/mapi/TVLSafeItem.h"
#include "host/mapi/TVLSafeRecipient.h"
#include "host/mapi/TVLSafeRecipients.h"
#include "host/mapi/TVLUserProperties.h"
#include "host/mapi/TVLUserProperty.h"
#include "host/mapi/Tags.h"
#include "testsupport/MailboxFixture.h"

namespace {

using namespace mapi;

using LibraryTest = testsupport::MailboxFixture;

TEST_F(LibraryTest, EveryClassIsCreatedByItsProgID) {
  const char* names[] = {"TVLAddressLists",    "TVLMAPIFolder",  "TVLMAPITable",   "TVLMAPIUtils",
                         "TVLAppointmentItem", "TVLContactItem", "TVLCurrentUser", "TVLDistList",
                         "TVLJournalItem",     "TVLMailItem",    "TVLMeetingItem", "TVLPostItem",
                         "TVLTaskItem",        "TVLReportItem",  "TVLInspector",   "TVLRDOSession",
                         "TVLRDOFolder"};
  // Each program identifier must give an object whose TypeName is the very class name after the
  // prefix.
  for (const char* n : names) {
    SCOPED_TRACE(n);
    auto o = com::CreateObject(std::string("TVLRedemption.") + n);
    EXPECT_EQ(o->TypeName(), n);
  }
  EXPECT_TRUE(std::dynamic_pointer_cast<TVLMAPIUtils>(com::CreateObject("TVLRedemption.TVLMAPIUtils")));
  EXPECT_EQ(com::ErrorNumberOf([] { com::CreateObject("TVLRedemption."); }), com::errCantCreateObject);

  // A library that is not registered cannot be created; registering puts it back.
  com::UnregisterClass("TVLRedemption.TVLMAPIUtils");
  EXPECT_EQ(com::ErrorNumberOf([] { com::CreateObject("TVLRedemption.TVLMAPIUtils"); }),
            com::errCantCreateObject);
  RegisterLibraryClasses();
  EXPECT_NO_THROW(com::CreateObject("TVLRedemption.TVLMAPIUtils"));
}

TEST_F(LibraryTest, UtilitiesReadWriteAndDeleteInTheOneStore) {
  auto utils = com::CreateObjectAs<TVLMAPIUtils>("TVLRedemption.TVLMAPIUtils");
  auto m = b.AddItem(inbox, "IPM.Note", "x");
  const std::string set = "{1431FEFD-624F-4E83-B1E7-2FB23BE33AF4}";

  // Without create, an unknown name has no identifier and reads as nothing.
  EXPECT_EQ(utils->GetIDFromName(m, set, "PLH Last Audited", false), 0);
  // The identifier of an unknown name is 0 without create, so the tag is just PT_SYSTIME and reads
  // as empty.
  EXPECT_TRUE(
      utils->GetProp(m, utils->GetIDFromName(m, set, "PLH Last Audited", false) | PT_SYSTIME).IsEmpty());
  // With create the name gets an identifier, and a later lookup without create finds the same one.
  auto tag = utils->GetIDFromName(m, set, "PLH Last Audited", true) | PT_SYSTIME;
  EXPECT_EQ(tag, utils->GetIDFromName(m, set, "PLH Last Audited", false) | PT_SYSTIME);

  int changes = 0;
  // Counts the inbox's change notifications, telling a plain write from a saved one.
  auto sub = inbox->MessageChanged.Subscribe([&](const std::shared_ptr<Message>&) { ++changes; });
  com::Date when = com::Date::FromParts(2024, 3, 1, 9, 30);
  // Without the save flag no notification is raised; with it exactly one, and the value is then in
  // the item's named property.
  utils->SetProp(m, tag, when);
  EXPECT_EQ(changes, 0);
  utils->SetProp(m, tag, when, true);  // with save
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(m->Named(set, "PLH Last Audited", PT_SYSTIME).AsDate(), when);

  // Folders: the search key, and its hexadecimal text.
  auto key = utils->GetProp(inbox, PR_SEARCH_KEY);
  // A folder's search key is binary; its hexadecimal text is ToHex of its bytes and differs
  // between the inbox and contacts.
  EXPECT_EQ(utils->HexFromBinary(key), ToHex(key.AsBinary().bytes));
  EXPECT_NE(utils->HexFromBinary(key), utils->HexFromBinary(utils->GetProp(contacts, PR_SEARCH_KEY)));
  // A text value is not binary, so HexFromBinary raises type mismatch.
  EXPECT_EQ(com::ErrorNumberOf([&] { utils->HexFromBinary(PropValue("text")); }), com::errTypeMismatch);

  // Identifiers compare without regard to case.
  EXPECT_TRUE(utils->CompareIDs(m->EntryID(), com::LCase(m->EntryID())));
  EXPECT_FALSE(utils->CompareIDs(m->EntryID(), inbox->EntryID()));

  // Open by entry identifier alone, then delete permanently (not to Deleted Items).
  auto opened = utils->OpenMessage(m->EntryID());
  utils->DeleteMessage(opened);
  EXPECT_TRUE(m->IsDeleted());
  // The deletion is permanent: Deleted Items stays empty and the identifier no longer opens.
  EXPECT_TRUE(box->DefaultFolder(olFolderDeletedItems)->Messages().empty());
  EXPECT_EQ(com::ErrorNumberOf([&] { utils->OpenMessage(m->EntryID()); }), errNotFound);

  utils->Cleanup();
  // After Cleanup the utility object has nothing to open with, so it raises object-not-set.
  EXPECT_EQ(com::ErrorNumberOf([&] { utils->OpenMessage(m->EntryID()); }), com::errObjectNotSet);
}

// The library's objects hold what is written to them until the save, as the
// client's do: a failed save leaves the store as it was and the object with
// its changes, which its next save commits; another object on the item sees
// only what was saved.
TEST_F(LibraryTest, WritesStayInTheItemUntilASaveCommitsThem) {
  auto rdo = com::CreateObjectAs<TVLRDOSession>("TVLRedemption.TVLRDOSession");
  rdo->SetMAPIOBJECT(session);
  auto utils = com::CreateObjectAs<TVLMAPIUtils>("TVLRedemption.TVLMAPIUtils");
  const auto id =
      b.AddMail(inbox, "before", "Carol", "carol@client.example", {"ann@acme.example"}, com::Date())
          ->EntryID();
  auto item = rdo->GetMessageFromID(id);
  auto openedBefore = rdo->GetMessageFromID(id);
  auto contents = [](const std::shared_ptr<TVLRDOItem>& i) { return Contents(*i->HeldMessage()); };
  // The item's contents before every write, which the store must keep until the save.
  const auto saved = contents(item);
  int changes = 0;
  auto sub = inbox->MessageChanged.Subscribe([&](const std::shared_ptr<Message>&) { ++changes; });

  auto safe = std::make_shared<TVLSafeItem>("TVLMailItem");
  // The safe item wraps the same item object, so writes through either land in one held message.
  safe->SetItem(item);
  item->SetSubject("after");
  safe->SetBody("Changed by Ann");
  safe->Recipients()->Add("bob@example.com");
  // A user property not added to the folder's fields, and a named boolean set below, so that every
  // kind of write is held.
  item->UserProperties()->Add("PLH Tag", olText, false)->SetValue("Processing");
  const auto tag = utils->GetIDFromName(item, "{1431FEFD-624F-4E83-B1E7-2FB23BE33AF4}", "PLH Logged", true);
  utils->SetProp(item, tag | PT_BOOLEAN, false);
  // ExpectHeldUntilSaved is given the save, a reader of the item's own contents, readers of a
  // fresh open, the earlier object and the stored message, the change count and the saved
  // contents.
  ExpectHeldUntilSaved([&] { safe->Save(); }, [&] { return contents(item); },
                       [&] {
                         return std::vector<std::string>{contents(rdo->GetMessageFromID(id)),
                                                         contents(openedBefore),
                                                         Contents(*session->FindMessage(id))};
                       },
                       changes, saved);
}

TEST_F(LibraryTest, TableReadsEveryRowOnceInChunks) {
  // Odd-numbered contacts get an address and even ones none, giving rows with and without the
  // e-mail column.
  for (int i = 0; i < 250; ++i)
    b.AddContact(contacts, "C" + std::to_string(i), i % 2 ? "c" + std::to_string(i) + "@x.org" : "");
  auto first = std::make_shared<TVLContactItem>();
  first->SetItem(contacts->Messages()[1]);
  // The tag of the e-mail 1 named property is asked through one contact and given the text type.
  std::int32_t email1 = first->GetIDsFromNames(PSETID_Address, kLidEmail1) | PT_STRING8;
  auto table = com::CreateObjectAs<TVLMAPITable>("TVLRedemption.TVLMAPITable");
  table->SetItems(contacts);
  table->SetColumns({email1, PR_ENTRYID});
  EXPECT_EQ(table->RowCount(), 250);

  std::vector<std::size_t> chunks;
  while (auto rows = table->GetRows(100)) chunks.push_back(rows->size());
  EXPECT_EQ(chunks, (std::vector<std::size_t>{100, 100, 50}));

  table->GoToFirst();
  auto rows = table->GetRows(2);
  ASSERT_TRUE(rows);
  EXPECT_TRUE((*rows)[0][0].IsError());  // no address
  EXPECT_EQ((*rows)[1][0].AsString(), "c1@x.org");
  // The entry identifier column is binary; its hexadecimal text is the item's entry identifier.
  EXPECT_EQ(ToHex((*rows)[1][1].AsBinary().bytes), contacts->Messages()[1]->EntryID());

  // A failed row read gives no rows rather than raising, as does an unreachable folder, while
  // RowCount raises the network error.
  session->Faults().FailNext(Op::GetRows, errFail);
  EXPECT_FALSE(table->GetRows(10));
  contacts->SetReachable(false);
  EXPECT_FALSE(table->GetRows(10));
  EXPECT_EQ(com::ErrorNumberOf([&] { table->RowCount(); }), errNetworkError);
}

TEST_F(LibraryTest, SafeItemsGiveTheSenderInItsForm) {
  auto smtp =
      b.AddMail(inbox, "a", "Bob", "bob@example.com", {"ann@example.com"}, com::Date::FromParts(2024, 1, 2));
  // An Exchange sender whose SMTP address is given apart from its Exchange one.
  auto ex = b.AddMail(inbox, "b", "Carol", "/O=TARVELLO/OU=FIRST/CN=RECIPIENTS/CN=CAROL", {},
                      com::Date::FromParts(2024, 1, 2));
  ex->SetSender("Carol", "/O=TARVELLO/OU=FIRST/CN=RECIPIENTS/CN=CAROL", "EX", "carol@tarvello.com");
  auto safe = std::make_shared<TVLSafeItem>("TVLMailItem");

  safe->SetItem(smtp);
  auto s = safe->Sender();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Type(), "SMTP");
  EXPECT_EQ(s->Address(), "bob@example.com");
  ASSERT_EQ(safe->Recipients()->Count(), 1);
  EXPECT_EQ(safe->Recipients()->Item(1)->Address(), "ann@example.com");

  safe->SetItem(ex);
  s = safe->Sender();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Type(), "EX");
  // For an Exchange sender the SMTP address is read as a field of its address entry, and the
  // item's sender address type is EX.
  EXPECT_EQ(s->Fields(PR_SMTP_ADDRESS).AsString(), "carol@tarvello.com");
  EXPECT_EQ(safe->Fields(PR_SENDER_ADDRTYPE).AsString(), "EX");

  // An unresolvable sender: no address entry, but its address is still a property.
  ex->SetSenderResolvable(false);
  // Once unresolvable the sender gives no address entry, yet its address still reads as an item
  // field.
  EXPECT_FALSE(safe->Sender());
  EXPECT_EQ(safe->Fields(PR_SENDER_EMAIL_ADDRESS).AsString(), "/O=TARVELLO/OU=FIRST/CN=RECIPIENTS/CN=CAROL");

  // The supported interface follows the class name: mail and report items have their own safe
  // interfaces, and a post item lacks the mail one.
  EXPECT_TRUE(safe->SupportsInterface(TVLSafeItem::IID_SafeMailItem));
  EXPECT_TRUE(TVLSafeItem("TVLReportItem").SupportsInterface(TVLSafeItem::IID_SafeReportItem));
  EXPECT_FALSE(TVLSafeItem("TVLPostItem").SupportsInterface(TVLSafeItem::IID_SafeMailItem));
}

TEST_F(LibraryTest, ASafeMailItemSendsAndIsFiledInSentItems) {
  auto draft = box->DefaultFolder(olFolderDrafts)->CreateMessage("IPM.Note");
  auto safe = com::CreateObjectAs<TVLSafeItem>("TVLRedemption.TVLMailItem");
  safe->SetItem(draft);
  safe->Recipients()->Add("support@tarvello.com")->SetType(olTo);
  safe->SetFields(PR_BODY, "log");
  safe->SetSubject("PLH3 Error Log");
  // Sending files the item in Sent Items with its subject, body and recipient and the unsent flag
  // cleared, and leaves Drafts empty.
  safe->Send();

  auto sent = box->DefaultFolder(olFolderSentMail)->Messages();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]->Subject(), "PLH3 Error Log");
  EXPECT_EQ(sent[0]->Body(), "log");
  EXPECT_EQ(sent[0]->Prop(PR_MESSAGE_FLAGS).AsLong() & MSGFLAG_UNSENT, 0);
  EXPECT_EQ(sent[0]->Recipients().at(0).Address, "support@tarvello.com");
  EXPECT_TRUE(box->DefaultFolder(olFolderDrafts)->Messages().empty());
}

TEST_F(LibraryTest, TheCurrentUserHasTheAddressOfItsKind) {
  // With the third part empty the address is the SMTP one; once it is set, Address returns it
  // instead.
  session->SetCurrentUser({"Ann", "ann@tarvello.com", ""});
  auto user = com::CreateObjectAs<TVLCurrentUser>("TVLRedemption.TVLCurrentUser");
  EXPECT_EQ(user->Name(), "Ann");
  EXPECT_EQ(user->Address(), "ann@tarvello.com");
  session->SetCurrentUser({"Ann", "ann@tarvello.com", "/O=TARVELLO/OU=FIRST/CN=RECIPIENTS/CN=ANN"});
  EXPECT_EQ(user->Address(), "/O=TARVELLO/OU=FIRST/CN=RECIPIENTS/CN=ANN");
}

TEST_F(LibraryTest, SessionCopyLeavesOutClassTimesAndFlags) {
  auto rdo = com::CreateObjectAs<TVLRDOSession>("TVLRedemption.TVLRDOSession");
  EXPECT_EQ(com::ErrorNumberOf([&] { rdo->GetFolderFromID(inbox->EntryID()); }), com::errObjectNotSet);
  rdo->SetMAPIOBJECT(session);

  auto mail =
      b.AddMail(inbox, "quarterly", "Bob", "bob@example.com", {}, com::Date::FromParts(2024, 2, 3, 4, 5));
  mail->SetMessageClass("IPM.Note.Custom");
  mail->SetUserPropValue(static_cast<std::size_t>(mail->AddUserProp("PLH Tag", olText, false)), "Processing");
  // A mail item added to the Journal, opened by folder and store identifiers.
  auto journal = rdo->GetFolderFromID(box->DefaultFolder(olFolderJournal)->EntryID(), box->StoreID());
  auto copy = journal->Items()->Add(olMailItem);
  rdo->GetItemFor(mail)->CopyTo(copy);
  copy->Save();

  auto m = copy->HeldMessage();
  EXPECT_EQ(m->Subject(), "quarterly");
  // The copy keeps the subject and user property but has the class IPM.Note and neither time, and
  // is not sent.
  EXPECT_EQ(m->MessageClass(), "IPM.Note");
  EXPECT_FALSE(m->HasProp(PR_CLIENT_SUBMIT_TIME));
  EXPECT_FALSE(m->HasProp(PR_MESSAGE_DELIVERY_TIME));
  EXPECT_FALSE(copy->Sent());
  EXPECT_EQ(copy->UserProperties()->Find("PLH Tag")->Value().AsString(), "Processing");
  EXPECT_EQ(copy->Parent()->StoreID(), box->StoreID());

  // The known quirk: a copy that loses the user properties.
  session->Behaviour().CopyDropsUserProperties = true;
  auto second = journal->Items()->Add(olMailItem);
  rdo->GetItemFor(mail)->CopyTo(second);
  EXPECT_FALSE(second->UserProperties()->Find("PLH Tag"));
}

// A folder's store names its Deleted Items by entry identifier; a store
// without one (public folders) names none. The read can fail as any other.
TEST_F(LibraryTest, AStoreNamesItsDeletedItems) {
  auto rdo = com::CreateObjectAs<TVLRDOSession>("TVLRedemption.TVLRDOSession");
  rdo->SetMAPIOBJECT(session);
  auto utils = com::CreateObjectAs<TVLMAPIUtils>("TVLRedemption.TVLMAPIUtils");
  auto pub = b.AddStore("Public Folders");
  auto shared = b.AddFolder(pub->RootFolder(), "Shared", olMailItem);

  const auto wastebasket = rdo->GetFolderFor(inbox)->Store()->Fields(PR_IPM_WASTEBASKET_ENTRYID);
  // The wastebasket identifier is binary; its hexadecimal text is the Deleted Items folder's entry
  // identifier.
  EXPECT_EQ(utils->HexFromBinary(wastebasket), box->DefaultFolder(olFolderDeletedItems)->EntryID());
  EXPECT_TRUE(rdo->GetFolderFor(shared)->Store()->Fields(PR_IPM_WASTEBASKET_ENTRYID).IsEmpty());
  EXPECT_TRUE(rdo->GetFolderFor(inbox)->Store()->Fields(PR_DISPLAY_NAME).IsEmpty());

  session->Faults().FailNext(Op::GetProp, errFail);
  auto store = rdo->GetFolderFor(inbox)->Store();
  // Getting the store does not use up the fault set before it; the next property read, this Fields
  // call, raises errFail.
  EXPECT_EQ(com::ErrorNumberOf([&] { store->Fields(PR_IPM_WASTEBASKET_ENTRYID); }), errFail);
}

}  // namespace
