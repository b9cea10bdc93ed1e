// The queue's hidden timer window. Each tick runs queued steps until the time
// slice has passed or the clock has not moved since the tick began.
#pragma once

#include <cstdint>
#include <memory>

#include "host/com/Event.h"
#include "host/forms/Form.h"
#include "host/win/WindowTimer.h"

class JobQueue;

class frmTimer : public forms::Form {
 public:
  frmTimer();

  // The queue whose TimerCallback each tick calls.
  std::shared_ptr<JobQueue> myQueue;
  // The time slice in seconds.
  float TimeChunk = 0;

  // Arms the timer; nothing when it is armed already, also during a tick.
  void Activate();
  // Disarms it.
  void Deactivate();
  // Armed, including during a tick.
  bool IsActive() const { return m_pActive; }

  win::WindowTimer Timer1;

 protected:
  void Form_Unload(std::int16_t* Cancel) override;

 private:
  void Timer1_Timer();

  bool m_pActive = false;
  com::Subscription m_Timer1Sink;
};
