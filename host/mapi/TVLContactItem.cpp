/*
 * Gives a contact item's fields and named-property identifiers as the library does, reading from
 * the stored message behind the item. The e-mail addresses go through the message's checked read
 * and the full name does not. GetIDsFromNames wraps the store's name lookup in fault injection,
 * and Invoke dispatches these fields by name, passing everything else to TVLSafeItem.
 */
#include "host/mapi/TVLContactItem.h"

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/mapi/ItemFields.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"

namespace mapi {

// The addresses are read from the store, as the library reads them: each a
// read that can fail.
std::string TVLContactItem::Email1Address() const {
  return Address("Email1Address");
}
std::string TVLContactItem::Email2Address() const {
  return Address("Email2Address");
}
std::string TVLContactItem::Email3Address() const {
  return Address("Email3Address");
}
std::string TVLContactItem::Address(const char* Field) const {
  const auto& m = StoredMessage();
  return m->ReadChecked(0, Field, [&] { return ItemFields::Get(*m, Field); }).AsString();
}
std::string TVLContactItem::FullName() const {
  return ItemFields::Get(*StoredMessage(), "FullName").AsString();
}

std::int32_t TVLContactItem::GetIDsFromNames(const std::string& guid, const PropName& name) {
  const auto& m = StoredMessage();
  auto store = m->GetStore();
  auto session = m->GetSession();
  // An item with no store or session left raises errObjectNotSet before any fault check.
  if (!store || !session) com::Raise(com::errObjectNotSet);
  // The operation's text is the name's key, so numbered name 5 gives "n:5"; an unknown name is
  // then created, not refused.
  session->Faults().Check(Operation{Op::NamedId, m.get(), nullptr, 0, name.Key()});
  auto tag = store->NamedTag(guid, name, true);
  session->Faults().Done(Op::NamedId);
  return tag;
}

com::Variant TVLContactItem::Invoke(std::string_view name, com::Args& args) {
  // Only calls with no arguments to the four fields are handled here, matching names without
  // regard to case; everything else goes to TVLSafeItem.
  if (args.empty()) {
    if (com::IEquals(name, "Email1Address")) return Email1Address();
    if (com::IEquals(name, "Email2Address")) return Email2Address();
    if (com::IEquals(name, "Email3Address")) return Email3Address();
    if (com::IEquals(name, "FullName")) return FullName();
  }
  return TVLSafeItem::Invoke(name, args);
}

}  // namespace mapi
