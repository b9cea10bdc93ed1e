/*
 * Prints a plain-text summary of a loaded mailbox, read through the client's object model. Print
 * writes the user line, the stores with the default one marked, and the folder tree with item
 * counts; Walk drives every tree pass, depth first from the stores' top folders. PrintContacts
 * then lists each folder whose default item type is contacts, and PrintMessages lists the Inbox
 * and Sent Items when the default store has them. Width and Pad line up columns by counting
 * characters rather than bytes.
 */
#include "sandbox/MailboxSummary.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"
#include "host/outlook/Application.h"
#include "host/outlook/Constants.h"
#include "host/outlook/ContactItem.h"
#include "host/outlook/Folders.h"
#include "host/outlook/Items.h"
#include "host/outlook/MAPIFolder.h"
#include "host/outlook/MailItem.h"
#include "host/outlook/NameSpace.h"
#include "host/outlook/Recipient.h"

namespace sandbox::MailboxSummary {

namespace {

// Characters, not bytes, so that accented names line up.
std::size_t Width(const std::string& s) {
  std::size_t n = 0;
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so a two-byte accented
  // letter counts once.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

std::string Pad(const std::string& s, std::size_t width) {
  // A text already as wide as the column, or wider, is returned as it is, never cut.
  return s + std::string(width > Width(s) ? width - Width(s) : 0, ' ');
}

std::string Person(const std::string& name, const std::string& address) {
  // With no name the address stands alone, or "(nobody)" when both are empty; an address equal to
  // the name is not repeated. Otherwise "Ann" and "ann@x" give "Ann <ann@x>".
  if (name.empty()) return address.empty() ? "(nobody)" : address;
  if (address.empty() || address == name) return name;
  return name + " <" + address + ">";
}

// Every folder below the stores' top folders, depth first, with its depth.
void Walk(const std::shared_ptr<ol::Folders>& folders, int depth,
          const std::function<void(const std::shared_ptr<ol::MAPIFolder>&, int)>& visit) {
  // The collections count from 1, and Count is read again on each pass.
  for (std::int32_t i = 1; i <= folders->Count(); ++i) {
    auto f = folders->Item(i);
    visit(f, depth);
    Walk(f->Folders(), depth + 1, visit);
  }
}

std::string StoreOf(const std::shared_ptr<ol::MAPIFolder>& folder) {
  // Climbs ParentFolder until a folder has none; that top folder's name labels the store.
  auto top = folder;
  while (auto parent = top->ParentFolder()) top = parent;
  return top->Name();
}

void PrintContacts(const std::shared_ptr<ol::NameSpace>& ns, std::ostream& out) {
  out << "Contacts\n";
  bool any = false;
  Walk(ns->Folders(), 0, [&](const std::shared_ptr<ol::MAPIFolder>& f, int) {
    if (f->DefaultItemType() != ol::olContactItem) return;
    any = true;
    out << "  " << f->Name() << " (" << StoreOf(f) << ")\n";
    struct Row {
      std::string name, addresses;
    };
    std::vector<Row> rows;
    std::size_t width = 0;
    auto items = f->Items();
    // Sorted before the rows are read, so the rows come in FileAs order.
    items->Sort("FileAs");
    for (std::int32_t i = 1; i <= items->Count(); ++i) {
      auto contact = std::dynamic_pointer_cast<ol::ContactItem>(items->Item(i));
      if (!contact) continue;
      // A contact without a full name is listed by its subject.
      Row r{contact->FullName().empty() ? contact->Subject() : contact->FullName(), {}};
      for (const auto& a : {contact->Email1Address(), contact->Email2Address(), contact->Email3Address()})
        if (!a.empty()) r.addresses += (r.addresses.empty() ? "" : ", ") + a;
      if (r.addresses.empty()) r.addresses = "(no address)";
      // The widest name over all rows sets the padding, so the rows are only printed once every
      // row is known.
      width = std::max(width, Width(r.name));
      rows.push_back(std::move(r));
    }
    if (rows.empty()) out << "    (none)\n";
    for (const auto& r : rows) out << "    " << Pad(r.name, width) << "  " << r.addresses << "\n";
  });
  if (!any) out << "  (no contact folder)\n";
}

void PrintMessages(const std::shared_ptr<ol::NameSpace>& ns, std::int32_t number, const char* dateField,
                   std::ostream& out) {
  auto folder = ns->GetDefaultFolder(number);
  auto items = folder->Items();
  items->Sort(dateField);
  out << folder->Name() << " (" << items->Count() << ")\n";
  // An item whose date equals this value is shown as "(no date)".
  const com::Date none = com::Date::FromParts(4501, 1, 1);
  for (std::int32_t i = 1; i <= items->Count(); ++i) {
    auto item = items->Item(i);
    auto mail = std::dynamic_pointer_cast<ol::MailItem>(item);
    com::Date when = item->GetField(dateField).AsDate();
    // Keeps the first 16 characters of the "yyyy-mm-dd hh:nn:ss" text, dropping the seconds.
    std::string date = when == none ? "(no date)" : when.ToIso().substr(0, 16);
    out << "  " << Pad(date, 16) << "  " << (item->Subject().empty() ? "(no subject)" : item->Subject())
        << "\n";
    const auto& m = *item->HeldMessage();
    // Only mail items get a "from" line, and the sender's SMTP address is preferred over
    // SenderEmailAddress.
    if (mail) {
      std::string smtp = m.SenderSmtpAddress();
      out << "      from " << Person(mail->SenderName(), smtp.empty() ? mail->SenderEmailAddress() : smtp)
          << "\n";
    }
    std::string to;
    for (const auto& r : m.Recipients()) {
      // To recipients get no prefix; CC and BCC recipients are marked "cc " and "bcc ". Each
      // recipient's SMTP address is preferred over its plain address.
      const char* kind = r.Type == mapi::olCC ? "cc " : r.Type == mapi::olBCC ? "bcc " : "";
      to += (to.empty() ? "" : ", ") + std::string(kind) +
            Person(r.Name, r.SmtpAddress.empty() ? r.Address : r.SmtpAddress);
    }
    if (!to.empty()) out << "      to " << to << "\n";
  }
  if (items->Count() == 0) out << "  (none)\n";
}

}  // namespace

void Print(const std::shared_ptr<ol::Application>& app, std::ostream& out) {
  auto ns = app->Session();
  const auto& session = app->Store();
  auto user = ns->CurrentUser();
  // The user line is left out when the user has neither a name nor an address; the session's SMTP
  // address is preferred when it has one.
  if (!user->Name().empty() || !user->Address().empty())
    out << "User: "
        << Person(user->Name(), session.CurrentUser().SmtpAddress.empty() ? user->Address()
                                                                          : session.CurrentUser().SmtpAddress)
        << "\n\n";

  out << "Stores\n";
  for (const auto& store : session.Stores())
    out << "  " << store->Name() << (store == session.DefaultStore() ? "  (default)" : "") << "\n";
  out << "\nFolders (items)\n";
  Walk(ns->Folders(), 0, [&](const std::shared_ptr<ol::MAPIFolder>& f, int depth) {
    // Two spaces for a top folder and two more for each level below it.
    out << std::string(static_cast<std::size_t>(2 + 2 * depth), ' ') << f->Name() << " ("
        << f->Items()->Count() << ")\n";
  });
  out << "\n";
  PrintContacts(ns, out);
  // Without a default store there is no Inbox or Sent Items to list.
  if (!session.DefaultStore()) return;
  const struct {
    std::int32_t number;
    const char* dateField;
  } lists[] = {{ol::olFolderInbox, "ReceivedTime"}, {ol::olFolderSentMail, "SentOn"}};
  for (const auto& l : lists) {
    // A list is skipped when the default store lacks that folder, so GetDefaultFolder is only
    // asked for one that exists.
    if (!session.DefaultStore()->DefaultFolder(l.number)) continue;
    out << "\n";
    PrintMessages(ns, l.number, l.dateField, out);
  }
}

}  // namespace sandbox::MailboxSummary
