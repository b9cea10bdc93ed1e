/*
 * Implements items as a shared StoredItem, which holds the saved state every object opened on the
 * item points at, plus per-object pending changes in m_Changes. Reads go through Current, which
 * prefers this object's changes. The first write copies the saved content into m_Changes through
 * Edited, so other objects keep seeing only saved data. Commit moves the changes into the shared
 * item, gives a new item its identifier and listed object, and raises folder notifications. Save,
 * CopyTo and MoveTo wrap Commit in reachability and fault-injection checks, while Restore commits
 * without stamps or events.
 */
#include "host/mapi/Message.h"

#include <algorithm>

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/mapi/Folder.h"
#include "host/mapi/ItemFields.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"

namespace mapi {

namespace {
// A read matches when no type is asked for or the types are equal. The two string types match each
// other, as do the two string-list types, so a PT_STRING8 value reads through a PT_UNICODE tag;
// any other mismatch makes Prop give nothing.
bool TypesCompatible(std::int32_t stored, std::int32_t wanted) {
  if (wanted == PT_UNSPECIFIED || stored == wanted) return true;
  auto isText = [](std::int32_t t) { return t == PT_STRING8 || t == PT_UNICODE; };
  auto isList = [](std::int32_t t) { return t == PT_MV_STRING8 || t == PT_MV_UNICODE; };
  return (isText(stored) && isText(wanted)) || (isList(stored) && isList(wanted));
}

// Chooses the stored type for a value written under a PT_UNSPECIFIED tag: a std::string becomes
// PT_STRING8 and a StringList PT_MV_STRING8, while an unlisted alternative yields PT_UNSPECIFIED.
std::int32_t InferType(const PropValue& v) {
  return std::visit(
      [](const auto& x) -> std::int32_t {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, bool>)
          return PT_BOOLEAN;
        else if constexpr (std::is_same_v<T, std::int32_t>)
          return PT_LONG;
        else if constexpr (std::is_same_v<T, double>)
          return PT_DOUBLE;
        else if constexpr (std::is_same_v<T, std::string>)
          return PT_STRING8;
        else if constexpr (std::is_same_v<T, com::Date>)
          return PT_SYSTIME;
        else if constexpr (std::is_same_v<T, Binary>)
          return PT_BINARY;
        else if constexpr (std::is_same_v<T, StringList>)
          return PT_MV_STRING8;
        else
          return PT_UNSPECIFIED;
      },
      v.value());
}
}  // namespace

// The new item is unsaved and has no identifier. Its class and MSGFLAG_UNSENT go straight into the
// saved content, so every object opened on it reads them before any save.
std::shared_ptr<Message> Message::Create(const std::shared_ptr<Store>& store,
                                         const std::shared_ptr<Folder>& folder,
                                         const std::string& messageClass) {
  auto item = std::make_shared<StoredItem>();
  item->Store = store;
  item->Folder = folder;
  PutProp(item->Held, PR_MESSAGE_CLASS, messageClass);
  PutProp(item->Held, PR_MESSAGE_FLAGS, MSGFLAG_UNSENT);
  return std::shared_ptr<Message>(new Message(std::move(item)));
}

// Shares m_Item but starts with no changes, so it reads the saved content and keeps its own writes
// apart until it saves.
std::shared_ptr<Message> Message::Open() const {
  return std::shared_ptr<Message>(new Message(m_Item));
}

// The saved content is copied once, at the first write; later writes on this object go to that
// copy until Commit or Discard clears it.
Message::Content& Message::Edited() {
  if (!m_Changes) m_Changes = m_Item->Held;
  return *m_Changes;
}

std::shared_ptr<Session> Message::GetSession() const {
  auto store = GetStore();
  return store ? store->GetSession() : nullptr;
}

Session& Message::RequireSession() const {
  auto s = GetSession();
  if (!s) com::Raise(com::errObjectNotSet);
  return *s;
}

FaultInjector& Message::Faults() const {
  return RequireSession().Faults();
}

void Message::SetEntryIdBytes(std::string bytes) {
  m_Item->EntryId = ToHex(bytes);
  m_Item->EntryIdBytes = std::move(bytes);
}

