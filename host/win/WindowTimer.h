// A window timer, as a form's timer control is: it ticks every Interval
// milliseconds while Enabled, on the one thread, from inside DoEvents.
// Ticks coalesce: however late the loop gets to it, a due timer ticks once.
// Disabling drops a tick that is due but not yet delivered; enabling, and
// setting the interval, restart the countdown.
#pragma once

#include <cstdint>
#include <optional>

#include "host/com/Event.h"

namespace win {

class WindowTimer {
 public:
  // Like the control: enabled, with interval 0 (which never ticks).
  WindowTimer();
  ~WindowTimer();
  WindowTimer(const WindowTimer&) = delete;
  WindowTimer& operator=(const WindowTimer&) = delete;

  std::int32_t Interval() const { return m_Interval; }
  // 0 to 65535 milliseconds; anything else raises error 380 and changes nothing.
  void SetInterval(std::int32_t Milliseconds);
  bool Enabled() const { return m_Enabled; }
  void SetEnabled(bool Enabled);

  // The steady clock count at which the next tick is due; none while it cannot tick.
  std::optional<std::int64_t> DueAt() const { return m_Due; }

  com::Event<> Timer;

 private:
  friend class MessageLoop;
  void Restart();

  std::int32_t m_Interval = 0;
  bool m_Enabled = true;
  std::optional<std::int64_t> m_Due;
  std::uint64_t m_Id;
};

}  // namespace win
