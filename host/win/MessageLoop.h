// The one thread's message loop. Posted events (window messages, clicks,
// events of the mail client) and due window timers run only inside
// DoEvents, as they do when a job yields to the platform. Tests drive it
// with AdvanceBy and RunUntilIdle on a virtual clock; nothing sleeps then.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>

namespace win {

class WindowTimer;

class MessageLoop {
 public:
  static MessageLoop& Instance();

  // Queues an event that runs inside the next DoEvents.
  void Post(std::function<void()> Event);
  std::size_t PendingEvents() const { return m_Posted.size(); }

  // Runs the events posted before this call, in order, then every timer
  // that is due, earliest first. Events posted meanwhile wait for the next
  // call. An event that throws leaves the rest of its batch queued.
  void DoEvents();

  // Delivers events and ticks, moving the clock to each next due tick, until
  // nothing is posted and no timer is running. True when that state was
  // reached within MaxRounds rounds (one DoEvents each). With Until, the
  // clock moves no further than that steady count: once nothing is posted
  // and the next tick falls due after it, the clock moves to Until and the
  // result is false, the tick still due.
  bool RunUntilIdle(std::int32_t MaxRounds = 100000, std::optional<std::int64_t> Until = std::nullopt);

  // Moves the clock forward by Milliseconds, stopping at every tick that
  // falls due on the way, in order, and delivering it (with what was posted).
  void AdvanceBy(double Milliseconds);

  // The steady count of the earliest due tick; none when no timer runs.
  std::optional<std::int64_t> NextDue() const;

  // Test control: drops every posted event.
  void DiscardPosted() { m_Posted.clear(); }

 private:
  friend class WindowTimer;
  std::uint64_t Register(WindowTimer* timer);
  void Unregister(std::uint64_t id);
  void FireDueTimers();

  std::deque<std::function<void()>> m_Posted;
  std::map<std::uint64_t, WindowTimer*> m_Timers;
  std::uint64_t m_NextId = 1;
};

// The run time's DoEvents.
void DoEvents();

}  // namespace win
