/*
 * Reads the add-in load keys into the list, loads and unloads add-in libraries, and passes the
 * client's calls on to each listed add-in. LoadAddinLibrary takes a snapshot of the class table
 * before dlopen and records every ProgID whose registration changed, with the entry it replaced.
 * UnloadAddinLibrary undoes those entries, and redirects the saved entries of later libraries,
 * before dlclose. Both work on the Loaded list under LoaderLock. Each method that passes calls on
 * iterates a copy of m_Items, so an add-in that changes the list during its callback does not
 * disturb the loop.
 */
#include "host/outlook/COMAddIns.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <optional>

#include "host/com/Error.h"
#include "host/com/Object.h"
#include "host/com/Text.h"
#include "host/outlook/COMAddIn.h"
#include "host/registry/Registry.h"

namespace ol {

namespace {

// Each subkey of this path, under either hive, is named by a ProgID.
const char kLoadKeys[] = "SOFTWARE\\Microsoft\\Office\\Outlook\\Addins";
// Load at start-up, connected.
constexpr std::uint32_t kLoadAtStartup = 3;

// An open key, closed when it goes.
class OpenKey {
 public:
  // A key that cannot be opened leaves the handle 0, which callers test before use.
  OpenKey(reg::HKEY parent, std::string_view path) {
    if (reg::Registry::Instance().OpenKey(parent, path, reg::KEY_READ, m_Key) != reg::ERROR_SUCCESS)
      m_Key = 0;
  }
  ~OpenKey() {
    if (m_Key) reg::Registry::Instance().CloseKey(m_Key);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  reg::HKEY Handle() const { return m_Key; }

 private:
  reg::HKEY m_Key = 0;
};

std::vector<std::string> SubKeyNames(reg::HKEY key) {
  std::vector<std::string> names;
  std::array<char, 256> buffer{};
  // Enumeration goes on by index until the registry answers anything other than success or
  // more-data.
  for (std::uint32_t i = 0;; ++i) {
    std::uint32_t length = 0;
    const auto rc = reg::Registry::Instance().EnumKey(key, i, buffer, length);
    // A name too long for the buffer is skipped and enumeration moves to the next index.
    if (rc == reg::ERROR_MORE_DATA) continue;  // no ProgID is that long
    if (rc != reg::ERROR_SUCCESS) break;
    names.emplace_back(buffer.data(), length);
  }
  return names;
}

// The value's bytes when it has the type; none otherwise.
std::optional<std::string> ValueBytes(reg::HKEY key, std::string_view name, std::uint32_t wanted) {
  auto& registry = reg::Registry::Instance();
  std::uint32_t type = 0, size = 0;
  // The first query asks only for the type and size; a missing value, or one of another type,
  // gives none.
  if (registry.QueryValue(key, name, &type, {}, &size) != reg::ERROR_SUCCESS || type != wanted) return {};
  std::string data(size, '\0');
  if (registry.QueryValue(key, name, nullptr, data, &size) != reg::ERROR_SUCCESS) return {};
  // The second query may report fewer bytes than the first, so the string shrinks to that count.
  data.resize(size);
  return data;
}

std::optional<std::uint32_t> DwordValue(reg::HKEY key, std::string_view name) {
  auto data = ValueBytes(key, name, reg::REG_DWORD);
  // The four bytes are little-endian and are read from the highest index down: bytes 03 00 00 00
  // build 0, 0, 0, then 3.
  if (!data || data->size() != 4) return {};
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>((*data)[static_cast<std::size_t>(i)]);
  return v;
}

std::string StringValue(reg::HKEY key, std::string_view name) {
  auto data = ValueBytes(key, name, reg::REG_SZ);
  if (!data) return {};
  // Everything from the first zero byte on is cut, which drops the terminator and anything after
  // it.
  if (auto zero = data->find('\0'); zero != std::string::npos) data->resize(zero);
  return *data;
}

}  // namespace

std::string AddinCatalogue::LibraryFor(std::string_view progId) const {
  for (const auto& [id, file] : Libraries)
    if (com::IEquals(id, progId)) return Folder + "/" + file;
  return {};
}

namespace {

// A class that a library entered in the class table as it loaded: the
// registration it made, and what the ProgID found before (none: nothing).
struct Entered {
  std::string progId;
  std::uint64_t registration;
  std::optional<com::ClassEntry> before;
};

struct Library {
  std::string path;
  // The handle from dlopen; UnloadAddinLibrary closes it.
  void* handle;
  std::vector<Entered> classes;
};

// The libraries loaded and not unloaded, in the order they were loaded.
std::vector<Library>& Loaded() {
  static std::vector<Library> libraries;
  return libraries;
}
// Held for the whole of each load and unload, so the two never interleave.
std::mutex& LoaderLock() {
  static std::mutex lock;
  return lock;
}

std::string LoaderError(const std::string& path) {
  // dlerror gives the loader's last message or null; the path is reported instead when there is
  // none.
  const char* why = dlerror();
  return why ? why : path;
}

}  // namespace

bool LoadAddinLibrary(const std::string& path, std::string& failure) {
  if (path.empty()) {
    failure = "no library named";
    return false;
  }
  std::lock_guard lock(LoaderLock());
  auto& loaded = Loaded();
  // A path already loaded counts as success without a second dlopen.
  for (const auto& library : loaded)
    if (library.path == path) return true;
  // The class table as it was before the library's load-time code ran, keyed by ProgID without
  // regard to case.
  std::map<std::string, com::ClassEntry, com::ILess> before;
  for (auto& entry : com::Classes()) before.emplace(entry.progId, std::move(entry));
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    failure = LoaderError(path);
    return false;
  }
  // dlopen returns the same handle for a library already open under another path; the extra
  // reference is dropped and the first record kept.
  for (const auto& library : loaded)
    if (library.handle == handle) {  // the same library by another name
      dlclose(handle);
      return true;
    }
  Library library{path, handle, {}};
  for (const auto& entry : com::Classes()) {
    const auto was = before.find(entry.progId);
    // The same registration as before means this library did not touch that ProgID.
    if (was != before.end() && was->second.registration == entry.registration) continue;
    // A new ProgID records no earlier entry; a replaced one keeps the entry it displaced, to be
    // restored on unload.
    library.classes.push_back(
        {entry.progId, entry.registration,
         was == before.end() ? std::nullopt : std::optional<com::ClassEntry>(was->second)});
  }
  loaded.push_back(std::move(library));
  return true;
}

bool UnloadAddinLibrary(const std::string& path, std::string& failure) {
  std::lock_guard lock(LoaderLock());
  auto& loaded = Loaded();
  const auto at =
      std::find_if(loaded.begin(), loaded.end(), [&](const Library& l) { return l.path == path; });
  if (at == loaded.end()) {
    failure = "it is not loaded";
    return false;
  }
  // Taken out of Loaded first, so the loop below adjusts only the libraries that stay.
  Library library = std::move(*at);
  loaded.erase(at);
  // Example: A enters X with nothing before it, then B replaces X and saves A's entry. Unloading A
  // leaves B's X in the table and sets B's saved entry to none, so unloading B later removes X
  // instead of bringing back A's.
  for (const auto& entered : library.classes) {
    // What it entered leaves the table, and what it replaced comes back,
    // unless another has entered its own since.
    const auto now = com::FindClass(entered.progId);
    // Only when this library's registration is still the current one; an entry made since by
    // another library stays.
    if (now && now->registration == entered.registration) {
      if (entered.before)
        com::RestoreClass(*entered.before);
      else
        com::UnregisterClass(entered.progId);
    }
    // A library loaded later that replaced this one's class puts back what
    // this one replaced, when it goes in its turn.
    for (auto& other : loaded)
      for (auto& replaced : other.classes)
        if (replaced.before && replaced.before->registration == entered.registration)
          replaced.before = entered.before;
  }
  dlclose(library.handle);
  // RTLD_NOLOAD opens the library only if it is still resident. A handle here means it did not
  // unload, and the probe's own reference is closed again.
  if (void* still = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD)) {
    dlclose(still);
    failure = "it stays loaded";
    return false;
  }
  return true;
}

