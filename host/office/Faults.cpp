#include "host/office/Faults.h"

#include <algorithm>

#include "host/com/Error.h"

namespace office {

Faults& Faults::Instance() {
  static Faults faults;
  return faults;
}

void Faults::FailWhen(Op kind, Predicate when, std::int32_t number, int times) {
  m_Rules.push_back(Rule{kind, std::move(when), number, times});
}

// Rules whose count reached 0 are skipped; a negative count matches until Clear.
void Faults::Check(const Operation& op) {
  auto it = std::find_if(m_Rules.begin(), m_Rules.end(), [&](const Rule& r) {
    return r.kind == op.kind && r.times != 0 && (!r.when || r.when(op));
  });
  if (it == m_Rules.end()) return;
  // Copied first, because erasing the rule invalidates the iterator.
  const std::int32_t number = it->number;
  // A count of 1 falls to 0 and the rule is erased, so FailNext fires once.
  if (it->times > 0 && --it->times == 0) m_Rules.erase(it);
  com::Raise(number, "Office", "Injected failure");
}

}  // namespace office
