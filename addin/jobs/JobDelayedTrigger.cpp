/*
 * Runs a delay by polling through the job queue. Initialize records the start and queues the job
 * at priority 0. Each Activate either queues it again or raises Trigger and drops the application,
 * which marks it done. Abort raises Aborted and drops the application too.
 */
#include "addin/jobs/JobDelayedTrigger.h"

#include "addin/jobs/JobQueue.h"
#include "host/win/Clock.h"
#include "host/win/MessageLoop.h"
#include "support/modErrorHandling.h"

namespace {
// Error 91 when the application has no queue.
std::shared_ptr<::JobQueue> QueueOf(IQueueHost& Addin) {
  auto queue = Addin.JobQueue();
  if (!queue) com::Raise(com::errObjectNotSet);
  return queue;
}
}  // namespace

void JobDelayedTrigger::Initialize(std::shared_ptr<IQueueHost> AddinApp, float DelayMs) {
  Propagates("JobDelayedTrigger", "Initialize", [&] {
    if (!AddinApp) com::Raise(com::errObjectNotSet);
    m_StartTime = win::Timer();
    // Kept in seconds, as the clock counts: a DelayMs of 1500 gives 1.5.
    m_DelaySeconds = DelayMs / 1000.0f;
    m_Addin = std::move(AddinApp);
    QueueOf(*m_Addin)->Queue(std::dynamic_pointer_cast<IJob>(shared_from_this()), 0);
  });
}

void JobDelayedTrigger::Restart(float DelayMs) {
  m_StartTime = win::Timer();
  m_DelaySeconds = DelayMs / 1000.0f;
}

void JobDelayedTrigger::Activate() {
  auto self = std::dynamic_pointer_cast<IJob>(weak_from_this().lock());
  Logs("JobDelayedTrigger", "Activate", [&] {
    if (!m_Addin) return;  // fired or aborted already
    const float now = win::Timer();
    float elapsed = now - m_StartTime;
    // The clock restarts at midnight: a start of 86399 and a now of 1 give 86400 - 86399 + 1 = 2
    // seconds.
    if (now < m_StartTime) elapsed = 86400.0f - m_StartTime + now;  // past midnight
    if (elapsed < m_DelaySeconds) {
      if (!m_Addin->Outlook12OrHigher()) {
        win::DoEvents();
        // Aborted while the platform worked: the application is let go and
        // the job must not queue itself through it.
        if (!m_Addin) return;
      }
      QueueOf(*m_Addin)->Queue(self, 0);
    } else {
      // A listener's error is swallowed so the application is still let go; a later activation
      // then returns at once.
      IgnoreErrors([&] { Trigger.Raise(); });
      m_Addin.reset();
    }
  });
}

void JobDelayedTrigger::Abort() {
  auto self = weak_from_this().lock();
  IgnoreErrors([&] { Aborted.Raise(); });
  m_Addin.reset();
}
