/*
 * Keeps the process-wide class table that registration, lookup and CreateObject share, and the
 * default late-bound call path. Every table access here takes the one mutex. A lookup tries the
 * ProgID first, the map key, compared without regard to case, then scans the entries' class ids.
 * CreateObject copies the factory out under the lock and calls it after releasing it, so a factory
 * may itself register or create classes without deadlocking on the mutex.
 */
#include "host/com/Object.h"

#include <map>
#include <mutex>

#include "host/com/Error.h"
#include "host/com/Text.h"

namespace com {

Variant Object::Invoke(std::string_view, Args&) {
  Raise(errNoSuchMember);
}

Variant CallByName(const ObjectPtr& obj, std::string_view name, Args args) {
  if (!obj) Raise(errObjectNotSet);
  return obj->Invoke(name, args);
}

namespace {

std::mutex& TableLock() {
  static std::mutex m;
  return m;
}
std::map<std::string, ClassEntry, ILess>& Table() {
  static std::map<std::string, ClassEntry, ILess> t;
  return t;
}

const ClassEntry* FindLocked(std::string_view id) {
  auto& t = Table();
  if (auto it = t.find(std::string(id)); it != t.end()) return &it->second;
  for (auto& [k, e] : t)
    if (!e.classId.empty() && IEquals(e.classId, id)) return &e;
  return nullptr;
}
}  // namespace

void RegisterClass(std::string progId, Factory factory, std::string classId) {
  std::lock_guard lock(TableLock());
  // The counter is only touched under the table lock, so each registration gets a new, increasing
  // number, a re-registration of the same ProgID included.
  static std::uint64_t registrations = 0;
  Table()[progId] = ClassEntry{progId, std::move(classId), std::move(factory), ++registrations};
}

void RestoreClass(ClassEntry entry) {
  std::lock_guard lock(TableLock());
  std::string progId = entry.progId;
  Table()[std::move(progId)] = std::move(entry);
}

std::vector<ClassEntry> Classes() {
  std::lock_guard lock(TableLock());
  std::vector<ClassEntry> out;
  for (const auto& [progId, entry] : Table()) out.push_back(entry);
  return out;
}

void UnregisterClass(std::string_view id) {
  std::lock_guard lock(TableLock());
  if (auto e = FindLocked(id)) Table().erase(e->progId);
}

bool IsClassRegistered(std::string_view id) {
  std::lock_guard lock(TableLock());
  return FindLocked(id) != nullptr;
}

std::optional<ClassEntry> FindClass(std::string_view id) {
  std::lock_guard lock(TableLock());
  if (auto e = FindLocked(id)) return *e;
  return std::nullopt;
}

ObjectPtr CreateObject(std::string_view id) {
  Factory f;
  {
    std::lock_guard lock(TableLock());
    if (auto e = FindLocked(id)) f = e->factory;
  }
  if (!f) Raise(errCantCreateObject);
  ObjectPtr o;
  try {
    o = f();
  } catch (const Error&) {
    throw;  // the factory's own error, as the server reported it
  } catch (...) {
    // Any exception that is not a numbered error becomes 429, as a null result does below, so the
    // creator sees only numbered errors.
    Raise(errCantCreateObject);
  }
  if (!o) Raise(errCantCreateObject);
  return o;
}

}  // namespace com
