/*
 * Builds a mailbox session holding a contact, a mail that carries a link, a user property and a
 * named property, and a second store with one folder. It then copies every store into a fresh
 * session using only public calls. Describe turns a session into text by walking each store's
 * default folders and its folder tree depth first, and the test requires both dumps to be equal.
 * Named property ids are mapped through the target store's NamedTag, so the numbers may differ
 * while the dump, which writes named properties by guid and name, still matches.
 */
#include <gtest/gtest.h>

#include <functional>

#include "host/mapi/Folder.h"
#include "host/mapi/MailboxBuilder.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"
#include "host/mapi/Tags.h"

namespace {

using namespace mapi;

// What a mailbox file keeps of a store, read through the const accessors only.
std::string Describe(const Session& s) {
  std::string out;
  // The store is passed down each level so named ids can be resolved against the store that issued
  // them; each level of depth adds one space of indent.
  std::function<void(const Folder&, const Store&, int)> folder = [&](const Folder& f, const Store& st,
                                                                     int depth) {
    out += std::string(static_cast<std::size_t>(depth), ' ') + "F " + f.Name() + " " + f.EntryID() + " " +
           std::to_string(f.DefaultItemType()) + "\n";
    for (const auto& m : f.Messages()) {
      out += "  M " + m->EntryID() + "\n";
      for (const auto& [id, entry] : m->Props()) {
        std::string key = std::to_string(id);
        // A named property is written by guid and name, not by its numeric id, so two stores that
        // give the same name different ids still print the same line.
        if (const auto* named = st.NamedById(id)) key = named->Guid + "/" + named->Name.Key();
        // For a list value only its first entry is written; any other value is written as a
        // string.
        out += "   " + key + "=" + std::to_string(entry.first) + ":" +
               (entry.second.IsList() ? entry.second.AsList().at(0) : entry.second.ToVariant().AsString()) +
               "\n";
      }
      for (const auto& r : m->Recipients()) out += "   R " + r.Address + " " + std::to_string(r.Type) + "\n";
      for (const auto& l : m->Links()) out += "   L " + l.Name + " " + l.EntryID + "\n";
      for (const auto& u : m->UserProps()) out += "   U " + u.Name + " " + u.Value.AsString() + "\n";
    }
    // Subfolders are written after the folder's messages, so the order of the text follows the
    // tree.
    for (const auto& sub : f.Folders()) folder(*sub, st, depth + 1);
  };
  for (const auto& st : s.Stores()) {
    out += "S " + st->Name() + " " + st->StoreID() + "\n";
    // Each default folder is held weakly and locked only to read its entry id.
    for (const auto& [n, f] : st->DefaultFolders())
      out += " D " + std::to_string(n) + " " + f.lock()->EntryID() + "\n";
    folder(*st->RootFolder(), *st, 1);
  }
  return out;
}

TEST(WalkTest, AWalkedStoreRebuildsIntoTheSameStore) {
  MailboxBuilder b;
  auto box = b.AddMailbox("Mailbox - Ann");
  auto bob = b.AddContact(box->DefaultFolder(olFolderContacts), "Bob", "bob@example.com");
  auto mail = b.AddMail(box->DefaultFolder(olFolderInbox), "hi", "Bob", "bob@example.com",
                        {"ann@example.com"}, com::Date::FromParts(2024, 1, 2, 3, 4, 5));
  mail->AddLink(LinkRef{"Bob", bob->EntryID(), bob->StoreID()});
  // AddUserProp returns the new property's index, which is cast and used to set its value to true.
  mail->SetUserPropValue(static_cast<std::size_t>(mail->AddUserProp("PLH Logged", olYesNo, false)), true);
  mail->SetNamed("{1431FEFD-624F-4E83-B1E7-2FB23BE33AF4}", "PLH Logged Store IDs", PT_MV_STRING8,
                 StringList{"S1"});
  // A second store makes the walk cover more than one store, with a folder whose default item type
  // differs from the mail folders.
  b.AddFolder(b.AddStore("Public Folders")->RootFolder(), "Shared", olJournalItem);
  const auto& source = *b.GetSession();

  auto copy = Session::Create();
  std::function<void(const Folder&, Folder&, Store&)> folder = [&](const Folder& from, Folder& to,
                                                                   Store& st) {
    for (const auto& m : from.Messages()) {
      auto n = to.CreateMessage(m->MessageClass());
      for (const auto& [id, entry] : m->Props()) {
        std::uint32_t targetId = id;
        // The source store resolves the id to a guid and name; NamedTag in the target store gives
        // that name's tag there, and PropIdOf keeps only its id.
        if (const auto* named = from.GetStore()->NamedById(id))
          targetId = PropIdOf(st.NamedTag(named->Guid, named->Name, true));
        // entry.first is the property type, joined to the target id to form the tag.
        n->SetProp(MakeTag(targetId, entry.first), entry.second);
      }
      for (const auto& r : m->Recipients()) n->AddRecipient(r);
      for (const auto& l : m->Links()) n->AddLink(l);
      for (const auto& u : m->UserProps())
        n->SetUserPropValue(static_cast<std::size_t>(n->AddUserProp(u.Name, u.Type, false)), u.Value);
      // The copy keeps the source's entry id, so FindMessage and the dump find it under the same
      // id.
      n->AssignEntryID(m->EntryID());
      // Called only after properties, recipients, links and user properties are all set on the new
      // message.
      n->Restore();
    }
    for (const auto& sub : from.Folders())
      folder(*sub, *to.AddFolder(sub->Name(), sub->DefaultItemType(), sub->EntryID()), st);
  };
  for (const auto& st : source.Stores()) {
    auto n = copy->AddStore(st->Name(), st->StoreID(), st->RootFolder()->EntryID());
    // Every named property of the source is registered in the target before any message is copied.
    for (const auto& e : st->NamedProps()) n->NamedTag(e.Guid, e.Name, true);
    folder(*st->RootFolder(), *n->RootFolder(), *n);
    // Default folders are set after the whole tree is copied, because FindFolder can only find a
    // folder by its entry id once that folder exists.
    for (const auto& [number, f] : st->DefaultFolders())
      n->SetDefaultFolder(number, copy->FindFolder(f.lock()->EntryID()));
  }

  EXPECT_EQ(Describe(*copy), Describe(source));
  EXPECT_NE(copy->FindMessage(mail->EntryID()), nullptr);
  // The copy must have recorded no faults for save operations.
  EXPECT_EQ(copy->Faults().Count(Op::Save), 0);
}

}  // namespace