// Refused after the first save and for an identifier the session already uses. The hex text is
// turned into bytes, and the stored hex form is rebuilt from those bytes.
void Message::AssignEntryID(const std::string& entryId) {
  if (IsSaved()) com::Raise(com::errInvalidCall, "mapi", "The item already has an identifier");
  if (RequireSession().IdInUse(entryId))
    com::Raise(com::errDuplicateKey, "mapi", "An object with this identifier exists");
  SetEntryIdBytes(FromHex(entryId));
}

std::string Message::StoreID() const {
  auto store = GetStore();
  return store ? store->StoreID() : std::string();
}

void Message::CheckAlive() const {
  if (IsDeleted()) com::Raise(errMovedOrDeleted, "mapi", "The item has been moved or deleted.");
}

PropValue Message::Prop(std::int32_t tag) const {
  std::uint32_t id = PropIdOf(tag);
  // PR_ENTRYID is answered from the identifier bytes rather than the bag, so it reads empty until
  // an identifier is assigned or the item is saved.
  if (id == PropIdOf(PR_ENTRYID))
    return EntryIdBytes().empty() ? PropValue() : PropValue(Binary{EntryIdBytes()});
  const auto& props = Props();
  auto it = props.find(id);
  // Id 0 never reads, and a stored value whose type does not match the tag reads as nothing rather
  // than raising an error.
  if (it == props.end() || id == 0) return {};
  if (!TypesCompatible(it->second.first, PropTypeOf(tag))) return {};
  return it->second.second;
}

void Message::SetProp(std::int32_t tag, const PropValue& value) {
  PutProp(Edited(), tag, value);
}

void Message::PutProp(Content& content, std::int32_t tag, const PropValue& value) {
  std::uint32_t id = PropIdOf(tag);
  // Id 0 and PR_ENTRYID are refused because the identifier lives outside the bag.
  if (id == 0 || id == PropIdOf(PR_ENTRYID))
    com::Raise(errNoSupport, "mapi", "The property cannot be written.");
  // An empty value removes the entry, so HasProp gives false afterwards.
  if (value.IsEmpty()) {
    content.Props.erase(id);
    return;
  }
  std::int32_t type = PropTypeOf(tag);
  // Under PT_UNSPECIFIED the value decides the type, so an int32 is stored as PT_LONG; the value
  // is then converted to that type before it is kept.
  if (type == PT_UNSPECIFIED) type = InferType(value);
  content.Props[id] = {type, value.CoercedTo(type)};
}

bool Message::HasProp(std::int32_t tag) const {
  return !Prop(tag).IsEmpty();
}

PropValue Message::GetPropChecked(std::int32_t tag) {
  return ReadChecked(tag, {}, [&] { return Prop(tag); });
}

void Message::SetPropChecked(std::int32_t tag, const PropValue& value) {
  CheckAlive();
  auto& session = RequireSession();
  // The fault check runs before the write, so a raised fault leaves the object unchanged; Done is
  // reached only after the write.
  session.Faults().Check(Operation{Op::SetProp, this, nullptr, tag, {}});
  SetProp(tag, value);
  session.Faults().Done(Op::SetProp);
}

PropValue Message::Named(const std::string& guid, const PropName& name, std::int32_t type) const {
  auto store = GetStore();
  if (!store) return {};
  // Reading does not create a name mapping (false), so an unknown name gives nothing, whereas
  // SetNamed creates one (true). The type is ORed into the named tag.
  std::int32_t tag = store->NamedTag(guid, name, false);
  return tag == 0 ? PropValue() : Prop(tag | type);
}

void Message::SetNamed(const std::string& guid, const PropName& name, std::int32_t type,
                       const PropValue& value) {
  auto store = GetStore();
  if (!store) com::Raise(com::errObjectNotSet);
  SetProp(store->NamedTag(guid, name, true) | type, value);
}

std::string Message::Subject() const {
  return Prop(PR_SUBJECT).AsString();
}
void Message::SetSubject(const std::string& s) {
  SetProp(PR_SUBJECT, s);
}
std::string Message::Body() const {
  return Prop(PR_BODY).AsString();
}
void Message::SetBody(const std::string& s) {
  SetProp(PR_BODY, s);
}

