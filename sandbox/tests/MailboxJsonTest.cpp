/*
 * Tests the mailbox JSON reader and writer through their text and file entry points. A session is
 * written, read back and written again, and both the text and the session, as DescribeSession
 * renders it, must come out the same. Other tests check that loading adds nothing the file does
 * not hold, that malformed text is refused with a path to the faulty value and a reason, that the
 * writer refuses what the reader could not load, and that file errors start with the file's path.
 * ErrorOf turns a thrown MailboxFileError into its message, and RichMailbox builds a session with
 * every kind of content a file keeps.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "host/mapi/FaultInjector.h"
#include "host/mapi/Folder.h"
#include "host/mapi/ItemFields.h"
#include "host/mapi/MailboxBuilder.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"
#include "host/mapi/Tags.h"
#include "sandbox/MailboxJson.h"
#include "tests/StoreWalk.h"
#include "testsupport/ScratchFolder.h"

namespace {

using namespace mapi;
namespace MailboxJson = sandbox::MailboxJson;

// The example file is found through the PLH_EXAMPLES_DIR macro given at build time, so the test
// reads the same file the demo loads.
const std::string kExample = std::string(PLH_EXAMPLES_DIR) + "/office.json";
// A property-set GUID in text form, used for named properties both in RichMailbox and in the
// writer's refusal of an unnamed named property.
const char* kLogSet = "{1431FEFD-624F-4E83-B1E7-2FB23BE33AF4}";

// Runs f and returns the message of the MailboxFileError it throws, or "(no error)" if it throws
// none; that text never contains an expected message, so a missing refusal fails and is printed.
// Any other exception type is not caught and fails the test on its own.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const sandbox::MailboxFileError& e) {
    return e.what();
  }
  return "(no error)";
}

// Joins times copies of text; a count of zero or less gives an empty string.
std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// The text written from the loaded example is the fixed point: reading it and writing again must
// reproduce it byte for byte.
TEST(MailboxJsonTest, TheExampleRoundTripsToTheSameStoreAndTheSameText) {
  auto first = MailboxJson::LoadFile(kExample);
  std::string written = MailboxJson::Write(*first);
  auto second = MailboxJson::Read(written);

  EXPECT_EQ(MailboxJson::Write(*second), written);
  EXPECT_EQ(DescribeSession(*second), DescribeSession(*first));

  // The office the demo shows: a mailbox with a dozen messages between Inbox and
  // Sent Items, internal and external senders, and the public folders with a
  // shared contact folder, a journal folder and an e-mail folder.
  ASSERT_EQ(first->Stores().size(), 2u);
  // Store 0 is the mailbox and store 1 the public folders, as the checks below rely on.
  auto box = first->Stores()[0];
  auto inbox = box->DefaultFolder(olFolderInbox);
  auto sent = box->DefaultFolder(olFolderSentMail);
  ASSERT_TRUE(inbox && sent);
  EXPECT_EQ(inbox->Messages().size() + sent->Messages().size(), 12u);
  // An EX address type marks an internal sender and SMTP an external one, and the example must
  // hold at least one of each in the Inbox.
  bool internal = false, external = false;
  for (const auto& m : inbox->Messages()) {
    std::string type = m->Prop(PR_SENDER_ADDRTYPE).AsString();
    internal = internal || type == "EX";
    external = external || type == "SMTP";
    EXPECT_FALSE(m->SenderSmtpAddress().empty()) << m->Subject();
    EXPECT_FALSE(m->Recipients().empty()) << m->Subject();
  }
  EXPECT_TRUE(internal && external);
  auto pub = first->Stores()[1];
  EXPECT_EQ(pub->RootFolder()->Name(), "Public Folders");
  int contactFolders = 0, journals = 0, mailFolders = 0;
  // Held in a std::function so that the lambda can call itself for each subfolder.
  std::function<void(const Folder&)> walk = [&](const Folder& f) {
    if (f.DefaultItemType() == olContactItem) {
      ++contactFolders;
      EXPECT_GE(f.Messages().size(), 1u);
      for (const auto& c : f.Messages())
        EXPECT_FALSE(ItemFields::Get(*c, "Email1Address").AsString().empty());
    }
    if (f.DefaultItemType() == olJournalItem) ++journals;
    // A mail folder counts only if it has a parent, so the public store's root folder is left out.
    if (f.DefaultItemType() == olMailItem && f.Parent()) ++mailFolders;
    for (const auto& sub : f.Folders()) walk(*sub);
  };
  walk(*pub->RootFolder());
  // The clients', partners' and contractors' foldersets, and the suppliers'
  // that the demo adds.
  EXPECT_EQ(contactFolders, 4);
  EXPECT_EQ(journals, 4);
  EXPECT_GE(mailFolders, 2);
}

// The file gives an item only a class and a subject; "default": 6 is what
// DefaultFolder(olFolderInbox) then finds.
TEST(MailboxJsonTest, LoadingCommitsItemsAsTheFileHoldsThem) {
  auto session = MailboxJson::Read(R"({"format": 1, "stores": [{"name": "Mailbox - Ann", "root": {"folders": [
      {"name": "Inbox", "default": 6, "items": [{"class": "IPM.Note", "fields": {"Subject": "no flags"}}]}]}}]})");
  auto inbox = session->Stores()[0]->DefaultFolder(olFolderInbox);
  ASSERT_EQ(inbox->Messages().size(), 1u);
  const auto& m = *inbox->Messages()[0];
  // A loaded item is saved and has an entry identifier, although the file gives neither.
  EXPECT_TRUE(m.IsSaved());
  EXPECT_FALSE(m.EntryID().empty());
  // Nothing the file does not hold: no unsent flag of a new item, no times stamped.
  EXPECT_FALSE(m.HasProp(PR_MESSAGE_FLAGS));
  EXPECT_FALSE(m.HasProp(PR_CREATION_TIME));
  EXPECT_FALSE(m.HasProp(PR_LAST_MODIFICATION_TIME));
  // The session's Faults() must record no Save or Create during loading.
  EXPECT_EQ(session->Faults().Count(Op::Save) + session->Faults().Count(Op::Create), 0);
}

// A mailbox with everything a store can hold that a file keeps.
std::shared_ptr<Session> RichMailbox() {
  MailboxBuilder b;
  auto session = b.GetSession();
  // Non-ASCII names check that UTF-8 passes through; the written text is later searched for the
  // name as it is, not escaped.
  session->SetCurrentUser(Session::User{"Zoë Ångström", "zoe@example.com", "/o=Org/cn=Recipients/cn=zoe"});
  auto box = b.AddMailbox("Mailbox - Zoë");
  box->RootFolder()->SetName("Top of Information Store");
  auto contacts = box->DefaultFolder(olFolderContacts);
  contacts->AddUserField("Account", olText);
  // The third address is later looked for in the written text under its client field name,
  // Email3Address.
  auto bob = b.AddContact(contacts, "Bob – 東京", "bob@example.com", "bob@home.example", "b@x.example");
  // Quotes, a backslash and a newline in the subject need escaping in JSON; 29 February 2024 is a
  // valid leap day, unlike the 2023 date the reader refuses.
  auto mail = b.AddMail(box->DefaultFolder(olFolderInbox), "Quotes \"and\" \\ slashes\nnew line", "Carol",
                        "/o=Org/cn=Recipients/cn=carol", {"zoe@example.com"},
                        com::Date::FromParts(2024, 2, 29, 23, 59, 59));
  // An EX sender that also has a separate SMTP address, written as SenderSmtpAddress.
  mail->SetSender("Carol", "/o=Org/cn=Recipients/cn=carol", "EX", "carol@example.com");
  mail->AddRecipient(Recipient{"Dan", "dan@example.com", "SMTP", "dan@example.com", olCC});
  // A BCC recipient with an empty display name and an empty SMTP address must round-trip as empty
  // texts.
  mail->AddRecipient(Recipient{"", "/o=Org/cn=eve", "EX", "", olBCC});
  mail->SetSenderResolvable(false);
  mail->SetBody("");
  // Binary data with a zero byte and a 0xFF byte; the explicit length 3 keeps the zero byte from
  // ending the string.
  mail->SetProp(MakeTag(0x6700, PT_BINARY), Binary{std::string("\0\xFF\x10", 3)});
  mail->SetProp(MakeTag(0x6701, PT_BINARY), Binary{});
  // 0.1 has no exact binary form, so the written number must read back to the very same double.
  mail->SetProp(MakeTag(0x6702, PT_DOUBLE), 0.1);
  mail->SetProp(MakeTag(0x6703, PT_BOOLEAN), true);
  mail->SetProp(MakeTag(0x6704, PT_INTEGER), std::int32_t{-7});
  // An empty multi-valued property must stay present, not be dropped.
  mail->SetProp(MakeTag(0x6705, PT_MV_UNICODE), StringList{});
  mail->SetProp(MakeTag(0x6706, PT_SYSTIME), com::Date::FromParts(1999, 12, 31, 0, 0, 1));
  // The smallest 32-bit value, the edge of the range a PT_LONG can hold.
  mail->SetProp(MakeTag(0x6707, PT_LONG), std::numeric_limits<std::int32_t>::min());
  // A named property given by name, holding a list with an empty element; the next line gives one
  // by number.
  mail->SetNamed(kLogSet, "PLH Logged Store IDs", PT_MV_STRING8, StringList{"S1", "", "S3"});
  mail->SetNamed(PSETID_Address, PropName(0x8084), PT_STRING8, "by number");
  // A client field kept with another type than the client's is kept as it is.
  mail->SetProp(MakeTag(PropIdOf(PR_SENSITIVITY), PT_STRING8), "private");
  mail->AddLink(LinkRef{"Bob", bob->EntryID(), bob->StoreID()});
  // A link with every part empty must also round-trip.
  mail->AddLink(LinkRef{});
  // One user property of each type, including a date and time left unset as an empty Variant.
  struct {
    const char* name;
    std::int32_t type;
    com::Variant value;
  } userProps[] = {
      {"PLH Logged", olYesNo, true},
      {"Note", olText, "text"},
      {"Unset", olDateTime, com::Variant()},
      {"When", olDateTime, com::Date::FromParts(2030, 1, 2, 3, 4, 5)},
      {"Count", olInteger, std::int32_t{42}},
      {"Ratio", olNumber, 2.5},
      {"Price", olCurrency, 0.3},
      {"Tags", olKeywords, "a; b"},
  };
  // AddUserProp returns the new property's index, which addresses its value.
  for (const auto& u : userProps)
    mail->SetUserPropValue(static_cast<std::size_t>(mail->AddUserProp(u.name, u.type, false)), u.value);
  // A by-value attachment whose contents hold a zero byte, again sized explicitly.
  mail->AddAttachment(Attachment{"notes.txt", "notes.txt", olByValue, 0, std::string("a\0b", 3), nullptr});
  mail->AddAttachment(Attachment{"plan", "/share/plan.pdf", olByReference, 12, {}, nullptr});
  // Builds nested embedding: the mail embeds Bob's contact, which itself embeds an item taken from
  // the mail.
  auto embedded = bob->DetachedCopy();
  embedded->AddAttachment(Attachment{"inner", "", olEmbeddeditem, 1, {}, mail->DetachedCopy()});
  mail->AddAttachment(Attachment{"Bob", "", olEmbeddeditem, 3, {}, embedded});
  // PR_MESSAGE_FLAGS is set to an empty PropValue, which must also round-trip.
  mail->SetProp(PR_MESSAGE_FLAGS, PropValue());

  auto pub = b.AddStore("Public Folders");
  auto all = b.AddFolder(pub->RootFolder(), "All Public Folders", olMailItem);
  auto journal = b.AddFolder(all, "Client Journal", olJournalItem);
  b.AddItem(journal, "IPM.Activity", "entry", com::Date::FromParts(2024, 1, 1));
  // Folders two levels below "All Public Folders" with post and distribution-list item types.
  auto deep = b.AddFolder(b.AddFolder(all, "Level 1", olPostItem), "Level 2", olDistributionListItem);
  // Default folder number 99 is not one of the numbers used elsewhere here, and must still
  // round-trip on a folder deep in the tree.
  pub->SetDefaultFolder(99, deep);
  return session;
}

// Beyond the round trip, the written text must name client fields such as Email3Address and
// SenderSmtpAddress rather than give them as raw property tags.
TEST(MailboxJsonTest, EveryKindOfContentRoundTrips) {
  auto source = RichMailbox();
  std::string written = MailboxJson::Write(*source);
  auto loaded = MailboxJson::Read(written);

  EXPECT_EQ(DescribeSession(*loaded), DescribeSession(*source));
  EXPECT_EQ(MailboxJson::Write(*loaded), written);
  // The client's fields are written by name, where a person reads them.
  EXPECT_NE(written.find("\"Email3Address\": \"b@x.example\""), std::string::npos);
  EXPECT_NE(written.find("\"SenderSmtpAddress\": \"carol@example.com\""), std::string::npos);
  EXPECT_NE(written.find("\"Zoë Ångström\""), std::string::npos);
}

// Each row's text must be refused with a message containing its expected part. The zero-byte
// offsets are zero-based counts of the bytes before it: {"format": 1, "stores": []} is 27 bytes
// long, {"format": 1, is 13 bytes, and the third text has 36 bytes before its zero.
TEST(MailboxJsonTest, MalformedFilesAreRefusedSayingWhereAndWhat) {
  // Wraps a folder list into the smallest file that reaches the folders of one store's root.
  auto store = [](const std::string& folderBody) {
    return R"({"format": 1, "stores": [{"name": "Box", "root": {"folders": [)" + folderBody + "]}}]}";
  };
  // Wraps an item list into a folder named Inbox inside that store.
  auto item = [&](const std::string& itemBody) {
    return store(R"({"name": "Inbox", "items": [)" + itemBody + "]}");
  };
  // The path the reader gives for the first item of that folder.
  const std::string at = "stores[0].root.folders[0].items[0]";
  // Builds 41 folders, each inside the previous one's "folders" list; each level adds a list and
  // an object, so the nesting goes far past 64.
  std::string deepFolders = R"({"name": "f")";
  for (int i = 0; i < 40; ++i) deepFolders += R"(, "folders": [{"name": "f")";
  for (int i = 0; i < 40; ++i) deepFolders += "}]";
  deepFolders += "}";
  // Identifiers, user property names, folder field names and property-set GUIDs are compared
  // without regard to case in these rows: "AB" and "ab" clash, as do "A" and "a".
  struct Row {
    const char* name;
    std::string text;
    std::string expected;
  } rows[] = {
      {"empty", "", "not valid JSON"},
      {"cut short", R"({"format": 1, "stores": [)", "not valid JSON"},
      {"text after the end", R"({"format": 1, "stores": []} x)", "not valid JSON"},
      // The parser would end the text at a zero byte and drop what follows.
      {"a zero byte after the end", R"({"format": 1, "stores": []})" + std::string(1, '\0') + R"({"x": 1})",
       "not valid JSON: a raw zero byte at offset 27 (a text writes one as \\u0000)"},
      {"a zero byte between members", R"({"format": 1,)" + std::string(1, '\0') + R"( "stores": []})",
       "not valid JSON: a raw zero byte at offset 13"},
      {"a zero byte in a text", R"({"format": 1, "stores": [{"name": "a)" + std::string(1, '\0') + R"(b"}]})",
       "not valid JSON: a raw zero byte at offset 36"},
      {"not an object", "[]", "expected an object"},
      {"no format", R"({"stores": []})", "\"format\" is missing"},
      {"another format", R"({"format": 2, "stores": []})", "format: only format 1 is known"},
      {"key twice", R"({"format": 1, "format": 1, "stores": []})", "\"format\" appears twice"},
      {"unknown key", R"({"format": 1, "store": []})", "unknown key \"store\""},
      {"no stores", R"({"format": 1})", "\"stores\" is missing"},
      {"store without name", R"({"format": 1, "stores": [{}]})", "stores[0]: \"name\" is missing"},
      {"stores twice the same id",
       R"({"format": 1, "stores": [{"name": "a", "id": "AB"}, {"name": "b", "id": "ab"}]})",
       "stores[1].id: another store has this identifier"},
      {"unknown folder type", store(R"({"name": "x", "type": "calendar"})"),
       "stores[0].root.folders[0].type: \"calendar\" is not one of \"mail\""},
      {"folder without name", store("{}"), "stores[0].root.folders[0]: \"name\" is missing"},
      {"default folder twice", store(R"({"name": "a", "default": 6}, {"name": "b", "default": 6})"),
       "folders[1].default: another folder of the store is default folder 6"},
      {"folder field twice", store(R"({"name": "a", "fields": [{"name": "X", "type": "text"},
                                                           {"name": "x", "type": "yesno"}]})"),
       "fields[1].name: the folder has this field already"},
      {"folders nested too deep", store(deepFolders), "nests deeper than 64 levels"},
      {"lists nested too deep", std::string(100000, '[') + std::string(100000, ']'), "nests deeper than 64"},
      // 64 levels around a value, or an empty list at the 65th, are read (and then refused as no mailbox).
      {"lists as deep as a file may be", std::string(64, '[') + "1" + std::string(64, ']'),
       "expected an object"},
      {"a value a level deeper", std::string(65, '[') + "1" + std::string(65, ']'), "nests deeper than 64"},
      {"an empty list as deep as may be", std::string(65, '[') + std::string(65, ']'), "expected an object"},
      {"an empty list a level deeper", std::string(66, '[') + std::string(66, ']'), "nests deeper than 64"},
      {"key twice in an object of many",
       item(R"({"class": "IPM.Note", "fields": {"Subject": "a", "SenderName": "b",
          "SenderEmailAddress": "c", "SenderAddressType": "SMTP", "SenderSmtpAddress": "d", "FullName": "e",
          "FileAs": "f", "CompanyName": "g", "BusinessAddress": "h", "Email1Address": "i", "Email2Address": "j",
          "Email3Address": "k", "Companies": ["l"], "Categories": "m", "Ownership": 1, "Delegator": "n",
          "Owner": "o", "Body": "p", "FileAs": "q"}})"),
       "the key \"FileAs\" appears twice in one object"},
      {"item without class", item("{}"), at + ": \"class\" is missing"},
      {"field of the wrong kind", item(R"({"class": "IPM.Note", "fields": {"Subject": 3}})"),
       at + ".fields.Subject: expected a text"},
      {"unknown field", item(R"({"class": "IPM.Note", "fields": {"Subjet": "x"}})"),
       at + ".fields: unknown field \"Subjet\""},
      {"impossible date", item(R"({"class": "IPM.Note", "fields": {"SentOn": "2023-02-29 10:00:00"}})"),
       at + ".fields.SentOn: expected a date and time"},
      {"date in another form", item(R"({"class": "IPM.Note", "fields": {"SentOn": "2024-03-04T09:12:05"}})"),
       "expected a date and time \"yyyy-mm-dd hh:nn:ss\""},
      {"number out of range", item(R"({"class": "IPM.Note", "fields": {"Flags": 4294967296}})"),
       at + ".fields.Flags: the number is out of range"},
      {"fraction for a whole number", item(R"({"class": "IPM.Note", "fields": {"Flags": 1.5}})"),
       "expected a whole number"},
      {"identifier not hexadecimal", item(R"({"class": "IPM.Note", "id": "XYZ1"})"),
       at + ".id: expected hexadecimal text"},
      {"two items, one identifier",
       item(R"({"class": "IPM.Note", "id": "0A0B"}, {"class": "IPM.Note", "id": "0a0b"})"),
       "items[1].id: another folder or item has this identifier"},
      {"item with a folder's identifier",
       store(R"({"name": "a", "id": "0A0B", "items": [{"class": "IPM.Note", "id": "0A0B"}]})"),
       "items[0].id: another folder or item has this identifier"},
      {"property given twice", item(R"({"class": "IPM.Note", "fields": {"SenderName": "a"},
                "props": [{"id": "0x0C1A", "type": "PT_STRING8", "value": "b"}]})"),
       at + ".props[0]: the item has this property already"},
      {"message class as a property",
       item(R"({"class": "IPM.Note", "props": [{"id": "0x001A", "type": "PT_STRING8", "value": "x"}]})"),
       "the message class is given by \"class\""},
      {"named property by number",
       item(R"({"class": "IPM.Note", "props": [{"id": "0x8001", "type": "PT_LONG", "value": 1}]})"),
       "named properties are given by \"set\""},
      {"property type without a form",
       item(R"({"class": "IPM.Note", "props": [{"id": "0x6700", "type": "PT_CLSID", "value": 1}]})"),
       "props[0].type: \"PT_CLSID\" is not one of"},
      {"named property with name and number",
       item(R"({"class": "IPM.Note", "props": [{"set": "{00062004-0000-0000-C000-000000000046}",
                "name": "a", "lid": 1, "type": "PT_LONG", "value": 1}]})"),
       "give either \"name\" or \"lid\""},
      {"property set not a GUID",
       item(
           R"({"class": "IPM.Note", "props": [{"set": "00062004", "name": "a", "type": "PT_LONG", "value": 1}]})"),
       "props[0].set: expected a property set"},
      {"value missing", item(R"({"class": "IPM.Note", "props": [{"id": "0x6700", "type": "PT_LONG"}]})"),
       "\"value\" is missing"},
      {"list with a number",
       item(
           R"({"class": "IPM.Note", "props": [{"id": "0x6700", "type": "PT_MV_STRING8", "value": ["a", 1]}]})"),
       "props[0].value[1]: expected a text"},
      {"user property twice",
       item(
           R"({"class": "IPM.Note", "userProperties": [{"name": "A", "type": "text"}, {"name": "a", "type": "yesno"}]})"),
       "userProperties[1].name: the item has this user property already"},
      {"user property value of the wrong kind",
       item(
           R"({"class": "IPM.Note", "userProperties": [{"name": "A", "type": "datetime", "value": "soon"}]})"),
       "userProperties[0].value: expected a date and time"},
      {"no value for a text",
       item(R"({"class": "IPM.Note", "userProperties": [{"name": "A", "type": "text", "value": null}]})"),
       "userProperties[0].value: expected a text"},
      {"unknown recipient kind", item(R"({"class": "IPM.Note", "recipients": [{"kind": "from"}]})"),
       "recipients[0].kind: \"from\" is not one of \"to\", \"cc\", \"bcc\""},
      {"embedded item with an identifier",
       item(
           R"({"class": "IPM.Note", "attachments": [{"type": 5, "item": {"class": "IPM.Note", "id": "01"}}]})"),
       "attachments[0].item.id: an embedded item has no identifier"},
      {"named property listed twice",
       R"({"format": 1, "stores": [{"name": "a", "namedProperties": [
           {"set": "{00062004-0000-0000-C000-000000000046}", "lid": 5},
           {"set": "{00062004-0000-0000-c000-000000000046}", "lid": 5}]}]})",
       "namedProperties[1]: this named property is listed twice"},
  };
  // Matching by substring lets a row give just the part of the message it checks, such as the
  // reason without the path.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    std::string error = ErrorOf([&] { MailboxJson::Read(r.text); });
    EXPECT_NE(error.find(r.expected), std::string::npos) << error;
  }
}

TEST(MailboxJsonTest, AnEscapedZeroByteIsPartOfItsText) {
  const std::string text =
      R"({"format": 1, "stores": [{"name": "Box", "root": {"items": [{"class": "IPM.Note", "fields": )"
      R"({"Subject": "a\u0000b"}}]}}]})";
  auto session = MailboxJson::Read(text);
  const auto& m = *session->Stores()[0]->RootFolder()->Messages().at(0);
  // The length argument keeps the zero byte; the literal alone would end at it.
  EXPECT_EQ(std::get<std::string>(m.Prop(PR_SUBJECT).value()), std::string("a\0b", 3));
  EXPECT_NE(MailboxJson::Write(*session).find(R"("Subject": "a\u0000b")"), std::string::npos);
}

// Each row builds a fresh session with one Inbox mail and a public store, applies its change, and
// expects Write to throw with the given part of a message.
TEST(MailboxJsonTest, WritingRefusesWhatAFileCannotHold) {
  struct Row {
    const char* name;
    std::function<void(Session&)> change;
    std::string expected;
  } rows[] = {
      {"property type without a form",
       [](Session& s) {
         // PT_CLSID is a property type the file format has no form for, reported by its number,
         // 72.
         s.Stores()[0]->DefaultFolder(olFolderInbox)->Messages()[0]->SetProp(MakeTag(0x6700, PT_CLSID), 1);
       },
       "property 0x6700: a property of type 72 has no form"},
      {"number that is not finite",
       [](Session& s) {
         // NaN has no JSON form, so a double property holding it is refused.
         s.Stores()[0]
             ->DefaultFolder(olFolderInbox)
             ->Messages()[0]
             ->SetProp(MakeTag(0x6700, PT_DOUBLE), std::nan(""));
       },
       "not finite"},
      {"one folder, two default numbers",
       [](Session& s) { s.Stores()[0]->SetDefaultFolder(20, s.Stores()[0]->DefaultFolder(olFolderInbox)); },
       "folder \"Inbox\" is default folder 6 and 20"},
      {"default folder of another store",
       [](Session& s) { s.Stores()[1]->SetDefaultFolder(6, s.Stores()[0]->DefaultFolder(olFolderInbox)); },
       "a default folder lies outside the store's folder tree"},
      {"user property of an unknown type",
       [](Session& s) {
         // 99 is not a user property type with a name, so the file could not spell it.
         s.Stores()[0]->DefaultFolder(olFolderInbox)->Messages()[0]->AddUserProp("X", 99, false);
       },
       "user property \"X\": the type 99 has no name"},
      {"date outside the calendar",
       [](Session& s) {
         // A date value this far below zero lies outside the dates the file's text form can spell.
         s.Stores()[0]
             ->DefaultFolder(olFolderInbox)
             ->Messages()[0]
             ->SetProp(PR_CREATION_TIME, com::Date{-700000.0});
       },
       "has no form in a mailbox file"},
      // What the reader would refuse is not written: nothing nested deeper
      // than it takes, no name it needs left empty.
      {"folders nested deeper than a file may",
       [](Session& s) {
         // Adds 31 levels of folders below Inbox; the expected path runs through Inbox, the root's
         // fourth folder, and 30 levels of first subfolders.
         auto folder = s.Stores()[0]->DefaultFolder(olFolderInbox);
         for (int level = 1; level <= 31; ++level) folder = folder->AddFolder("f", olMailItem, "");
       },
       "stores[0].root.folders[3]" + Repeated(".folders[0]", 30) +
           ": it would nest deeper than 64 levels, which no mailbox file may"},
      {"a folder field without a name",
       [](Session& s) { s.Stores()[0]->DefaultFolder(olFolderInbox)->AddUserField("", olText); },
       "it would not load again: stores[0].root.folders[3].fields[0].name: the name is empty"},
      {"a named property without a name",
       [](Session& s) {
         // NamedTag with true makes a named property with an empty name; OR-ing in PT_LONG gives
         // the full tag to set.
         auto m = s.Stores()[0]->DefaultFolder(olFolderInbox)->Messages()[0];
         m->SetProp(s.Stores()[0]->NamedTag(kLogSet, PropName(""), true) | PT_LONG, 1);
       },
       "it would not load again: stores[0].namedProperties[1].name: the name is empty"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    MailboxBuilder b;
    auto box = b.AddMailbox("Mailbox - Ann");
    b.AddMail(box->DefaultFolder(olFolderInbox), "hi", "Bob", "bob@example.com", {"ann@example.com"},
              com::Date::FromParts(2024, 1, 2));
    b.AddStore("Public Folders");
    // The change is applied to the same session that is then written.
    r.change(*b.GetSession());
    std::string error = ErrorOf([&] { MailboxJson::Write(*b.GetSession()); });
    EXPECT_NE(error.find(r.expected), std::string::npos) << error;
  }
}

// Every file error starts with the path as given, then the reason.
TEST(MailboxJsonTest, FileErrorsNameTheFile) {
  testsupport::ScratchFolder scratch;
  const std::filesystem::path dir = scratch.Root();
  std::string missing = (dir / "missing.json").string();
  EXPECT_EQ(ErrorOf([&] { MailboxJson::LoadFile(missing); }),
            missing + ": the file cannot be opened: there is no such file");
  // What is not a plain file is refused, not read: a pipe nobody writes to
  // would keep the read waiting.
  for (const char* name : {"folder.json", "pipe.json"}) {
    const std::string path = (dir / name).string();
    // A folder and a FIFO are both not plain files; the FIFO is created with mode 0600 and no
    // writer, so a blocking read would hang.
    if (name == std::string("folder.json"))
      std::filesystem::create_directory(path);
    else
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(ErrorOf([&] { MailboxJson::LoadFile(path); }),
              path + ": the file cannot be opened: it is not a plain file");
  }

  std::string bad = (dir / "bad.json").string();
  // The temporary stream is closed at the end of the statement, so the whole text is on disk
  // before LoadFile reads it.
  std::ofstream(bad) << R"({"format": 1, "stores": [{"name": 5}]})";
  EXPECT_EQ(ErrorOf([&] { MailboxJson::LoadFile(bad); }), bad + ": stores[0].name: expected a text");

  auto session = MailboxJson::LoadFile(kExample);
  // The parent folder does not exist, so the file cannot be created.
  std::string nowhere = (dir / "no-such-folder" / "out.json").string();
  EXPECT_EQ(ErrorOf([&] { MailboxJson::SaveFile(*session, nowhere); }),
            nowhere + ": the file cannot be written: there is no such folder");
  std::string out = (dir / "out.json").string();
  // SaveFile must write exactly the text Write returns, with nothing added or changed.
  MailboxJson::SaveFile(*session, out);
  std::stringstream text;
  // Reading through rdbuf takes the whole file, including any newlines.
  text << std::ifstream(out).rdbuf();
  EXPECT_EQ(text.str(), MailboxJson::Write(*session));
}

}  // namespace
