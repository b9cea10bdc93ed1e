/*
 * Shared bookkeeping for bar and control declarations. Enter stores the manager and key and adds
 * the declaration to the registry that the subclass picks. Kill removes it again and releases the
 * manager, after which Manager() raises. Invoke maps the operation names onto the virtual members
 * through one table.
 */
#include "commandbars/Specification.h"

#include <cstddef>
#include <utility>

#include "commandbars/LocalUtils.h"
#include "host/com/Error.h"
#include "host/com/Text.h"

bool Specification::IsDeclared(DeckWarden& theManager, const std::string& key) const {
  // The key is built by LocalUtils::SpecKey. For example, name "PLH" in class 0 becomes
  // "PLH_EXPLORER", and the key is compared without regard to case.
  return LocalUtils::KeyExists(Registry(theManager), key);
}

void Specification::Enter(const std::shared_ptr<DeckWarden>& theManager, const std::string& key) {
  m_Manager = theManager;
  m_Key = key;
  // Enter does not check for duplicates; the subclass checks IsDeclared before calling it, as
  // bar::Initialize does.
  Registry(*theManager).Add(shared_from_this(), key);
}

void Specification::Kill() {
  // The manager is taken out first. A second Kill then raises errObjectNotSet, and the manager is
  // released even if Remove raises.
  auto manager = std::exchange(m_Manager, nullptr);
  if (!manager) com::Raise(com::errObjectNotSet);
  Registry(*manager).Remove(m_Key);
}

std::shared_ptr<DeckWarden> Specification::Manager() const {
  if (!m_Manager) com::Raise(com::errObjectNotSet);
  return m_Manager;
}

com::Variant Specification::Invoke(std::string_view name, com::Args& args) {
  struct Operation {
    std::string_view name;
    std::size_t argCount;
    void (*call)(Specification&, com::Args&);
  };
  // The table is built once. Names match without regard to case, and the argument count must be
  // exact.
  static const Operation operations[] = {
      {"Create", 0, [](Specification& s, com::Args&) { s.Create(); }},
      {"Delete", 0, [](Specification& s, com::Args&) { s.Delete(); }},
      {"WindowSwitch", 1, [](Specification& s, com::Args& a) { s.WindowSwitch(a[0].AsObject()); }},
      {"SelectionChange", 0, [](Specification& s, com::Args&) { s.SelectionChange(); }},
      {"ContextMenuAvailable", 1,
       [](Specification& s, com::Args& a) { s.ContextMenuAvailable(a[0].AsObject()); }},
      {"Kill", 0, [](Specification& s, com::Args&) { s.Kill(); }},
  };
  for (const auto& op : operations) {
    if (!com::IEquals(name, op.name)) continue;
    if (args.size() != op.argCount) com::Raise(com::errWrongArgCount);
    // The registry's reference may be the last one, and Kill removes it, so this keeps the
    // declaration alive to the end of the call.
    auto self = shared_from_this();
    op.call(*this, args);
    return {};
  }
  return com::Object::Invoke(name, args);
}
