// Fault injection and operation counts of a store session, for tests: the
// next or the Nth operation of a kind fails with a chosen error, or every
// operation for which a predicate holds; the store stops at its Nth change or
// at its Nth operation of any kind; every completed operation is counted.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mapi {

class Message;
class Folder;

enum class Op : std::size_t {
  Save,             // committing an item (new or changed)
  Delete,           // deleting an item permanently (the client's Delete to Deleted Items is a Move)
  Move,             // moving an item to another folder
  Copy,             // copying an item
  Create,           // creating a new item in a folder
  Send,             // sending an item
  GetProp,          // a read of one property: the library's, a user property's, the sender's address
  SetProp,          // the library's write of one property
  NamedId,          // resolving a named property to an identifier
  OpenFolder,       // opening a folder by identifier or default-folder number, or as a folder's parent
  OpenItem,         // opening an item by identifier
  Find,             // the client's item filter
  GetRows,          // a table's read of rows
  AddUserProperty,  // adding a user property to an item
  AddLink,          // the client linking a contact to an item
  RemoveLink,       // the client removing a contact link of an item
  OpenWindow,       // the client opening an explorer or inspector (text: "Explorer" or "Inspector")
  CloseWindow,      // the client closing one
  Count_
};

// What an operation is about; the predicate of FailWhen sees it.
struct Operation {
  Op kind;
  // The item read, written, opened, saved, copied, moved, deleted or sent
  // (an item opened by identifier: the one found, none when none is).
  const Message* message = nullptr;
  // The folder opened (by identifier, by default-folder number or as a
  // folder's parent: the one found), read, searched, created in, saved in,
  // or copied or moved to; none when the operation names none of its own
  // (a read of an item's property: the item's folder is its message's).
  const Folder* folder = nullptr;
  std::int32_t tag = 0;
  std::string text;  // the identifier opened, the filter, the user property name...
};

class FaultInjector {
 public:
  using Predicate = std::function<bool(const Operation&)>;
  using Fired = std::function<void(const Operation&)>;

  // The next operation of the kind fails with error `number`. A number of 0
  // makes an operation that returns an object return none instead of raising
  // (the client's Add of a user property, for example).
  void FailNext(Op kind, std::int32_t number, std::string description = {});
  // The Nth operation of the kind from now (1 = the next) fails.
  void FailNth(Op kind, int n, std::int32_t number, std::string description = {});
  // Every operation of the kind for which `when` holds fails, `times` times
  // (-1: until Clear); `fired`, when given, is told of each one that fails.
  // `when` sees every operation of the kind while the rule is armed, also
  // one that an earlier rule fails: a count it keeps counts those too.
  void FailWhen(Op kind, Predicate when, std::int32_t number, std::string description = {}, int times = -1,
                Fired fired = {});
  void Clear();

  // The store stops at the nth change from now (1: the next one): that
  // change and every later one raise errNoAccess, as if the program making
  // them had died there, until Resume. A change is a save, copy, move or
  // delete (a write stays in its object until the save).
  void StopAt(int n);
  // The same at the nth operation of any kind from now, reads and opens
  // included: that operation and every later one (changes too) raise errNoAccess.
  void StopAtOperation(int n);
  void Resume() {
    m_StopAt = 0;
    m_StopAtOperation = 0;
  }
  // Changes and operations of any kind attempted since the last
  // ResetCounts, the refused ones included.
  std::int32_t Changes() const { return m_Changes; }
  std::int32_t Operations() const { return m_Operations; }

  // Completed operations of the kind since the last ResetCounts.
  std::int32_t Count(Op kind) const { return m_Done[static_cast<std::size_t>(kind)]; }
  void ResetCounts() {
    m_Done.fill(0);
    m_Changes = 0;
    m_Operations = 0;
  }

  // Used by the store: counts an attempt and raises an armed fault (or the
  // stop). Returns false when the fault says "yield nothing".
  bool Check(const Operation& op);
  void Done(Op kind) { ++m_Done[static_cast<std::size_t>(kind)]; }
  // Used by the store: a change is about to be made; raises once stopped.
  void Changing();

 private:
  struct Rule {
    Op kind;
    int countdown;  // > 0: fail when it reaches 0; 0: predicate rule
    Predicate when;
    std::int32_t number;
    std::string description;
    int times;
    Fired fired;
  };
  std::vector<Rule> m_Rules;
  std::array<std::int32_t, static_cast<std::size_t>(Op::Count_)> m_Done{};
  std::int32_t m_Changes = 0;
  std::int32_t m_StopAt = 0;  // the count of changes at which the store stops; 0: never
  std::int32_t m_Operations = 0;
  std::int32_t m_StopAtOperation = 0;  // the count of operations at which it stops; 0: never
};

}  // namespace mapi
