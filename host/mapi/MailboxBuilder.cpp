/*
 * Builds stores, folders and committed items into a session through the store's own calls. Each
 * Add member creates the object, fills its properties and saves it with Message::Save, so fault
 * checks and folder notifications run as for any other save. It then returns the store's listed
 * object from StoreObject rather than the object it wrote through. The constructor makes its
 * session current before anything is built.
 */
#include "host/mapi/MailboxBuilder.h"

#include "host/mapi/Folder.h"
#include "host/mapi/ItemFields.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"
#include "host/mapi/Tags.h"

namespace mapi {

// An empty pointer gets a new session from Session::Create; whichever session results is made
// current.
MailboxBuilder::MailboxBuilder(std::shared_ptr<Session> session)
    : m_Session(session ? std::move(session) : Session::Create()) {
  Session::SetCurrent(m_Session);
}

std::shared_ptr<Store> MailboxBuilder::AddMailbox(const std::string& name) {
  auto store = m_Session->AddStore(name);
  struct Row {
    std::int32_t number;
    const char* name;
    std::int32_t type;
  } rows[] = {
      {olFolderDeletedItems, "Deleted Items", olMailItem},
      {olFolderOutbox, "Outbox", olMailItem},
      {olFolderSentMail, "Sent Items", olMailItem},
      {olFolderInbox, "Inbox", olMailItem},
      {olFolderCalendar, "Calendar", olAppointmentItem},
      {olFolderContacts, "Contacts", olContactItem},
      {olFolderJournal, "Journal", olJournalItem},
      {olFolderNotes, "Notes", olNoteItem},
      {olFolderTasks, "Tasks", olTaskItem},
      {olFolderDrafts, "Drafts", olMailItem},
  };
  // Each folder is added under the root with its item type and registered under its number, so
  // lookups by number find it; folders are added in row order.
  for (const auto& r : rows)
    store->SetDefaultFolder(r.number, store->RootFolder()->AddFolder(r.name, r.type));
  return store;
}

std::shared_ptr<Store> MailboxBuilder::AddStore(const std::string& rootName) {
  return m_Session->AddStore(rootName);
}

std::shared_ptr<Folder> MailboxBuilder::AddFolder(const std::shared_ptr<Folder>& parent,
                                                  const std::string& name, std::int32_t defaultItemType) {
  return parent->AddFolder(name, defaultItemType);
}

std::shared_ptr<Message> MailboxBuilder::AddItem(const std::shared_ptr<Folder>& folder,
                                                 const std::string& messageClass, const std::string& subject,
                                                 std::optional<com::Date> created) {
  auto m = folder->CreateMessage(messageClass);
  m->SetSubject(subject);
  // Without a time the property stays absent, and Commit stamps the session's current time on the
  // first save; a given time is kept because Commit stamps only a missing creation time.
  if (created) m->SetProp(PR_CREATION_TIME, *created);
  m->Save();
  // Save makes a separate listed object, so the caller gets the object the folder lists, not the
  // writer m.
  return m->StoreObject();
}

std::shared_ptr<Message> MailboxBuilder::AddContact(const std::shared_ptr<Folder>& folder,
                                                    const std::string& fullName, const std::string& email1,
                                                    const std::string& email2, const std::string& email3) {
  auto m = folder->CreateMessage("IPM.Contact");
  m->SetSubject(fullName);
  // FullName and FileAs go through the field table, so they land where the views read them; an
  // empty e-mail address is not written at all.
  ItemFields::Set(*m, "FullName", fullName);
  ItemFields::Set(*m, "FileAs", fullName);
  if (!email1.empty()) ItemFields::Set(*m, "Email1Address", email1);
  if (!email2.empty()) ItemFields::Set(*m, "Email2Address", email2);
  if (!email3.empty()) ItemFields::Set(*m, "Email3Address", email3);
  m->Save();
  return m->StoreObject();
}

std::shared_ptr<Message> MailboxBuilder::AddMail(const std::shared_ptr<Folder>& folder,
                                                 const std::string& subject, const std::string& senderName,
                                                 const std::string& senderAddress,
                                                 const std::vector<std::string>& to, com::Date received) {
  auto m = folder->CreateMessage("IPM.Note");
  m->SetSubject(subject);
  // An address containing '@' is taken as SMTP and anything else as Exchange: "a@b" gives "SMTP",
  // "x" gives "EX".
  bool smtp = senderAddress.find('@') != std::string::npos;
  m->SetSender(senderName, senderAddress, smtp ? "SMTP" : "EX");
  for (const auto& address : to) {
    bool rs = address.find('@') != std::string::npos;
    // Each To entry is typed by the same '@' rule and added as an olTo recipient.
    m->AddRecipient(Recipient{address, address, rs ? "SMTP" : "EX", rs ? address : std::string(), olTo});
  }
  // The item is marked read, and its submit, delivery and creation times are all set to
  // `received`, so Commit keeps that creation time; the save still stamps
  // PR_LAST_MODIFICATION_TIME with the session's now.
  m->SetProp(PR_MESSAGE_FLAGS, MSGFLAG_READ);
  m->SetProp(PR_CLIENT_SUBMIT_TIME, received);
  m->SetProp(PR_MESSAGE_DELIVERY_TIME, received);
  m->SetProp(PR_CREATION_TIME, received);
  m->Save();
  return m->StoreObject();
}

}  // namespace mapi
