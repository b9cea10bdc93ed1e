/*
 * Keeps an in-memory registry of two hives behind one lock and answers calls shaped like the
 * platform's registry functions, returning its result codes. Opening or creating walks the tree
 * from a parent handle, checks the requested rights against the deny rules for the full path, and
 * stores a Handle with the key, hive, path and granted rights under a new number. Later calls
 * resolve that number, refuse deleted keys, then test the granted rights. Test controls deny
 * rights by path prefix, raise on the next call of a named function, note value reads, and replace
 * the trees from export text or a file.
 */
#include "host/registry/Registry.h"

#include <algorithm>

#include "host/com/Error.h"
#include "host/registry/RegFile.h"
#include "host/win/Files.h"

namespace reg {

namespace {

// Rights that a read or write denial removes: 0x19 and 0x26.
constexpr std::uint32_t kReadRights = KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;
constexpr std::uint32_t kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK;

bool IsHive(HKEY key) {
  return key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE;
}

// Splits a key path into its names. A leading backslash is not a relative
// path and is refused; empty names between or after backslashes are skipped.
std::int32_t SplitPath(std::string_view path, std::vector<std::string>& names) {
  names.clear();
  if (!path.empty() && path.front() == '\\') return ERROR_BAD_PATHNAME;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) names.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return ERROR_SUCCESS;
}

// Compares name by name ignoring case, so a rule on Software also covers Software\Foo but not
// SoftwareX.
bool StartsWith(const std::vector<std::string>& path, const std::vector<std::string>& prefix) {
  if (prefix.size() > path.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (!com::IEquals(path[i], prefix[i])) return false;
  return true;
}

std::shared_ptr<Key> NewHive() {
  return std::make_shared<Key>();
}

}  // namespace

Registry& Registry::Instance() {
  static Registry registry;
  return registry;
}

Registry::Registry() : m_CurrentUser(NewHive()), m_LocalMachine(NewHive()) {}

// Any value other than HKEY_LOCAL_MACHINE maps to the current user tree; callers pass only hives
// here.
std::shared_ptr<Key>& Registry::Root(HKEY hive) {
  return hive == HKEY_LOCAL_MACHINE ? m_LocalMachine : m_CurrentUser;
}

bool Registry::Resolve(HKEY key, Handle& out) {
  // A hive number is never stored in m_Handles; it is resolved afresh on each call, losing only
  // rights denied by rules whose path is empty.
  if (IsHive(key)) {
    out = Handle{Root(key), key, {}, 0};
    out.granted = KEY_ALL_ACCESS & ~DeniedAccess(key, {});
    return true;
  }
  auto it = m_Handles.find(key);
  if (it == m_Handles.end()) return false;
  out = it->second;
  return true;
}

std::uint32_t Registry::DeniedAccess(HKEY hive, const std::vector<std::string>& path) const {
  std::uint32_t denied = 0;
  for (const auto& rule : m_Rules) {
    if (rule.hive != hive || !StartsWith(path, rule.path)) continue;
    if (rule.rights & kDenyRead) denied |= kReadRights;
    if (rule.rights & kDenyWrite) denied |= kWriteRights;
    if (rule.rights & kDenyDelete) denied |= DELETE;
  }
  return denied;
}

std::uint32_t Registry::Granted(const Handle& h) const {
  return h.granted;
}

HKEY Registry::AddHandle(Handle h) {
  HKEY id = m_NextHandle;
  m_NextHandle += 4;
  m_Handles.emplace(id, std::move(h));
  return id;
}

void Registry::RaiseIfArmed(std::string_view function) {
  // One-shot: the trigger is cleared before raising, so the next call proceeds normally; names
  // compare without regard to case.
  if (m_RaiseOn.empty() || !com::IEquals(m_RaiseOn, function)) return;
  m_RaiseOn.clear();
  com::Raise(m_RaiseNumber);
}

std::int32_t Registry::OpenOrCreate(HKEY parent, std::string_view subKey, std::uint32_t access, bool create,
                                    HKEY& result, std::uint32_t* disposition) {
  result = 0;
  Handle from;
  if (!Resolve(parent, from)) return ERROR_INVALID_HANDLE;
  if (from.key->deleted) return ERROR_KEY_DELETED;
  std::vector<std::string> names;
  if (auto rc = SplitPath(subKey, names); rc != ERROR_SUCCESS) return rc;

  // The new handle is granted exactly the requested access; deny rules added after opening do not
  // change that grant.
  Handle target{from.key, from.hive, from.path, access};
  std::size_t found = 0;
  // Walks the names that already exist; path records each key's stored spelling, not the caller's.
  for (; found < names.size(); ++found) {
    auto sub = target.key->FindSubKey(names[found]);
    if (!sub) break;
    target.key = sub;
    target.path.push_back(sub->name);
  }
  const bool missing = found < names.size();
  if (missing && !create) return ERROR_FILE_NOT_FOUND;
  // Depth counts only when something must be created: from a hive, 512 names may be created but
  // 513 fail.
  if (missing && from.path.size() + names.size() > kMaxKeyDepth) return ERROR_INVALID_PARAMETER;

  std::vector<std::string> fullPath = target.path;
  for (std::size_t i = found; i < names.size(); ++i) fullPath.push_back(names[i]);
  // Any requested right denied at the target path refuses the open even if the key exists;
  // KEY_READ under a read denial fails because both contain KEY_QUERY_VALUE.
  if (DeniedAccess(from.hive, fullPath) & access) return ERROR_ACCESS_DENIED;
  // Creating also needs the deepest existing key to allow subkey creation; rules are matched
  // against its path, so a denial lying deeper does not apply here.
  if (missing && (DeniedAccess(from.hive, target.path) & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;

  // Each missing name becomes a key in turn, so a\b\c under an empty parent creates three keys.
  for (std::size_t i = found; i < names.size(); ++i) {
    auto sub = std::make_shared<Key>();
    sub->name = names[i];
    target.key->subKeys.emplace(names[i], sub);
    target.key = sub;
    target.path.push_back(names[i]);
  }
  if (disposition) *disposition = missing ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  result = AddHandle(std::move(target));
  return ERROR_SUCCESS;
}

std::int32_t Registry::OpenKey(HKEY parent, std::string_view subKey, std::uint32_t access, HKEY& result) {
  std::lock_guard lock(m_Lock);
  RaiseIfArmed("OpenKey");
  return OpenOrCreate(parent, subKey, access, false, result, nullptr);
}

std::int32_t Registry::CreateKey(HKEY parent, std::string_view subKey, std::string_view /*keyClass*/,
                                 std::uint32_t options, std::uint32_t access, HKEY& result,
                                 std::uint32_t* disposition) {
  std::lock_guard lock(m_Lock);
  RaiseIfArmed("CreateKey");
  // Only non-volatile keys are accepted; result is zeroed as on every failure.
  if (options != REG_OPTION_NON_VOLATILE) {
    result = 0;
    return ERROR_INVALID_PARAMETER;
  }
  return OpenOrCreate(parent, subKey, access, true, result, disposition);
}

std::int32_t Registry::CloseKey(HKEY key) {
  std::lock_guard lock(m_Lock);
  RaiseIfArmed("CloseKey");
  // A hive number is always accepted and never counts as an open handle.
  if (IsHive(key)) return ERROR_SUCCESS;
  return m_Handles.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

std::int32_t Registry::QueryInfoKey(HKEY key, KeyInfo& info) {
  std::lock_guard lock(m_Lock);
  RaiseIfArmed("QueryInfoKey");
  Handle h;
  if (!Resolve(key, h)) return ERROR_INVALID_HANDLE;
  if (h.key->deleted) return ERROR_KEY_DELETED;
  if (!(Granted(h) & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  info = KeyInfo{};
  info.subKeys = static_cast<std::uint32_t>(h.key->subKeys.size());
  // Name lengths exclude the terminating zero, but maxValueLen includes it for strings: a
  // three-character string counts 4, a dword 4.
  for (const auto& [name, sub] : h.key->subKeys)
    info.maxSubKeyLen = std::max(info.maxSubKeyLen, static_cast<std::uint32_t>(sub->name.size()));
  info.values = static_cast<std::uint32_t>(h.key->values.size());
  for (const auto& v : h.key->values) {
    info.maxValueNameLen = std::max(info.maxValueNameLen, static_cast<std::uint32_t>(v.name.size()));
    std::size_t size = v.data.size() + (v.type == REG_SZ ? 1 : 0);
    info.maxValueLen = std::max(info.maxValueLen, static_cast<std::uint32_t>(size));
  }
  return ERROR_SUCCESS;
}

std::int32_t Registry::EnumKey(HKEY key, std::uint32_t index, std::span<char> name,
                               std::uint32_t& nameLength) {
  std::lock_guard lock(m_Lock);
  RaiseIfArmed("EnumKey");
  Handle h;
  if (!Resolve(key, h)) return ERROR_INVALID_HANDLE;
  if (h.key->deleted) return ERROR_KEY_DELETED;
  if (!(Granted(h) & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
  if (index >= h.key->subKeys.size()) return ERROR_NO_MORE_ITEMS;
  const std::string& n = std::next(h.key->subKeys.begin(), static_cast<std::ptrdiff_t>(index))->second->name;
  // The buffer needs room for the trailing zero: a six-letter name needs 7 chars; nameLength,
  // which excludes the zero, is left unchanged when it does not fit.
  if (name.size() < n.size() + 1) return ERROR_MORE_DATA;
  std::copy(n.begin(), n.end(), name.begin());
  name[n.size()] = '\0';
  nameLength = static_cast<std::uint32_t>(n.size());
  return ERROR_SUCCESS;
}

std::int32_t Registry::QueryValue(HKEY key, std::string_view valueName, std::uint32_t* type,
                                  std::span<char> data, std::uint32_t* dataSize) {
  std::lock_guard lock(m_Lock);
  RaiseIfArmed("QueryValue");
  Handle h;
  if (!Resolve(key, h)) return ERROR_INVALID_HANDLE;
  // Noted before the deleted, rights and existence checks, so failed reads appear too; the entry
  // is each path name followed by a backslash, then the value name.
  if (m_NotingReads) {
    std::string name;
    for (const auto& part : h.path) name += part + "\\";
    m_ValueReads.push_back(name + std::string(valueName));
  }
  if (h.key->deleted) return ERROR_KEY_DELETED;
  if (!(Granted(h) & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  const Key::Value* v = h.key->FindValue(valueName);
  if (!v) return ERROR_FILE_NOT_FOUND;
  std::string bytes = v->data;
  if (v->type == REG_SZ) bytes += '\0';
  if (type) *type = v->type;
  if (dataSize) *dataSize = static_cast<std::uint32_t>(bytes.size());
  // A null buffer asks for type and size only; a too small one still reports both before
  // ERROR_MORE_DATA.
  if (data.data() == nullptr) return ERROR_SUCCESS;
  if (data.size() < bytes.size()) return ERROR_MORE_DATA;
  std::copy(bytes.begin(), bytes.end(), data.begin());
  return ERROR_SUCCESS;
}

std::int32_t Registry::SetValue(HKEY key, std::string_view valueName, std::uint32_t type,
                                std::span<const char> data) {
  std::lock_guard lock(m_Lock);
  RaiseIfArmed("SetValue");
  Handle h;
  if (!Resolve(key, h)) return ERROR_INVALID_HANDLE;
  if (h.key->deleted) return ERROR_KEY_DELETED;
  if (!(Granted(h) & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  std::string stored(data.begin(), data.end());
  if (type == REG_SZ) {
    // A string is cut at its first zero, dropping the caller's terminator too: ab, zero, cd is
    // stored as ab. Dwords must be exactly four bytes; other types are refused.
    stored = stored.substr(0, stored.find('\0'));
  } else if (type != REG_DWORD || stored.size() != 4) {
    return ERROR_INVALID_PARAMETER;
  }
  if (Key::Value* v = h.key->FindValue(valueName)) {
    v->type = type;
    v->data = std::move(stored);
  } else {
    h.key->values.push_back(Key::Value{std::string(valueName), type, std::move(stored)});
  }
  return ERROR_SUCCESS;
}

std::int32_t Registry::DeleteKey(HKEY key, std::string_view subKey) {
  std::lock_guard lock(m_Lock);
  RaiseIfArmed("DeleteKey");
  Handle h;
  if (!Resolve(key, h)) return ERROR_INVALID_HANDLE;
  if (h.key->deleted) return ERROR_KEY_DELETED;
  std::vector<std::string> names;
  if (auto rc = SplitPath(subKey, names); rc != ERROR_SUCCESS) return rc;

  std::vector<std::string> path = h.path;
  std::shared_ptr<Key> target = h.key;
  for (const auto& n : names) {
    auto sub = target->FindSubKey(n);
    if (!sub) return ERROR_FILE_NOT_FOUND;
    target = sub;
    path.push_back(sub->name);
  }
  if (path.empty()) return ERROR_ACCESS_DENIED;  // a hive stays
  // Deleting the handle's own key needs DELETE in its grant; deleting a subkey by name checks the
  // deny rules on that subkey's path instead. A key with subkeys is refused.
  const bool allowed = names.empty() ? (Granted(h) & DELETE) != 0 : !(DeniedAccess(h.hive, path) & DELETE);
  if (!allowed || !target->subKeys.empty()) return ERROR_ACCESS_DENIED;

  Key* parent = Root(h.hive).get();
  // The parent is found again from the root through the stored names, since Key holds no link
  // upward.
  for (std::size_t i = 0; i + 1 < path.size(); ++i) parent = parent->FindSubKey(path[i]).get();
  parent->subKeys.erase(path.back());
  // Open handles on the key or anything below it now fail with ERROR_KEY_DELETED.
  target->MarkDeleted();
  return ERROR_SUCCESS;
}

std::int32_t Registry::DeleteValue(HKEY key, std::string_view valueName) {
  std::lock_guard lock(m_Lock);
  RaiseIfArmed("DeleteValue");
  Handle h;
  if (!Resolve(key, h)) return ERROR_INVALID_HANDLE;
  if (h.key->deleted) return ERROR_KEY_DELETED;
  if (!(Granted(h) & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  auto& values = h.key->values;
  auto it = std::find_if(values.begin(), values.end(),
                         [&](const Key::Value& v) { return com::IEquals(v.name, valueName); });
  if (it == values.end()) return ERROR_FILE_NOT_FOUND;
  values.erase(it);
  return ERROR_SUCCESS;
}

// ---- Test controls ----

void Registry::Reset() {
  std::lock_guard lock(m_Lock);
  // Handle numbers handed out before become invalid; the counter is not reset, so later numbers
  // continue from where it stopped.
  m_CurrentUser->MarkDeleted();
  m_LocalMachine->MarkDeleted();
  m_CurrentUser = NewHive();
  m_LocalMachine = NewHive();
  m_Handles.clear();
  m_Rules.clear();
  m_RaiseOn.clear();
  m_NotingReads = false;
  m_ValueReads.clear();
}

void Registry::Deny(HKEY hive, std::string_view keyPath, unsigned rights) {
  std::lock_guard lock(m_Lock);
  Rule rule{hive, {}, rights};
  while (!keyPath.empty() && keyPath.front() == '\\') keyPath.remove_prefix(1);
  SplitPath(keyPath, rule.path);
  m_Rules.push_back(std::move(rule));
}

void Registry::ClearDenials() {
  std::lock_guard lock(m_Lock);
  m_Rules.clear();
}

void Registry::RaiseOnNextCall(std::string_view function, std::int32_t number) {
  std::lock_guard lock(m_Lock);
  m_RaiseOn = function;
  m_RaiseNumber = number;
}

void Registry::NoteValueReads() {
  std::lock_guard lock(m_Lock);
  m_NotingReads = true;
}

std::vector<std::string> Registry::ValueReads() const {
  std::lock_guard lock(m_Lock);
  return m_ValueReads;
}

std::size_t Registry::OpenHandleCount() const {
  std::lock_guard lock(m_Lock);
  return m_Handles.size();
}

bool Registry::KeyExists(HKEY hive, std::string_view keyPath) const {
  std::lock_guard lock(m_Lock);
  if (!IsHive(hive)) return false;
  std::vector<std::string> names;
  while (!keyPath.empty() && keyPath.front() == '\\') keyPath.remove_prefix(1);
  SplitPath(keyPath, names);
  const Key* key = (hive == HKEY_LOCAL_MACHINE ? m_LocalMachine : m_CurrentUser).get();
  for (const auto& n : names) {
    auto sub = key->FindSubKey(n);
    if (!sub) return false;
    key = sub.get();
  }
  return true;
}

std::string Registry::ExportText() const {
  std::lock_guard lock(m_Lock);
  return RegFile::Format(*m_CurrentUser, *m_LocalMachine);
}

bool Registry::ImportText(std::string_view text) {
  // Parsing goes into fresh trees outside the lock, so a failed parse leaves the registry as it
  // was.
  auto currentUser = NewHive();
  auto localMachine = NewHive();
  if (!RegFile::Parse(text, *currentUser, *localMachine)) return false;
  std::lock_guard lock(m_Lock);
  // Open handles stay in the table but fail with ERROR_KEY_DELETED, since they point into the
  // replaced trees.
  m_CurrentUser->MarkDeleted();
  m_LocalMachine->MarkDeleted();
  m_CurrentUser = std::move(currentUser);
  m_LocalMachine = std::move(localMachine);
  return true;
}

bool Registry::SaveFile(const std::string& path) const {
  try {
    win::WriteFileAtomic(path, ExportText());
    return true;
  } catch (const com::Error&) {
    return false;
  }
}

bool Registry::LoadFile(const std::string& path) {
  std::string text;
  try {
    text = win::ReadFile(path);
  } catch (const com::Error&) {
    return false;
  }
  // A read failure and a parse failure both give false; the registry changes only on success.
  return ImportText(text);
}

}  // namespace reg