std::shared_ptr<COMAddIn> COMAddIns::Item(std::string_view progId) const {
  for (const auto& a : m_Items)
    if (com::IEquals(a->ProgID(), progId)) return a;
  // No ProgID matches: raises the subscript error.
  com::Raise(com::errSubscript);
}

void COMAddIns::ReadLoadKeys(const AddinCatalogue& catalogue) {
  // The current user's hive is read first, so a ProgID found in both is listed with the user's
  // key.
  for (reg::HKEY hive : {reg::HKEY_CURRENT_USER, reg::HKEY_LOCAL_MACHINE}) {
    OpenKey addins(hive, kLoadKeys);
    if (!addins.Handle()) continue;
    for (const auto& progId : SubKeyNames(addins.Handle())) {
      OpenKey key(addins.Handle(), progId);
      // A missing or non-DWORD LoadBehavior gives an empty optional, which is not 3, so the key is
      // skipped.
      if (!key.Handle() || DwordValue(key.Handle(), "LoadBehavior") != kLoadAtStartup) continue;
      bool listed = false;
      // ProgIDs compare without regard to case, and the list may already hold add-ins from an
      // earlier call.
      for (const auto& a : m_Items) listed = listed || com::IEquals(a->ProgID(), progId);
      if (listed) continue;
      std::string description = StringValue(key.Handle(), "Description");
      if (description.empty()) description = StringValue(key.Handle(), "FriendlyName");
      // A ProgID the catalogue does not know still gets an entry, with an empty library, and so
      // can never connect.
      m_Items.push_back(
          std::make_shared<COMAddIn>(m_App, progId, std::move(description), catalogue.LibraryFor(progId)));
    }
  }
}

void COMAddIns::ConnectAll(std::int32_t connectMode) {
  // Each add-in's failure stays in its own Failure; AddInsUpdate follows once, after all of them
  // have been tried.
  for (const auto& a : std::vector(m_Items)) a->ConnectWith(connectMode);
  AddInsUpdate();
}

void COMAddIns::AddInsUpdate() {
  for (const auto& a : std::vector(m_Items)) a->AddInsUpdate();
}

void COMAddIns::StartupComplete() {
  for (const auto& a : std::vector(m_Items)) a->StartupComplete();
}

void COMAddIns::BeginShutdown() {
  for (const auto& a : std::vector(m_Items)) a->BeginShutdown();
}

void COMAddIns::DisconnectAll(std::int32_t removeMode) {
  // Only connected add-ins receive OnDisconnection.
  for (const auto& a : std::vector(m_Items))
    if (a->Connect()) a->Disconnect(removeMode);
}

com::Variant COMAddIns::Invoke(std::string_view name, com::Args& args) {
  if (com::IEquals(name, "Count")) return Count();
  if (com::IEquals(name, "Item") && args.size() == 1) {
    // A string argument looks the add-in up by ProgID; anything else is read as a number and
    // handled by the inherited Item.
    if (std::holds_alternative<std::string>(args[0].value())) return com::Variant(Item(args[0].AsString()));
    return com::Variant(Item(args[0].AsLong()));
  }
  return com::Object::Invoke(name, args);
}

}  // namespace ol
