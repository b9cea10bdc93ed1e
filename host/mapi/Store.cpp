/*
 * Creates a store around its root folder, maps the client's default-folder numbers to folders, and
 * gives named properties consecutive identifiers. NamedTag looks a name up in an ordered index
 * and, when create is set, appends it to a list whose position gives its identifier, which
 * NamedById reads back.
 */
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
  s->m_StoreId = ToHex(storeIdBytes);
  s->m_Uid = uid;
  s->m_Root = Folder::Create(s, nullptr, name, olMailItem, rootEntryIdBytes);
  return s;
}

std::shared_ptr<Folder> Store::DefaultFolder(std::int32_t number) const {
  auto it = m_Defaults.find(number);
  // A folder that has expired gives null, as an unknown number does.
  return it == m_Defaults.end() ? nullptr : it->second.lock();
}

void Store::SetDefaultFolder(std::int32_t number, const std::shared_ptr<Folder>& folder) {
  m_Defaults[number] = folder;
}

int Store::Compare(std::string_view guid1, const PropName& name1, std::string_view guid2,
                   const PropName& name2) {
  // Names first: most of a store's names share one set, whose text is long.
  if (name1.IsNumber != name2.IsNumber) return name1.IsNumber ? 1 : -1;
  if (name1.IsNumber && name1.Id != name2.Id) return name1.Id < name2.Id ? -1 : 1;
  if (int c = name1.IsNumber ? 0 : name1.Name.compare(name2.Name)) return c;
  return com::ICompare(guid1, guid2);
}

std::int32_t Store::NamedTag(const std::string& guid, const PropName& name, bool create) {
  if (auto it = m_NamedIndex.find(NameRef(guid, name)); it != m_NamedIndex.end())
    return MakeTag(it->second, 0);
  if (!create) return 0;
  // Identifiers follow list positions from kFirstNamedId, so the third name created gets
  // kFirstNamedId + 2.
  std::uint32_t id = kFirstNamedId + static_cast<std::uint32_t>(m_Named.size());
  m_Named.push_back(NamedEntry{com::UCase(guid), name, id});
  m_NamedIndex.emplace(NameKey(guid, name), id);
  return MakeTag(id, 0);
}

const Store::NamedEntry* Store::NamedById(std::uint32_t id) const {
  // The lower bound is tested before subtracting, so an identifier below the first cannot wrap
  // round to a huge index.
  if (id < kFirstNamedId || id - kFirstNamedId >= m_Named.size()) return nullptr;
  return &m_Named[id - kFirstNamedId];
}

}  // namespace mapi
