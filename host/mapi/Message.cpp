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
bool TypesCompatible(std::int32_t stored, std::int32_t wanted) {
  if (wanted == PT_UNSPECIFIED || stored == wanted) return true;
  auto isText = [](std::int32_t t) { return t == PT_STRING8 || t == PT_UNICODE; };
  auto isList = [](std::int32_t t) { return t == PT_MV_STRING8 || t == PT_MV_UNICODE; };
  return (isText(stored) && isText(wanted)) || (isList(stored) && isList(wanted));
}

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

std::shared_ptr<Message> Message::Create(const std::shared_ptr<Store>& store,
                                         const std::shared_ptr<Folder>& folder,
                                         const std::string& messageClass) {
  auto m = std::shared_ptr<Message>(new Message());
  m->m_Store = store;
  m->m_Folder = folder;
  m->PutProp(PR_MESSAGE_CLASS, messageClass);
  m->PutProp(PR_MESSAGE_FLAGS, MSGFLAG_UNSENT);
  return m;
}

std::shared_ptr<Session> Message::GetSession() const {
  auto store = m_Store.lock();
  return store ? store->GetSession() : nullptr;
}

Session& Message::RequireSession() const {
  auto s = GetSession();
  if (!s) com::Raise(com::errObjectNotSet);
  return *s;
}

std::string Message::EntryID() const {
  return ToHex(m_EntryIdBytes);
}

void Message::AssignEntryID(const std::string& entryId) {
  if (m_Saved) com::Raise(com::errInvalidCall, "mapi", "The item already has an identifier");
  if (RequireSession().IdInUse(entryId))
    com::Raise(com::errDuplicateKey, "mapi", "An object with this identifier exists");
  m_EntryIdBytes = FromHex(entryId);
}

std::string Message::StoreID() const {
  auto store = m_Store.lock();
  return store ? store->StoreID() : std::string();
}

void Message::CheckAlive() const {
  if (m_Deleted) com::Raise(errMovedOrDeleted, "mapi", "The item has been moved or deleted.");
}

PropValue Message::Prop(std::int32_t tag) const {
  std::uint32_t id = PropIdOf(tag);
  if (id == PropIdOf(PR_ENTRYID))
    return m_EntryIdBytes.empty() ? PropValue() : PropValue(Binary{m_EntryIdBytes});
  auto it = m_Props.find(id);
  if (it == m_Props.end() || id == 0) return {};
  if (!TypesCompatible(it->second.first, PropTypeOf(tag))) return {};
  return it->second.second;
}

void Message::Changing() {
  if (m_Saved) RequireSession().Faults().Changing();
}

void Message::SetProp(std::int32_t tag, const PropValue& value) {
  Changing();
  PutProp(tag, value);
}

void Message::PutProp(std::int32_t tag, const PropValue& value) {
  std::uint32_t id = PropIdOf(tag);
  if (id == 0 || id == PropIdOf(PR_ENTRYID))
    com::Raise(errNoSupport, "mapi", "The property cannot be written.");
  if (value.IsEmpty()) {
    m_Props.erase(id);
    return;
  }
  std::int32_t type = PropTypeOf(tag);
  if (type == PT_UNSPECIFIED) type = InferType(value);
  m_Props[id] = {type, value.CoercedTo(type)};
}

bool Message::HasProp(std::int32_t tag) const {
  return !Prop(tag).IsEmpty();
}

PropValue Message::GetPropChecked(std::int32_t tag) {
  CheckAlive();
  auto& session = RequireSession();
  session.Faults().Check(Operation{Op::GetProp, this, nullptr, tag, {}});
  auto v = Prop(tag);
  session.Faults().Done(Op::GetProp);
  return v;
}

void Message::SetPropChecked(std::int32_t tag, const PropValue& value) {
  CheckAlive();
  auto& session = RequireSession();
  session.Faults().Check(Operation{Op::SetProp, this, nullptr, tag, {}});
  SetProp(tag, value);
  session.Faults().Done(Op::SetProp);
}

PropValue Message::Named(const std::string& guid, const PropName& name, std::int32_t type) const {
  auto store = m_Store.lock();
  if (!store) return {};
  std::int32_t tag = store->NamedTag(guid, name, false);
  return tag == 0 ? PropValue() : Prop(tag | type);
}

void Message::SetNamed(const std::string& guid, const PropName& name, std::int32_t type,
                       const PropValue& value) {
  auto store = m_Store.lock();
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
  SetNamed(PSETID_ClientFields, "SenderSmtpAddress", PT_STRING8,
           smtpAddress.empty() && com::IEquals(addressType, "SMTP") ? address : smtpAddress);
}