void Message::SetSender(const std::string& name, const std::string& address, const std::string& addressType,
                        const std::string& smtpAddress) {
  SetProp(PR_SENDER_NAME, name);
  SetProp(PR_SENDER_EMAIL_ADDRESS, address);
  SetProp(PR_SENDER_ADDRTYPE, addressType);
  // When no SMTP address is given and the type is "SMTP" in any case, the address itself is stored
  // as the SMTP address; otherwise smtpAddress is stored as given.
  SetNamed(PSETID_ClientFields, "SenderSmtpAddress", PT_STRING8,
           smtpAddress.empty() && com::IEquals(addressType, "SMTP") ? address : smtpAddress);
}

std::string Message::SenderSmtpAddress() const {
  return Named(PSETID_ClientFields, "SenderSmtpAddress", PT_STRING8).AsString();
}

void Message::AddRecipient(Recipient r) {
  Edited().Recipients.push_back(std::move(r));
}

void Message::AddAttachment(Attachment a) {
  Edited().Attachments.push_back(std::move(a));
}

void Message::AddLink(LinkRef link) {
  Edited().Links.push_back(std::move(link));
}

const Recipient& Message::RecipientAt(std::size_t index) const {
  if (index >= Recipients().size()) com::Raise(com::errSubscript);
  return Recipients()[index];
}

Recipient& Message::EditRecipient(std::size_t index) {
  // Called only for its range check, which raises errSubscript before Edited copies anything.
  RecipientAt(index);
  return Edited().Recipients[index];
}

void Message::RemoveAttachment(std::size_t index) {
  if (index >= Attachments().size()) com::Raise(com::errSubscript);
  auto& list = Edited().Attachments;
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
}

void Message::RemoveLink(std::size_t index) {
  if (index >= Links().size()) com::Raise(com::errSubscript);
  auto& list = Edited().Links;
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
}

int Message::FindUserProp(const std::string& name) const {
  const auto& props = UserProps();
  for (std::size_t i = 0; i < props.size(); ++i)
    if (com::IEquals(props[i].Name, name)) return static_cast<int>(i);
  return -1;
}

int Message::AddUserProp(const std::string& name, std::int32_t type, bool addToFolderFields) {
  CheckAlive();
  auto& session = RequireSession();
  // A fault check that returns false makes the call give -1 without adding anything.
  if (!session.Faults().Check(Operation{Op::AddUserProperty, this, nullptr, 0, name})) return -1;
  // An empty name, or one already present when compared without case, is refused.
  if (name.empty() || FindUserProp(name) >= 0)
    com::Raise(com::errInvalidCall, "mapi", "The property \"" + name + "\" cannot be added.");
  auto& props = Edited().UserProps;
  props.push_back(UserProp{name, type, UserProp::Initial(type)});
  // The folder field is added at once, even though the property itself stays in this object's
  // unsaved changes.
  if (addToFolderFields)
    if (auto folder = Parent()) folder->AddUserField(name, type);
  session.Faults().Done(Op::AddUserProperty);
  // The new property is last, so its index is the size minus one.
  return static_cast<int>(props.size()) - 1;
}

void Message::SetUserPropValue(std::size_t index, const com::Variant& value) {
  if (index >= UserProps().size()) com::Raise(com::errSubscript);
  auto& prop = Edited().UserProps[index];
  // The value is converted to the type the property was added with.
  prop.Value = UserProp::Coerce(prop.Type, value);
}

void Message::RemoveUserProp(std::size_t index) {
  if (index >= UserProps().size()) com::Raise(com::errSubscript);
  auto& props = Edited().UserProps;
  props.erase(props.begin() + static_cast<std::ptrdiff_t>(index));
}

