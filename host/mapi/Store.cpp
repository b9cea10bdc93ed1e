#include "host/mapi/Store.h"

#include "host/com/Text.h"
#include "host/mapi/Folder.h"
#include "host/mapi/PropValue.h"
#include "host/mapi/Session.h"
#include "host/mapi/Tags.h"

namespace mapi {

std::shared_ptr<Store> Store::Create(const std::shared_ptr<Session>& session, const std::string& name,
                                     const std::string& storeIdBytes, const std::string& uid,
                                     const std::string& rootEntryIdBytes) {
  auto s = std::shared_ptr<Store>(new Store());
  s->m_Session = session;
  s->m_Name = name;
  s->m_StoreIdBytes = storeIdBytes;
  s->m_Uid = uid;
  s->m_Root = Folder::Create(s, nullptr, name, olMailItem, rootEntryIdBytes);
  return s;
}

std::string Store::StoreID() const {
  return ToHex(m_StoreIdBytes);
}

std::shared_ptr<Folder> Store::DefaultFolder(std::int32_t number) const {
  auto it = m_Defaults.find(number);
  return it == m_Defaults.end() ? nullptr : it->second.lock();
}

void Store::SetDefaultFolder(std::int32_t number, const std::shared_ptr<Folder>& folder) {
  m_Defaults[number] = folder;
}

std::int32_t Store::NamedTag(const std::string& guid, const PropName& name, bool create) {
  std::string key = com::UCase(guid) + "|" + name.Key();
  if (auto it = m_NamedIndex.find(key); it != m_NamedIndex.end()) return MakeTag(it->second, 0);
  if (!create) return 0;
  std::uint32_t id = kFirstNamedId + static_cast<std::uint32_t>(m_Named.size());
  m_Named.push_back(NamedEntry{com::UCase(guid), name, id});
  m_NamedIndex[key] = id;
  return MakeTag(id, 0);
}

const Store::NamedEntry* Store::NamedById(std::uint32_t id) const {
  if (id < kFirstNamedId || id - kFirstNamedId >= m_Named.size()) return nullptr;
  return &m_Named[id - kFirstNamedId];
}

}  // namespace mapi
