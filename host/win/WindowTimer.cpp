/*
 * Registers each timer with the message loop for its whole lifetime and keeps its due time in
 * steady-clock microseconds, recomputed whenever the interval or enabled state changes.
 */
#include "host/win/WindowTimer.h"

#include "host/com/Error.h"
#include "host/win/Clock.h"
#include "host/win/MessageLoop.h"

namespace win {

WindowTimer::WindowTimer() : m_Id(MessageLoop::Instance().Register(this)) {}

WindowTimer::~WindowTimer() {
  MessageLoop::Instance().Unregister(m_Id);
}

void WindowTimer::SetInterval(std::int32_t Milliseconds) {
  if (Milliseconds < 0 || Milliseconds > 65535) com::Raise(380, "", "Invalid property value");
  m_Interval = Milliseconds;
  Restart();
}

void WindowTimer::SetEnabled(bool Enabled) {
  if (Enabled == m_Enabled) return;
  m_Enabled = Enabled;
  Restart();
}

void WindowTimer::Restart() {
  // Example: interval 250 at steady count 1,000,000 gives a due time of 1,250,000.
  if (m_Enabled && m_Interval > 0)
    m_Due = CurrentClock().SteadyMicros() + static_cast<std::int64_t>(m_Interval) * 1000;
  else
    m_Due.reset();
}

}  // namespace win
