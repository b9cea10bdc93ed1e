#include "addin/jobs/RetryTimer.h"

#include <utility>

#include "host/win/WindowTimer.h"

namespace {
constexpr std::int32_t kMinuteMs = 60000;
}  // namespace

RetryTimer::RetryTimer(std::function<void()> Attempt) : m_Attempt(std::move(Attempt)) {}

RetryTimer::~RetryTimer() = default;

void RetryTimer::Start() {
  Stop();
  m_Attempts = 0;
  m_Minutes = 0;
  m_Timer = std::make_unique<win::WindowTimer>();
  m_TimerSink = m_Timer->Timer.Subscribe([this] { Timer_Timer(); });
  m_Timer->SetInterval(kMinuteMs);
}

void RetryTimer::Stop() {
  m_TimerSink.Reset();
  m_Timer.reset();
}

void RetryTimer::Timer_Timer() {
  if (++m_Minutes < (1 << m_Attempts)) return;
  m_Minutes = 0;
  // Stopped before the last attempt, which may start the attempts over; and
  // nothing of this object is used after it, which may end its owner.
  if (++m_Attempts >= kAttempts) Stop();
  const auto attempt = m_Attempt;
  attempt();
}
