/*
 * Keeps a session's stores and a registry of folder and message identifiers, and carries out the
 * opens and sends that go through fault injection. AddStore derives a store's sixteen unique bytes
 * by hashing its name, and NewEntryId builds entry identifiers from those bytes, a kind letter and
 * a session-wide serial. The registry maps hexadecimal identifiers, without regard to case, to
 * weak pointers, so objects that are gone read as absent. Opens and Send call m_Faults.Check
 * before their work and m_Faults.Done only once it has succeeded.
 */
#include "host/mapi/Session.h"

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/mapi/Folder.h"
#include "host/mapi/Message.h"
#include "host/mapi/PropValue.h"
#include "host/mapi/Store.h"
#include "host/mapi/Tags.h"
#include "host/win/Clock.h"

namespace mapi {

namespace {
std::shared_ptr<Session>& CurrentSlot() {
  // One slot per process; it holds no session until SetCurrent, and Current returns a shared copy
  // of what it holds.
  static std::shared_ptr<Session> current;
  return current;
}

std::uint64_t Fnv(const std::string& s, std::uint64_t seed) {
  // Each byte is xor-ed in and then multiplied, wrapping modulo 2^64; the seed changes the start
  // value, so one name hashes differently under different seeds.
  std::uint64_t h = 1469598103934665603ull ^ seed;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string Bytes64(std::uint64_t v) {
  std::string out(8, '\0');
  // Big-endian, with the lowest byte last: 0x0102 gives six zero bytes and then 01 02.
  for (int i = 7; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = static_cast<char>(v & 0xFF);
    v >>= 8;
  }
  return out;
}
}  // namespace

std::shared_ptr<Session> Session::Create() {
  return std::shared_ptr<Session>(new Session());
}

std::shared_ptr<Session> Session::Current() {
  return CurrentSlot();
}

void Session::SetCurrent(std::shared_ptr<Session> session) {
  CurrentSlot() = std::move(session);
}

std::shared_ptr<Store> Session::AddStore(const std::string& name, const std::string& storeId,
                                         const std::string& rootEntryId) {
  // Works only on a session owned by a shared_ptr, which the private constructor and Create
  // ensure.
  auto self = std::static_pointer_cast<Session>(shared_from_this());
  // Two hashes of the name, seeded with the count of stores so far, so adding the same name again
  // hashes it under other seeds.
  std::string uid = Bytes64(Fnv(name, m_Stores.size())) + Bytes64(Fnv(name, 0x5354 + m_Stores.size()));
  // With no identifier given it is four zero bytes, the text TVLSTORE and the uid, 28 bytes in
  // all; a given identifier must be hexadecimal text or it raises.
  std::string idBytes = storeId.empty() ? std::string(4, '\0') + "TVLSTORE" + uid : FromHex(storeId);
  if (FindStore(ToHex(idBytes)))
    com::Raise(com::errDuplicateKey, "mapi", "A store with this identifier exists");
  if (!rootEntryId.empty() && IdInUse(rootEntryId))
    com::Raise(com::errDuplicateKey, "mapi", "An object with this identifier exists");
  auto store = Store::Create(self, name, idBytes, uid,
                             rootEntryId.empty() ? NewEntryId(uid, 'F') : FromHex(rootEntryId));
  m_Stores.push_back(store);
  return store;
}

std::shared_ptr<Store> Session::DefaultStore() const {
  // An unset default, or one whose store is gone, falls back to the first store added; with no
  // stores the result is null.
  if (auto s = m_DefaultStore.lock()) return s;
  return m_Stores.empty() ? nullptr : m_Stores.front();
}

std::shared_ptr<Store> Session::FindStore(const std::string& storeId) const {
  for (auto& s : m_Stores)
    if (com::IEquals(s->StoreID(), storeId)) return s;
  return nullptr;
}

std::shared_ptr<Message> Session::FindMessage(const std::string& entryId, const std::string& storeId) const {
  auto it = m_MessageIds.find(entryId);
  if (it == m_MessageIds.end()) return nullptr;
  auto m = it->second.lock();
  // An expired entry or a deleted item reads as absent, although its identifier stays registered.
  if (!m || m->IsDeleted()) return nullptr;
  if (!storeId.empty() && !com::IEquals(m->StoreID(), storeId)) return nullptr;
  return m;
}

std::shared_ptr<Folder> Session::FindFolder(const std::string& entryId, const std::string& storeId) const {
  auto it = m_FolderIds.find(entryId);
  if (it == m_FolderIds.end()) return nullptr;
  auto f = it->second.lock();
  if (!f) return nullptr;
  if (!storeId.empty() && !com::IEquals(f->StoreID(), storeId)) return nullptr;
  return f;
}

std::shared_ptr<Message> Session::OpenMessage(const std::string& entryId, const std::string& storeId) {
  auto m = entryId.empty() ? nullptr : FindMessage(entryId, storeId);
  // The fault check runs before the not-found check, so an injected fault fires even for an
  // unknown or empty identifier.
  m_Faults.Check(Operation{Op::OpenItem, m.get(), nullptr, 0, entryId});
  if (!m) com::Raise(errNotFound, "mapi", "The operation failed.  An object could not be found.");
  m_Faults.Done(Op::OpenItem);
  return m->Open();
}

std::shared_ptr<Folder> Session::OpenFolder(const std::string& entryId, const std::string& storeId) {
  auto f = entryId.empty() ? nullptr : FindFolder(entryId, storeId);
  m_Faults.Check(Operation{Op::OpenFolder, nullptr, f.get(), 0, entryId});
  if (!f) com::Raise(errNotFound, "mapi", "The operation failed.  An object could not be found.");
  f->CheckReachable();
  m_Faults.Done(Op::OpenFolder);
  return f;
}

namespace {
// A default folder found (none when there is none), as an open gives it.
const std::shared_ptr<Folder>& Reached(const std::shared_ptr<Folder>& f) {
  // A missing default folder raises errInvalidCall, not the errNotFound that an open by identifier
  // raises.
  if (!f) com::Raise(com::errInvalidCall, "mapi", "The default folder does not exist.");
  f->CheckReachable();
  return f;
}
}  // namespace

std::shared_ptr<Folder> Session::OpenDefaultFolder(std::int32_t number) {
  auto store = DefaultStore();
  auto f = store ? store->DefaultFolder(number) : nullptr;
  m_Faults.Check(Operation{Op::OpenFolder, nullptr, f.get(), number, std::to_string(number)});
  Reached(f);
  m_Faults.Done(Op::OpenFolder);
  return f;
}

std::shared_ptr<Folder> Session::ClientDefaultFolder(std::int32_t number) const {
  auto store = DefaultStore();
  return Reached(store ? store->DefaultFolder(number) : nullptr);
}

void Session::Send(const std::shared_ptr<Message>& message) {
  message->CheckAlive();
  m_Faults.Check(Operation{Op::Send, message.get(), nullptr, 0, {}});
  message->SetProp(PR_MESSAGE_FLAGS,
                   (message->Prop(PR_MESSAGE_FLAGS).AsLong() & ~MSGFLAG_UNSENT) | MSGFLAG_READ);
  message->SetProp(PR_CLIENT_SUBMIT_TIME, Now());
  auto store = DefaultStore();
  auto sent = store ? store->DefaultFolder(olFolderSentMail) : nullptr;
  // A move carries the object's changes with the item; an item that stays saves them.
  const bool moves = sent && message->IsSaved() && message->Parent() != sent;
  if (!moves) message->Save();
  if (sent && message->Parent() != sent) message->MoveTo(sent);
  m_Faults.Done(Op::Send);
}

com::Date Session::Now() const {
  return win::Now();
}

std::string Session::NewEntryId(const std::string& storeUid, char kind) {
  for (;;) {
    // The serial is shared by all stores and goes up even when a candidate is already in use, so
    // no value is tried twice before it wraps.
    ++m_Serial;
    // Four zero bytes, the uid, three zero bytes, the kind letter and four serial bytes high
    // first: serial 258 ends in 00 00 01 02.
    std::string bytes = std::string(4, '\0') + storeUid + std::string(3, '\0') + kind;
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((m_Serial >> shift) & 0xFF);
    if (!IdInUse(ToHex(bytes))) return bytes;
  }
}

void Session::RegisterMessage(const std::string& entryId, const std::shared_ptr<Message>& m) {
  m_MessageIds[entryId] = m;
}

void Session::RegisterFolder(const std::string& entryId, const std::shared_ptr<Folder>& f) {
  m_FolderIds[entryId] = f;
}

void Session::Unregister(const std::string& entryId) {
  m_MessageIds.erase(entryId);
  m_FolderIds.erase(entryId);
}

bool Session::IdInUse(const std::string& entryId) const {
  // An identifier stays in use even after its object is gone, until Unregister erases it.
  return m_MessageIds.count(entryId) > 0 || m_FolderIds.count(entryId) > 0;
}

}  // namespace mapi
