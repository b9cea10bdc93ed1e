/*
 * Arms rules that fail the store's operations, and counts attempts so the store can be stopped at
 * a chosen change or operation. The store calls Check before each operation and Changing before
 * each change; both count first and then raise errNoAccess once a stop count is reached. Check
 * fires at most one rule, drops the spent ones, tells the callback, then raises the rule's error
 * or, for number 0, returns false.
 */
#include "host/mapi/FaultInjector.h"

#include "host/com/Error.h"
#include "host/mapi/Tags.h"

namespace mapi {

void FaultInjector::FailNext(Op kind, std::int32_t number, std::string description) {
  FailNth(kind, 1, number, std::move(description));
}

void FaultInjector::FailNth(Op kind, int n, std::int32_t number, std::string description) {
  if (n < 1) com::Raise(com::errInvalidCall);
  // The countdown starts at n with one use, so the nth Check of the kind brings it to 0 and fires.
  m_Rules.push_back(Rule{kind, n, nullptr, number, std::move(description), 1, nullptr});
}

void FaultInjector::FailWhen(Op kind, Predicate when, std::int32_t number, std::string description, int times,
                             Fired fired) {
  m_Rules.push_back(Rule{kind, 0, std::move(when), number, std::move(description), times, std::move(fired)});
}

void FaultInjector::StopAt(int n) {
  if (n < 1) com::Raise(com::errInvalidCall);
  // The target is absolute: with 3 changes counted, StopAt(2) stops at the fifth, and >= in
  // Changing keeps every later one stopped.
  m_StopAt = m_Changes + n;
}

void FaultInjector::StopAtOperation(int n) {
  if (n < 1) com::Raise(com::errInvalidCall);
  m_StopAtOperation = m_Operations + n;
}

namespace {
[[noreturn]] void Stopped() {
  com::Raise(errNoAccess, "mapi", "The store has stopped.");
}
}  // namespace

void FaultInjector::Changing() {
  ++m_Changes;
  if (m_StopAt != 0 && m_Changes >= m_StopAt) Stopped();
}

void FaultInjector::Clear() {
  m_Rules.clear();
}

bool FaultInjector::Check(const Operation& op) {
  ++m_Operations;
  if (m_StopAtOperation != 0 && m_Operations >= m_StopAtOperation) Stopped();
  const Rule* fired = nullptr;
  // Every countdown of the kind moves on with each attempt, whichever fires.
  for (auto& r : m_Rules) {
    if (r.kind != op.kind || r.times == 0) continue;
    bool hit = false;
    if (r.countdown > 0) {
      hit = --r.countdown == 0;
    } else {
      hit = r.when && r.when(op);
    }
    if (!hit) continue;
    if (!fired) {
      // A rule with times -1 never counts down, so it is never erased.
      if (r.times > 0) --r.times;
      fired = &r;
    } else if (r.countdown == 0 && !r.when) {
      r.countdown = 1;  // two faults due at once: the later one waits for the next attempt
    }
  }
  if (!fired) return true;
  // These are copied out because erasing spent rules can destroy the rule the pointer refers to.
  std::int32_t number = fired->number;
  std::string description = fired->description;
  const Fired told = fired->fired;  // the rule may go with the spent ones
  std::erase_if(m_Rules, [](const Rule& r) { return r.times == 0; });
  if (told) told(op);
  if (number == 0) return false;
  com::Raise(number, "mapi", description.empty() ? std::string("Injected failure") : description);
}

}  // namespace mapi
