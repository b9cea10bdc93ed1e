// Builds a mailbox for tests and for the sandbox's loader: stores, folders,
// contacts and messages, committed as the client would commit them.
//
// The store is walked read-only through the const accessors:
//   Session::Stores() -> Store::Name/StoreID/RootFolder/DefaultFolders/NamedProps
//   Folder::Name/EntryID/DefaultItemType/Folders/Messages/UserFields
//   Message::EntryID/Props (named ids resolve through Store::NamedById)/
//           Recipients/Attachments/Links/UserProps/SenderResolvable
// and rebuilt with the same identifiers through Session::AddStore(name, id,
// root id), Store::NamedTag (in id order, to keep the ids), Folder::AddFolder
// (name, type, id), Store::SetDefaultFolder, Folder::CreateMessage, then
// Message::SetProp/SetNamed and the Add* members, AssignEntryID and Restore
// (which commits without stamping times or raising anything).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/com/Date.h"

namespace mapi {

class Session;
class Store;
class Folder;
class Message;

class MailboxBuilder {
 public:
  // Builds into the session given, or into a new one; either becomes the
  // process's current session.
  explicit MailboxBuilder(std::shared_ptr<Session> session = nullptr);

  std::shared_ptr<Session> GetSession() const { return m_Session; }

  // A mailbox store whose root holds the default folders (Deleted Items 3,
  // Outbox 4, Sent Items 5, Inbox 6, Calendar 9, Contacts 10, Journal 11,
  // Notes 12, Tasks 13, Drafts 16), registered under their numbers.
  std::shared_ptr<Store> AddMailbox(const std::string& name);
  // A store without default folders whose root is named `rootName` (the
  // public folders' root carries the name the client shows for them).
  std::shared_ptr<Store> AddStore(const std::string& rootName);
  std::shared_ptr<Folder> AddFolder(const std::shared_ptr<Folder>& parent, const std::string& name,
                                    std::int32_t defaultItemType);

  // Items are given as the store's own objects (those the folder lists).
  // A committed item of the class with the subject, created at `created`
  // (default: now).
  std::shared_ptr<Message> AddItem(const std::shared_ptr<Folder>& folder, const std::string& messageClass,
                                   const std::string& subject,
                                   std::optional<com::Date> created = std::nullopt);
  std::shared_ptr<Message> AddContact(const std::shared_ptr<Folder>& folder, const std::string& fullName,
                                      const std::string& email1, const std::string& email2 = {},
                                      const std::string& email3 = {});
  // A received e-mail: sender (SMTP when the address has an "@", else an
  // Exchange address), To recipients, received and sent at `received`.
  std::shared_ptr<Message> AddMail(const std::shared_ptr<Folder>& folder, const std::string& subject,
                                   const std::string& senderName, const std::string& senderAddress,
                                   const std::vector<std::string>& to, com::Date received);

 private:
  std::shared_ptr<Session> m_Session;
};

}  // namespace mapi
