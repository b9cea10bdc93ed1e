// A job that waits a given time by polling, then raises Trigger once. Each
// activation before the time is up queues it again; Restart moves the start.
#pragma once

#include <memory>
#include <string>

#include "addin/jobs/IJob.h"
#include "addin/jobs/IQueueHost.h"
#include "host/com/Event.h"

class JobDelayedTrigger : public IJob {
 public:
  std::string TypeName() const override { return "JobDelayedTrigger"; }

  // Starts the wait and queues the job on the application's queue.
  void Initialize(std::shared_ptr<IQueueHost> AddinApp, float DelayMs);
  // Starts the wait again; the job is already queued.
  void Restart(float DelayMs);

  // One poll: fires once the delay has passed, else queues itself again.
  void Activate() override;
  // Raises Aborted and lets the application go; later polls do nothing.
  void Abort() override;
  std::string JobDescription() override { return "JobDelayedTrigger"; }

  com::Event<> Trigger;
  com::Event<> Aborted;

 private:
  std::shared_ptr<IQueueHost> m_Addin;
  float m_StartTime = 0;
  float m_DelaySeconds = 0;
};
