/*
 * Runs the single-threaded loop. Post appends callbacks to m_Posted, and DoEvents drains a
 * snapshot of that queue and then fires due timers. RunUntilIdle and AdvanceBy move the current
 * clock to each next due tick before calling DoEvents. Timers register by id and are read directly
 * through their m_Due and m_Interval fields. All time comes from CurrentClock, so the same code
 * sleeps on a real clock and jumps on a virtual one.
 */
#include "host/win/MessageLoop.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "host/win/Clock.h"
#include "host/win/WindowTimer.h"

namespace win {

MessageLoop& MessageLoop::Instance() {
  static MessageLoop loop;
  return loop;
}

void MessageLoop::Post(std::function<void()> Event) {
  m_Posted.push_back(std::move(Event));
}

void MessageLoop::DoEvents() {
  std::deque<std::function<void()>> batch;
  // Swapping fixes the batch: events posted by a running event land in the emptied m_Posted and
  // wait for the next call.
  batch.swap(m_Posted);
  while (!batch.empty()) {
    auto event = std::move(batch.front());
    batch.pop_front();
    try {
      if (event) event();
    } catch (...) {
      // The unrun rest of the batch goes back ahead of anything posted meanwhile, keeping its
      // order; timers are not fired on this path.
      m_Posted.insert(m_Posted.begin(), std::make_move_iterator(batch.begin()),
                      std::make_move_iterator(batch.end()));
      throw;
    }
  }
  FireDueTimers();
}

void MessageLoop::FireDueTimers() {
  const std::int64_t now = CurrentClock().SteadyMicros();
  std::vector<std::pair<std::int64_t, std::uint64_t>> due;
  for (auto& [id, timer] : m_Timers)
    if (timer->m_Due && *timer->m_Due <= now) due.emplace_back(*timer->m_Due, id);
  // Sorting (due, id) pairs orders ticks by due time, with ties going in registration order.
  std::sort(due.begin(), due.end());
  for (auto& [when, id] : due) {
    // A tick may stop, restart or destroy timers that were due with it.
    auto it = m_Timers.find(id);
    if (it == m_Timers.end()) continue;
    WindowTimer* timer = it->second;
    // An earlier tick in this pass may have stopped or restarted this timer, so it is checked
    // again.
    if (!timer->m_Due || *timer->m_Due > now) continue;
    // Reschedules from now before raising, so a handler that stops or restarts the timer overrides
    // this, and a late tick is not repeated. Example: interval 100 at now 1,250,000 gives next due
    // 1,350,000.
    timer->m_Due = now + static_cast<std::int64_t>(timer->m_Interval) * 1000;
    timer->Timer.Raise();
  }
}

std::optional<std::int64_t> MessageLoop::NextDue() const {
  std::optional<std::int64_t> next;
  for (auto& [id, timer] : m_Timers)
    if (timer->m_Due && (!next || *timer->m_Due < *next)) next = timer->m_Due;
  return next;
}

bool MessageLoop::RunUntilIdle(std::int32_t MaxRounds, std::optional<std::int64_t> Until) {
  for (std::int32_t round = 0; round < MaxRounds; ++round) {
    if (m_Posted.empty()) {
      auto next = NextDue();
      if (!next) return true;
      if (Until && *next > *Until) {
        CurrentClock().WaitUntil(*Until);
        return false;
      }
      // Jumps or sleeps straight to the earliest tick, so the round has work.
      CurrentClock().WaitUntil(*next);
    }
    DoEvents();
  }
  // Rounds used up: true only if the last round happened to leave the loop idle.
  return m_Posted.empty() && !NextDue();
}

void MessageLoop::AdvanceBy(double Milliseconds) {
  auto& clock = CurrentClock();
  // Example: 2.5 ms from steady 1000 gives target 3500.
  const std::int64_t target = clock.SteadyMicros() + std::llround(Milliseconds * 1000.0);
  for (;;) {
    auto next = NextDue();
    if (!next || *next > target) break;
    clock.WaitUntil(*next);
    DoEvents();
  }
  clock.WaitUntil(target);
  // Delivers what is posted even when no tick fell due.
  DoEvents();
}

std::uint64_t MessageLoop::Register(WindowTimer* timer) {
  // Ids only count up, so a stale id cannot reach a newer timer.
  std::uint64_t id = m_NextId++;
  m_Timers[id] = timer;
  return id;
}

void MessageLoop::Unregister(std::uint64_t id) {
  m_Timers.erase(id);
}

void DoEvents() {
  MessageLoop::Instance().DoEvents();
}

}  // namespace win
