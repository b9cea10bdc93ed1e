#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "host/com/Error.h"
#include "host/com/ErrorNumberOf.h"
#include "host/com/Text.h"
#include "host/mapi/Folder.h"
#include "host/mapi/ItemFields.h"
#include "host/mapi/MailboxBuilder.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"
#include "host/mapi/Tags.h"
#include "testsupport/MailboxFixture.h"

namespace {

using namespace mapi;

using StoreTest = testsupport::MailboxFixture;

TEST_F(StoreTest, NotificationsAreRaisedInsideTheOperationWithTheNewState) {
  auto m = inbox->CreateMessage("IPM.Note");
  m->SetSubject("hello");
  struct Seen {
    std::string what;
    std::string subject;
    bool reopens;
    std::size_t count;
  };
  std::vector<Seen> seen;
  auto note = [&](std::string what) {
    return [&, what](const std::shared_ptr<Message>& x) {
      seen.push_back(
          {what, x->Subject(), session->FindMessage(x->EntryID()) != nullptr, inbox->Messages().size()});
    };
  };
  auto s1 = inbox->MessageAdded.Subscribe(note("added"));
  auto s2 = inbox->MessageChanged.Subscribe(note("changed"));
  auto s3 = inbox->MessageRemoved.Subscribe(note("removed"));

  m->Save();
  ASSERT_EQ(seen.size(), 1u);
  m->SetSubject("changed");
  m->Save();
  m->MoveTo(box->DefaultFolder(olFolderDrafts));

  ASSERT_EQ(seen.size(), 3u);
  // Added: committed, reachable by its identifier and in the folder.
  EXPECT_EQ(seen[0].what, "added");
  EXPECT_EQ(seen[0].subject, "hello");
  EXPECT_TRUE(seen[0].reopens);
  EXPECT_EQ(seen[0].count, 1u);
  EXPECT_EQ(seen[1].what, "changed");
  EXPECT_EQ(seen[1].subject, "changed");
  // Removed: already out of the folder and no longer opens.
  EXPECT_EQ(seen[2].what, "removed");
  EXPECT_FALSE(seen[2].reopens);
  EXPECT_EQ(seen[2].count, 0u);
}

TEST_F(StoreTest, OpeningFailsForDeletedMovedAndUnknownItems) {
  auto kept = b.AddItem(inbox, "IPM.Note", "kept");
  auto deleted = b.AddItem(inbox, "IPM.Note", "deleted");
  auto moved = b.AddItem(inbox, "IPM.Note", "moved");
  std::string deletedId = deleted->EntryID(), movedId = moved->EntryID();
  deleted->Delete();
  auto after = moved->MoveTo(box->DefaultFolder(olFolderSentMail));

  // Each opening gives a new object on the item.
  auto opened = session->OpenMessage(kept->EntryID());
  EXPECT_NE(opened, kept);
  EXPECT_TRUE(opened->SameItem(*kept));
  EXPECT_TRUE(session->OpenMessage(kept->EntryID(), box->StoreID())->SameItem(*kept));
  EXPECT_TRUE(session->OpenMessage(after->EntryID())->SameItem(*after));
  EXPECT_NE(after->EntryID(), movedId);
  struct Row {
    const char* name;
    std::string entryId, storeId;
  } rows[] = {
      {"deleted", deletedId, {}},
      {"moved (old identifier)", movedId, {}},
      {"unknown", "00112233", {}},
      {"empty", "", {}},
      {"kept, in another store", kept->EntryID(), "DEADBEEF"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(com::ErrorNumberOf([&] { session->OpenMessage(r.entryId, r.storeId); }), errNotFound);
  }
  EXPECT_EQ(com::ErrorNumberOf([&] {
              deleted->Subject();
              deleted->CheckAlive();
            }),
            errMovedOrDeleted);
}

TEST_F(StoreTest, CopyKeepsUserAndNamedPropertiesLinksAndAttachmentsAcrossStores) {
  auto contact = b.AddContact(contacts, "Bob Smith", "bob@example.com");
  auto item = b.AddItem(inbox, "IPM.Note", "report");
  item->SetNamed("{1431FEFD-624F-4E83-B1E7-2FB23BE33AF4}", "PLH Logged Entry IDs", PT_MV_STRING8,
                 StringList{"A1", "B2"});
  item->SetUserPropValue(static_cast<std::size_t>(item->AddUserProp("PLH Tag", olText, false)), "Processing");
  item->AddLink(LinkRef{"Bob Smith", contact->EntryID(), contact->StoreID()});
  item->AddAttachment(Attachment{"notes.txt", "notes.txt", olByValue, 0, "abc", nullptr});

  // The public store resolves the add-in's property name to another identifier.
  auto pub = b.AddStore("Public Folders");
  pub->NamedTag("{AAAAAAAA-0000-0000-0000-000000000000}", "taken first", true);
  auto shared = b.AddFolder(pub->RootFolder(), "Shared Journal", olJournalItem);

  for (const auto& target : {inbox, shared}) {
    SCOPED_TRACE(target->Name());
    auto copy = item->CopyTo(target);
    EXPECT_NE(copy->EntryID(), item->EntryID());
    EXPECT_EQ(copy->Parent(), target);
    EXPECT_EQ(copy->Named("{1431fefd-624f-4e83-b1e7-2fb23be33af4}", "PLH Logged Entry IDs", PT_MV_STRING8),
              PropValue(StringList{"A1", "B2"}));
    ASSERT_EQ(copy->FindUserProp("plh tag"), 0);
    EXPECT_EQ(copy->UserProps()[0].Value.AsString(), "Processing");
    ASSERT_EQ(copy->Links().size(), 1u);
    EXPECT_EQ(copy->Links()[0].EntryID, contact->EntryID());
    ASSERT_EQ(copy->Attachments().size(), 1u);
    EXPECT_EQ(copy->Attachments()[0].Data, "abc");
  }
  EXPECT_NE(pub->NamedTag("{1431FEFD-624F-4E83-B1E7-2FB23BE33AF4}", "PLH Logged Entry IDs", false),
            box->NamedTag("{1431FEFD-624F-4E83-B1E7-2FB23BE33AF4}", "PLH Logged Entry IDs", false));
}

TEST_F(StoreTest, FaultsHitTheNextTheNthOrWhatAPredicateChooses) {
  auto& faults = session->Faults();
  auto m = b.AddItem(inbox, "IPM.Note", "x");
  faults.ResetCounts();

  faults.FailNth(Op::Save, 3, errFail, "disk full");
  std::vector<std::int32_t> results;
  for (int i = 0; i < 4; ++i) results.push_back(com::ErrorNumberOf([&] { m->Save(); }));
  EXPECT_EQ(results, (std::vector<std::int32_t>{0, 0, errFail, 0}));
  EXPECT_EQ(faults.Count(Op::Save), 3);

  faults.FailWhen(
      Op::Delete, [](const Operation& op) { return op.message && op.message->Subject() == "locked"; },
      com::errPermissionDenied);
  auto locked = b.AddItem(inbox, "IPM.Note", "locked");
  auto free = b.AddItem(inbox, "IPM.Note", "free");
  EXPECT_EQ(com::ErrorNumberOf([&] { locked->Delete(); }), com::errPermissionDenied);
  EXPECT_EQ(com::ErrorNumberOf([&] { locked->Delete(); }), com::errPermissionDenied);
  EXPECT_EQ(com::ErrorNumberOf([&] { free->Delete(); }), 0);
  EXPECT_FALSE(locked->IsDeleted());

  // Number 0: the operation yields nothing instead of raising.
  faults.FailNext(Op::AddUserProperty, 0);
  EXPECT_EQ(m->AddUserProp("PLH Tag", olText, false), -1);
  EXPECT_EQ(m->AddUserProp("PLH Tag", olText, false), 0);

  faults.Clear();
  EXPECT_EQ(com::ErrorNumberOf([&] { locked->Delete(); }), 0);
}

// A predicate sees which item or folder each open is about, the one found
// (none for an identifier that finds nothing), so that a fault can aim at
// one folder however it is reached.
TEST_F(StoreTest, AnOpenSaysWhichItemOrFolderItFound) {
  auto m = b.AddItem(inbox, "IPM.Note", "x");
  auto& faults = session->Faults();
  std::vector<std::pair<const Message*, const Folder*>> seen;
  for (Op kind : {Op::OpenItem, Op::OpenFolder})
    faults.FailWhen(
        kind,
        [&](const Operation& op) {
          seen.emplace_back(op.message, op.folder);
          return false;
        },
        errFail);
  session->OpenMessage(m->EntryID());
  session->OpenFolder(inbox->EntryID());
  session->OpenDefaultFolder(olFolderContacts);
  EXPECT_EQ(com::ErrorNumberOf([&] { session->OpenMessage("00112233"); }), errNotFound);
  EXPECT_EQ(com::ErrorNumberOf([&] { session->OpenFolder("00112233"); }), errNotFound);
  using Seen = std::vector<std::pair<const Message*, const Folder*>>;
  EXPECT_EQ(seen, (Seen{{session->FindMessage(m->EntryID()).get(), nullptr},
                        {nullptr, inbox.get()},
                        {nullptr, contacts.get()},
                        {nullptr, nullptr},
                        {nullptr, nullptr}}));
}

// A predicate rule is told of each operation it fails, and only of those:
// one that an earlier rule failed is not its, and it fails a later one.
// The client's own fetch of a default folder is neither counted nor failed.
TEST_F(StoreTest, APredicateRuleIsToldOfEachOperationItFails) {
  auto& faults = session->Faults();
  std::vector<std::string> told;
  const auto rule = [&](const char* name, std::int32_t number, int times) {
    faults.FailWhen(
        Op::OpenFolder, [](const Operation& op) { return op.folder != nullptr; }, number, {}, times,
        [&told, name](const Operation& op) { told.push_back(std::string(name) + " " + op.text); });
  };
  rule("first", errNetworkError, 1);
  rule("second", errNotFound, 2);
  faults.ResetCounts();
  EXPECT_EQ(session->ClientDefaultFolder(olFolderInbox), inbox);
  EXPECT_EQ(faults.Operations(), 0);
  std::vector<std::int32_t> results;
  for (int i = 0; i < 4; ++i)
    results.push_back(com::ErrorNumberOf([&] { session->OpenDefaultFolder(olFolderInbox); }));
  EXPECT_EQ(results, (std::vector<std::int32_t>{errNetworkError, errNotFound, errNotFound, 0}));
  EXPECT_EQ(told, (std::vector<std::string>{"first 6", "second 6", "second 6"}));
}

// A store that stops refuses every change from then on, whichever way it
// comes (a save, a copy, a move, a delete), so that what it holds is what a
// program that died there had left; it still reads. A write stays in its
// object, so what was written reaches the store only with its save.
TEST_F(StoreTest, AStoppedStoreRefusesEveryChangeAndStillReads) {
  auto& faults = session->Faults();
  auto m = session->OpenMessage(b.AddItem(inbox, "IPM.Note", "before")->EntryID());
  auto contact = b.AddContact(contacts, "Carol", "carol@client.example");
  faults.ResetCounts();
  faults.StopAt(2);
  m->SetSubject("first change");
  m->Save();
  m->SetSubject("lost");
  m->SetNamed(PSETID_ClientFields, "Note", PT_STRING8, "lost");
  m->AddLink(LinkRef{"Carol", contact->EntryID(), contact->StoreID()});
  EXPECT_EQ(m->AddUserProp("PLH Tag", olText, false), 0);
  const std::vector<std::function<void()>> changes = {
      [&] { m->Save(); },
      [&] { m->CopyTo(contacts); },
      [&] { m->MoveTo(contacts); },
      [&] { m->Delete(); },
  };
  for (std::size_t i = 0; i < changes.size(); ++i)
    EXPECT_EQ(com::ErrorNumberOf(changes[i]), errNoAccess) << "change " << i;
  auto stored = session->FindMessage(m->EntryID());
  EXPECT_EQ(stored->Subject(), "first change");
  EXPECT_TRUE(stored->Links().empty());
  EXPECT_TRUE(stored->UserProps().empty());
  EXPECT_EQ(session->OpenMessage(m->EntryID())->Subject(), "first change");
  EXPECT_EQ(inbox->Messages().size(), 1u);
  EXPECT_TRUE(contacts->Messages().size() == 1u);
  EXPECT_EQ(faults.Changes(), 1 + static_cast<std::int32_t>(changes.size()));

  auto fresh = inbox->CreateMessage("IPM.Note");
  EXPECT_EQ(com::ErrorNumberOf([&] { fresh->SetSubject("unsaved"); }), 0);
  EXPECT_EQ(com::ErrorNumberOf([&] { fresh->Save(); }), errNoAccess);

  faults.Resume();
  EXPECT_EQ(com::ErrorNumberOf([&] { m->Save(); }), 0);
  EXPECT_EQ(session->OpenMessage(m->EntryID())->Subject(), "lost");
}

// Stopped at its Nth operation of any kind, the store refuses that one and
// every later one, reads and opens included, until it resumes.
TEST_F(StoreTest, AStoreStoppedAtAnOperationRefusesEveryLaterOne) {
  auto& faults = session->Faults();
  auto m = b.AddItem(inbox, "IPM.Note", "before");
  const std::vector<std::function<void()>> operations = {
      [&] { session->OpenMessage(m->EntryID()); },
      [&] { m->GetPropChecked(PR_SUBJECT); },
      [&] { m->AddUserProp("PLH Tag", olText, false); },
      [&] { session->OpenFolder(inbox->EntryID()); },
      [&] { m->Save(); },
  };
  for (std::size_t n = 1; n <= operations.size(); ++n) {
    SCOPED_TRACE("stopped at operation " + std::to_string(n));
    faults.ResetCounts();
    faults.StopAtOperation(static_cast<int>(n));
    for (std::size_t i = 0; i < operations.size(); ++i)
      EXPECT_EQ(com::ErrorNumberOf(operations[i]), i + 1 < n ? 0 : errNoAccess) << "operation " << i;
    EXPECT_EQ(faults.Operations(), static_cast<std::int32_t>(operations.size()));
    faults.Resume();
    m->Discard();
  }
  EXPECT_EQ(com::ErrorNumberOf(operations[0]), 0);
}

TEST_F(StoreTest, AnUnreachableFolderRefusesEveryAccess) {
  auto m = b.AddItem(inbox, "IPM.Note", "x");
  inbox->SetReachable(false);
  EXPECT_EQ(com::ErrorNumberOf([&] { session->OpenFolder(inbox->EntryID()); }), errNetworkError);
  EXPECT_EQ(com::ErrorNumberOf([&] { session->OpenDefaultFolder(olFolderInbox); }), errNetworkError);
  EXPECT_EQ(com::ErrorNumberOf([&] { m->Save(); }), errNetworkError);
  EXPECT_EQ(com::ErrorNumberOf([&] { inbox->CreateMessage("IPM.Note"); }), errNetworkError);
  inbox->SetReachable(true);
  EXPECT_EQ(session->OpenFolder(inbox->EntryID()), inbox);
}

TEST_F(StoreTest, PropertiesKeepTheirTagsType) {
  auto m = b.AddItem(inbox, "IPM.Note", "x");
  std::int32_t list = box->NamedTag(PSETID_ClientFields, "list", true) | PT_MV_STRING8;
  // A single text is no list; a list is not text.
  EXPECT_EQ(com::ErrorNumberOf([&] { m->SetProp(list, "one"); }), com::errTypeMismatch);
  m->SetProp(list, StringList{"one"});
  EXPECT_EQ(com::ErrorNumberOf([&] { m->Prop(list).AsString(); }), com::errTypeMismatch);
  // Reading with another type finds nothing; text types are one.
  EXPECT_TRUE(m->Prop(MakeTag(PropIdOf(PR_SUBJECT), PT_LONG)).IsEmpty());
  EXPECT_EQ(m->Prop(MakeTag(PropIdOf(PR_SUBJECT), PT_UNICODE)).AsString(), "x");
  EXPECT_EQ(m->Prop(PR_ENTRYID).AsBinary().bytes, FromHex(m->EntryID()));
  // Writing nothing removes the property.
  m->SetProp(PR_SUBJECT, PropValue());
  EXPECT_FALSE(m->HasProp(PR_SUBJECT));
}

// A named property is its set, without regard to case, and its name: a
// number and a text that reads alike are two names, and a text's case counts.
TEST_F(StoreTest, NamedPropertiesAreKnownByTheirSetAndName) {
  const std::string set = "{1431FEFD-624F-4E83-B1E7-2FB23BE33AF4}";
  const std::int32_t text = box->NamedTag(set, "PLH Logged", true);
  const std::int32_t number = box->NamedTag(set, 0x8005, true);
  ASSERT_NE(text, 0);
  ASSERT_NE(number, 0);
  struct Row {
    std::string set;
    PropName name;
    std::int32_t tag;
  };
  const Row rows[] = {
      {set, "PLH Logged", text}, {com::LCase(set), "PLH Logged", text},
      {set, 0x8005, number},     {com::LCase(set), 0x8005, number},
      {set, "32773", 0},         {set, "plh logged", 0},
      {set, 0x8006, 0},          {PSETID_ClientFields, "PLH Logged", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.set + " " + row.name.Key());
    EXPECT_EQ(box->NamedTag(row.set, row.name, false), row.tag);
  }
  const auto named = box->NamedProps().size();
  EXPECT_EQ(box->NamedTag(com::LCase(set), "PLH Logged", true), text);
  EXPECT_EQ(box->NamedProps().size(), named) << "the set in another case is the same set";
  EXPECT_NE(box->NamedTag(set, "plh logged", true), text);
}

// Items, folders and stores are found by their identifiers in any case,
// which the views show in upper case.
TEST_F(StoreTest, IdentifiersAreFoundWithoutRegardToCase) {
  auto m = b.AddItem(inbox, "IPM.Note", "x");
  const std::string id = m->EntryID(), store = box->StoreID(), folder = inbox->EntryID();
  EXPECT_EQ(id, com::UCase(id));
  EXPECT_EQ(session->FindMessage(com::LCase(id), com::LCase(store)), m->StoreObject());
  EXPECT_EQ(session->FindFolder(com::LCase(folder), com::LCase(store)), inbox);
  EXPECT_EQ(session->FindStore(com::LCase(store)), box);
  EXPECT_TRUE(session->IdInUse(com::LCase(id)));
  EXPECT_EQ(session->FindMessage(id, session->AddStore("Other")->StoreID()), nullptr);

  // An identifier given in lower case reads in upper case, and is taken.
  auto n = inbox->CreateMessage("IPM.Note");
  const std::string given = "0000000000112233445566778899aabbccddeeff00000042";
  n->AssignEntryID(given);
  n->Save();
  EXPECT_EQ(n->EntryID(), com::UCase(given));
  EXPECT_EQ(session->FindMessage(given), n->StoreObject());
  EXPECT_EQ(com::ErrorNumberOf([&] { inbox->CreateMessage("IPM.Note")->AssignEntryID(com::UCase(given)); }),
            com::errDuplicateKey);

  // A moved item takes a new identifier; the old one finds nothing.
  auto moved = m->MoveTo(box->RootFolder());
  EXPECT_NE(moved->EntryID(), id);
  EXPECT_EQ(session->FindMessage(com::LCase(id)), nullptr);
  EXPECT_EQ(session->FindMessage(com::LCase(moved->EntryID())), moved->StoreObject());
}

TEST_F(StoreTest, ANewItemHasNoIdentifierUntilItsFirstSave) {
  auto m = inbox->CreateMessage("IPM.Note");
  EXPECT_EQ(m->EntryID(), "");
  EXPECT_TRUE(inbox->Messages().empty());
  m->Discard();
  EXPECT_EQ(com::ErrorNumberOf([&] { m->Save(); }), errMovedOrDeleted);
  EXPECT_TRUE(inbox->Messages().empty());
}

}  // namespace
