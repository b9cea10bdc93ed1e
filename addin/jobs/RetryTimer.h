// Something that failed for a moment, tried again a few times on a window
// timer, each attempt waiting twice as long as the one before (one minute,
// then two, four, eight and sixteen); what still fails after that waits for
// the next start.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "host/com/Event.h"

namespace win {
class WindowTimer;
}  // namespace win

class RetryTimer {
 public:
  // Attempt runs from the timer's tick, so it must not raise; once nothing
  // is left to try, it calls Stop.
  explicit RetryTimer(std::function<void()> Attempt);
  ~RetryTimer();
  RetryTimer(const RetryTimer&) = delete;
  RetryTimer& operator=(const RetryTimer&) = delete;

  // The attempts start over, the first a minute from now.
  void Start();
  // No more attempts.
  void Stop();
  bool Running() const { return m_Timer != nullptr; }

  static constexpr std::int32_t kAttempts = 5;

 private:
  void Timer_Timer();

  std::function<void()> m_Attempt;
  std::unique_ptr<win::WindowTimer> m_Timer;
  com::Subscription m_TimerSink;
  std::int32_t m_Attempts = 0;
  std::int32_t m_Minutes = 0;
};