// The session, folder and store are all required. The pending changes replace the saved content
// wholesale, so anything saved through another object since this object's first write is
// overwritten.
void Message::Commit(bool raiseEvents, bool stamp) {
  auto folder = Parent();
  auto store = GetStore();
  auto& session = RequireSession();
  if (!folder || !store) com::Raise(com::errObjectNotSet);
  com::Date now = session.Now();
  auto& item = *m_Item;
  if (m_Changes) item.Held = std::move(*m_Changes);
  m_Changes.reset();
  // On the first commit only, the creation time is stamped if absent, a fresh identifier is made
  // unless one was assigned, and the listed object is registered and inserted.
  if (!item.Saved) {
    if (stamp && !HasProp(PR_CREATION_TIME)) PutProp(item.Held, PR_CREATION_TIME, now);
    if (item.EntryIdBytes.empty()) SetEntryIdBytes(session.NewEntryId(store->Uid(), 'M'));
    // The store's own object, apart from this one, which its holder may go on writing to.
    auto listed = Open();
    item.Listed = listed;
    // Registration uses the identifier set just above, so the identifier must exist before this
    // step.
    session.RegisterMessage(EntryID(), listed);
    item.Saved = true;
    // A new item's modification time is stamped only when stamp is true; Restore passes false so a
    // loaded item keeps its stored times.
    if (stamp) PutProp(item.Held, PR_LAST_MODIFICATION_TIME, now);
    folder->Insert(listed);
    if (raiseEvents) folder->MessageAdded.Raise(listed);
  } else {
    // Every later commit stamps the modification time, whatever stamp says.
    PutProp(item.Held, PR_LAST_MODIFICATION_TIME, now);
    if (raiseEvents) folder->MessageChanged.Raise(StoreObject());
  }
}

void Message::Save() {
  CheckAlive();
  auto folder = Parent();
  if (!folder) com::Raise(com::errObjectNotSet);
  folder->CheckReachable();
  auto& session = RequireSession();
  session.Faults().Changing();
  session.Faults().Check(Operation{Op::Save, this, folder.get(), 0, {}});
  // Changing and the Save check run before Commit, so a fault leaves the store as it was while
  // this object keeps its changes.
  Commit(true);
  session.Faults().Done(Op::Save);
}

std::shared_ptr<Message> Message::CopyTo(const std::shared_ptr<Folder>& folder) {
  CheckAlive();
  if (!folder) com::Raise(com::errObjectNotSet);
  if (auto src = Parent()) src->CheckReachable();
  folder->CheckReachable();
  auto& session = RequireSession();
  session.Faults().Changing();
  session.Faults().Check(Operation{Op::Copy, this, folder.get(), 0, {}});
  auto copy = Create(folder->GetStore(), folder, MessageClass());
  // The copy leaves out creation and modification times, so its Commit stamps fresh ones; user
  // properties go along with it.
  CopyContentTo(*copy, true, {PR_CREATION_TIME, PR_LAST_MODIFICATION_TIME});
  copy->Commit(true);
  session.Faults().Done(Op::Copy);
  return copy;
}

std::shared_ptr<Message> Message::MoveTo(const std::shared_ptr<Folder>& folder) {
  CheckAlive();
  if (!folder) com::Raise(com::errObjectNotSet);
  auto src = Parent();
  if (!src) com::Raise(com::errObjectNotSet);
  src->CheckReachable();
  folder->CheckReachable();
  auto& session = RequireSession();
  session.Faults().Changing();
  session.Faults().Check(Operation{Op::Move, this, folder.get(), 0, {}});
  auto self = Self();
  // An unsaved item is committed first, so it has a listed object and an identifier that can be
  // unregistered below.
  if (!IsSaved()) Commit(true);
  // A move into the item's own folder ends here and returns this same object, with no new
  // identifier.
  if (folder == src) {
    session.Faults().Done(Op::Move);
    return self;
  }
  auto quirks = session.Behaviour();
  auto moved = Create(folder->GetStore(), folder, MessageClass());
  // Only the modification time is left out, so the moved item keeps its creation time.
  CopyContentTo(*moved, true, {PR_LAST_MODIFICATION_TIME});
  if (quirks.MoveDropsLinks) moved->Edited().Links.clear();
  // A converting folder retypes only items outside its default class: "IPM.Note.X" moved where the
  // default class is "IPM.Note" stays as it is.
  if (folder->ConvertsMovedItems()) {
    std::string cls = ItemFields::DefaultMessageClass(folder->DefaultItemType());
    if (!ItemFields::IsOfClass(MessageClass(), cls)) {
      // The converted item carries the item it was made from, whose own
      // attachments travel inside it.
      moved->SetMessageClass(cls);
      moved->Edited().Attachments.clear();
      moved->AddAttachment(Attachment{Subject(), {}, olEmbeddeditem, 0, {}, DetachedCopy()});
    }
  }
  // Unless the quirk keeps the source, the old item is removed, unregistered and marked deleted
  // before the moved one commits. The listed object is taken beforehand so the removal
  // notification can carry it.
  if (!quirks.MoveLeavesSource) {
    auto listed = StoreObject();
    src->Remove(self);
    session.Unregister(EntryID());
    m_Item->Deleted = true;
    src->MessageRemoved.Raise(listed);
  }
  moved->Commit(true);
  session.Faults().Done(Op::Move);
  return moved;
}