std::string Message::SenderSmtpAddress() const {
  return Named(PSETID_ClientFields, "SenderSmtpAddress", PT_STRING8).AsString();
}

void Message::AddRecipient(Recipient r) {
  Changing();
  m_Recipients.push_back(std::move(r));
}

void Message::AddAttachment(Attachment a) {
  Changing();
  m_Attachments.push_back(std::move(a));
}

void Message::AddLink(LinkRef link) {
  Changing();
  m_Links.push_back(std::move(link));
}

Recipient& Message::RecipientAt(std::size_t index) {
  if (index >= m_Recipients.size()) com::Raise(com::errSubscript);
  return m_Recipients[index];
}

void Message::RemoveAttachment(std::size_t index) {
  if (index >= m_Attachments.size()) com::Raise(com::errSubscript);
  Changing();
  m_Attachments.erase(m_Attachments.begin() + static_cast<std::ptrdiff_t>(index));
}

void Message::RemoveLink(std::size_t index) {
  if (index >= m_Links.size()) com::Raise(com::errSubscript);
  Changing();
  m_Links.erase(m_Links.begin() + static_cast<std::ptrdiff_t>(index));
}

int Message::FindUserProp(const std::string& name) const {
  for (std::size_t i = 0; i < m_UserProps.size(); ++i)
    if (com::IEquals(m_UserProps[i].Name, name)) return static_cast<int>(i);
  return -1;
}

int Message::AddUserProp(const std::string& name, std::int32_t type, bool addToFolderFields) {
  CheckAlive();
  auto& session = RequireSession();
  Changing();
  if (!session.Faults().Check(Operation{Op::AddUserProperty, this, nullptr, 0, name})) return -1;
  if (name.empty() || FindUserProp(name) >= 0)
    com::Raise(com::errInvalidCall, "mapi", "The property \"" + name + "\" cannot be added.");
  m_UserProps.push_back(UserProp{name, type, UserProp::Initial(type)});
  if (addToFolderFields)
    if (auto folder = m_Folder.lock()) folder->AddUserField(name, type);
  session.Faults().Done(Op::AddUserProperty);
  return static_cast<int>(m_UserProps.size()) - 1;
}

void Message::SetUserPropValue(std::size_t index, const com::Variant& value) {
  if (index >= m_UserProps.size()) com::Raise(com::errSubscript);
  Changing();
  m_UserProps[index].Value = UserProp::Coerce(m_UserProps[index].Type, value);
}

void Message::RemoveUserProp(std::size_t index) {
  if (index >= m_UserProps.size()) com::Raise(com::errSubscript);
  Changing();
  m_UserProps.erase(m_UserProps.begin() + static_cast<std::ptrdiff_t>(index));
}

void Message::Commit(bool raiseEvents, bool stamp) {
  auto folder = m_Folder.lock();
  auto store = m_Store.lock();
  auto& session = RequireSession();
  if (!folder || !store) com::Raise(com::errObjectNotSet);
  com::Date now = session.Now();
  auto self = Self();
  if (!m_Saved) {
    if (stamp && !HasProp(PR_CREATION_TIME)) PutProp(PR_CREATION_TIME, now);
    if (m_EntryIdBytes.empty()) m_EntryIdBytes = session.NewEntryId(store->Uid(), 'M');
    session.RegisterMessage(EntryID(), self);
    m_Saved = true;
    if (stamp) PutProp(PR_LAST_MODIFICATION_TIME, now);
    folder->Insert(self);
    if (raiseEvents) folder->MessageAdded.Raise(self);
  } else {
    PutProp(PR_LAST_MODIFICATION_TIME, now);
    if (raiseEvents) folder->MessageChanged.Raise(self);
  }
}

void Message::Save() {
  CheckAlive();
  auto folder = m_Folder.lock();
  if (!folder) com::Raise(com::errObjectNotSet);
  folder->CheckReachable();
  auto& session = RequireSession();
  session.Faults().Changing();
  session.Faults().Check(Operation{Op::Save, this, folder.get(), 0, {}});
  Commit(true);
  session.Faults().Done(Op::Save);
}

