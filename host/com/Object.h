// Automation objects: anything that can be created by ProgID or called by
// name. Early-bound calls use the C++ classes directly; only late-bound calls
// go through Invoke.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/com/Error.h"
#include "host/com/Variant.h"

namespace com {

class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;

  // The class name, as TypeName reports it.
  virtual std::string TypeName() const { return "Object"; }

  // Calls a method or reads a property by name, without regard to letter
  // case. The default knows no member and raises error 438.
  virtual Variant Invoke(std::string_view name, Args& args);
};

// For Invoke: error 450 unless exactly n arguments came (or the error an
// object gives its callers for that instead).
inline void ExpectArgs(const Args& args, std::size_t n, std::int32_t Number = errWrongArgCount) {
  if (args.size() != n) Raise(Number);
}
// For Invoke: a property, read with no argument (get()) and written with one
// (set(value)); more arguments raise error Number.
template <class Get, class Set>
Variant Property(Args& args, Get get, Set set, std::int32_t Number = errWrongArgCount) {
  if (args.size() > 1) Raise(Number);
  if (args.empty()) return get();
  set(args[0]);
  return {};
}

// CallByName: error 91 for no object, 438 for an unknown member.
Variant CallByName(const ObjectPtr& obj, std::string_view name, Args args = {});

using Factory = std::function<ObjectPtr()>;

// The class table: ProgIDs and class ids compiled into the stand-ins and the
// deliverables. Nothing is read from settings a user can write.
void RegisterClass(std::string progId, Factory factory, std::string classId = {});
void UnregisterClass(std::string_view progIdOrClassId);
bool IsClassRegistered(std::string_view progIdOrClassId);

// What the table holds for one class, as RegisterClass entered it.
struct ClassEntry {
  std::string progId;
  std::string classId;
  Factory factory;
  // Which registration entered it: each RegisterClass gives a new number.
  std::uint64_t registration = 0;
};
// The entry that a ProgID or class id finds; none when the class is not registered.
std::optional<ClassEntry> FindClass(std::string_view progIdOrClassId);
// Every entry of the table.
std::vector<ClassEntry> Classes();
// Puts back an entry as FindClass or Classes gave it, its registration
// number with it, so that whoever knows that registration still knows it:
// for what puts an entry aside for a while (a test's guard, a library that
// unloads).
void RestoreClass(ClassEntry entry);

// Creates an object by ProgID or class id. A class that is not registered,
// or whose factory fails, raises error 429 with the run time's text.
ObjectPtr CreateObject(std::string_view progIdOrClassId);

// A late-bound argument as the class the callee needs: no object stays
// none; an object of another class raises error 13.
template <class T>
std::shared_ptr<T> As(const ObjectPtr& object) {
  auto typed = std::dynamic_pointer_cast<T>(object);
  if (object && !typed) Raise(errTypeMismatch);
  return typed;
}

template <class T>
std::shared_ptr<T> CreateObjectAs(std::string_view progIdOrClassId) {
  auto o = std::dynamic_pointer_cast<T>(CreateObject(progIdOrClassId));
  if (!o) Raise(errTypeMismatch);
  return o;
}

}  // namespace com