void Message::Delete() {
  CheckAlive();
  auto& session = RequireSession();
  // An unsaved item is only discarded, with no fault check or notification.
  if (!IsSaved()) {
    Discard();
    return;
  }
  auto folder = Parent();
  if (!folder) com::Raise(com::errObjectNotSet);
  folder->CheckReachable();
  session.Faults().Changing();
  session.Faults().Check(Operation{Op::Delete, this, folder.get(), 0, {}});
  auto listed = StoreObject();
  folder->Remove(Self());
  session.Unregister(EntryID());
  m_Item->Deleted = true;
  folder->MessageRemoved.Raise(listed);
  session.Faults().Done(Op::Delete);
}

void Message::Restore() {
  CheckAlive();
  if (IsSaved()) com::Raise(com::errInvalidCall, "mapi", "The item has been saved already");
  Commit(false, false);
}

void Message::Discard() {
  m_Changes.reset();
  // A saved item only loses this object's changes, while a never-saved one is marked deleted, so
  // CheckAlive refuses it from then on.
  if (!IsSaved()) m_Item->Deleted = true;
}

void Message::CopyContentTo(Message& target, bool withUserProps,
                            const std::vector<std::int32_t>& leaveOut) const {
  auto srcStore = GetStore();
  auto dstStore = target.GetStore();
  const auto& from = Current();
  auto& to = target.Edited();
  for (const auto& [id, entry] : from.Props) {
    bool skip = false;
    // Tags are compared by id only, so a left-out tag drops the property whatever its type.
    for (auto t : leaveOut) skip = skip || PropIdOf(t) == id;
    if (skip) continue;
    std::uint32_t targetId = id;
    // Named properties are remapped by set and name into the target store, creating the mapping
    // there. One whose name the source store does not know, or with no target store, is dropped.
    if (id >= kFirstNamedId) {
      const Store::NamedEntry* named = srcStore ? srcStore->NamedById(id) : nullptr;
      if (!named || !dstStore) continue;
      targetId = PropIdOf(dstStore->NamedTag(named->Guid, named->Name, true));
    }
    // Entries are overwritten by id; target properties that are absent from the source remain.
    to.Props[targetId] = entry;
  }
  to.Recipients = from.Recipients;
  to.Attachments.clear();
  for (const auto& a : from.Attachments) {
    Attachment c = a;
    // Embedded items are copied deeply, so the two items never share an embedded object.
    if (a.Embedded) c.Embedded = a.Embedded->DetachedCopy();
    to.Attachments.push_back(std::move(c));
  }
  to.Links = from.Links;
  to.SenderResolvable = from.SenderResolvable;
  // With withUserProps false, the target keeps its own user properties.
  if (withUserProps) to.UserProps = from.UserProps;
}

std::shared_ptr<Message> Message::DetachedCopy() const {
  // The copy shares the store but has no folder, so Save on it raises errObjectNotSet; the default
  // arguments copy every property and user property.
  auto item = std::make_shared<StoredItem>();
  item->Store = m_Item->Store;
  auto copy = std::shared_ptr<Message>(new Message(std::move(item)));
  CopyContentTo(*copy);
  return copy;
}

}  // namespace mapi
