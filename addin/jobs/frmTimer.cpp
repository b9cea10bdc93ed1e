#include "addin/jobs/frmTimer.h"

#include "addin/jobs/JobQueue.h"
#include "host/win/Clock.h"
#include "support/modErrorHandling.h"

frmTimer::frmTimer() {
  Timer1.SetEnabled(false);
  m_Timer1Sink = Timer1.Timer.Subscribe([this] { Timer1_Timer(); });
}

void frmTimer::Activate() {
  if (m_pActive) return;
  m_pActive = true;
  Timer1.SetEnabled(true);
}

void frmTimer::Deactivate() {
  m_pActive = false;
  Timer1.SetEnabled(false);
}

void frmTimer::Form_Unload(std::int16_t*) {
  Timer1.SetEnabled(false);
}

void frmTimer::Timer1_Timer() {
  // The add-in may shut down inside a step: this window and its queue are
  // then released by their owners while this tick is still running.
  auto self = weak_from_this().lock();
  auto queue = myQueue;
  Logs("frmTimer", "Timer1_Timer", [&] {
    const float start = win::Timer();
    Timer1.SetEnabled(false);
    for (;;) {
      if (!myQueue) com::Raise(com::errObjectNotSet);
      myQueue->TimerCallback();
      if (!m_pActive) break;
      const float now1 = win::Timer();
      bool over = static_cast<float>(start + TimeChunk) <= now1;
      const float now2 = win::Timer();
      // An unmoved clock ends the slice too, and so does midnight.
      if (now2 <= start) over = true;
      if (over) break;
    }
  });
  if (m_pActive) Timer1.SetEnabled(true);
}