std::shared_ptr<Message> Message::CopyTo(const std::shared_ptr<Folder>& folder) {
  CheckAlive();
  if (!folder) com::Raise(com::errObjectNotSet);
  if (auto src = m_Folder.lock()) src->CheckReachable();
  folder->CheckReachable();
  auto& session = RequireSession();
  session.Faults().Changing();
  session.Faults().Check(Operation{Op::Copy, this, folder.get(), 0, {}});
  auto copy = Create(folder->GetStore(), folder, MessageClass());
  CopyContentTo(*copy, true, {PR_CREATION_TIME, PR_LAST_MODIFICATION_TIME});
  copy->Commit(true);
  session.Faults().Done(Op::Copy);
  return copy;
}

std::shared_ptr<Message> Message::MoveTo(const std::shared_ptr<Folder>& folder) {
  CheckAlive();
  if (!folder) com::Raise(com::errObjectNotSet);
  auto src = m_Folder.lock();
  if (!src) com::Raise(com::errObjectNotSet);
  src->CheckReachable();
  folder->CheckReachable();
  auto& session = RequireSession();
  session.Faults().Changing();
  session.Faults().Check(Operation{Op::Move, this, folder.get(), 0, {}});
  auto self = Self();
  if (!m_Saved) Commit(true);
  if (folder == src) {
    session.Faults().Done(Op::Move);
    return self;
  }
  auto quirks = session.Behaviour();
  auto moved = Create(folder->GetStore(), folder, MessageClass());
  CopyContentTo(*moved, true, {PR_LAST_MODIFICATION_TIME});
  moved->m_SenderResolvable = m_SenderResolvable;
  if (quirks.MoveDropsLinks) moved->m_Links.clear();
  if (folder->ConvertsMovedItems()) {
    std::string cls = ItemFields::DefaultMessageClass(folder->DefaultItemType());
    if (!ItemFields::IsOfClass(MessageClass(), cls)) {
      // The converted item carries the item it was made from, whose own
      // attachments travel inside it.
      moved->SetMessageClass(cls);
      moved->m_Attachments.clear();
      moved->AddAttachment(Attachment{Subject(), {}, olEmbeddeditem, 0, {}, DetachedCopy()});
    }
  }
  if (!quirks.MoveLeavesSource) {
    src->Remove(self);
    session.Unregister(EntryID());
    m_Deleted = true;
    src->MessageRemoved.Raise(self);
  }
  moved->Commit(true);
  session.Faults().Done(Op::Move);
  return moved;
}

void Message::Delete() {
  CheckAlive();
  auto& session = RequireSession();
  if (!m_Saved) {
    Discard();
    return;
  }
  auto folder = m_Folder.lock();
  if (!folder) com::Raise(com::errObjectNotSet);
  folder->CheckReachable();
  session.Faults().Changing();
  session.Faults().Check(Operation{Op::Delete, this, folder.get(), 0, {}});
  auto self = Self();
  folder->Remove(self);
  session.Unregister(EntryID());
  m_Deleted = true;
  folder->MessageRemoved.Raise(self);
  session.Faults().Done(Op::Delete);
}

void Message::Restore() {
  CheckAlive();
  if (m_Saved) com::Raise(com::errInvalidCall, "mapi", "The item has been saved already");
  Commit(false, false);
}

void Message::Discard() {
  if (!m_Saved) m_Deleted = true;
}

void Message::CopyContentTo(Message& target, bool withUserProps,
                            const std::vector<std::int32_t>& leaveOut) const {
  auto srcStore = m_Store.lock();
  auto dstStore = target.m_Store.lock();
  for (const auto& [id, entry] : m_Props) {
    bool skip = false;
    for (auto t : leaveOut) skip = skip || PropIdOf(t) == id;
    if (skip) continue;
    std::uint32_t targetId = id;
    if (id >= kFirstNamedId) {
      const Store::NamedEntry* named = srcStore ? srcStore->NamedById(id) : nullptr;
      if (!named || !dstStore) continue;
      targetId = PropIdOf(dstStore->NamedTag(named->Guid, named->Name, true));
    }
    target.m_Props[targetId] = entry;
  }
  target.m_Recipients = m_Recipients;
  target.m_Attachments.clear();
  for (const auto& a : m_Attachments) {
    Attachment c = a;
    if (a.Embedded) c.Embedded = a.Embedded->DetachedCopy();
    target.m_Attachments.push_back(std::move(c));
  }
  target.m_Links = m_Links;
  target.m_SenderResolvable = m_SenderResolvable;
  if (withUserProps) target.m_UserProps = m_UserProps;
}

std::shared_ptr<Message> Message::DetachedCopy() const {
  auto copy = std::shared_ptr<Message>(new Message());
  copy->m_Store = m_Store;
  CopyContentTo(*copy);
  return copy;
}

}  // namespace mapi
