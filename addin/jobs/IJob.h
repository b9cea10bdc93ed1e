// The contract of every job: one short step per Activate, Abort when the
// queue gives up on it, and a short description for the log.
#pragma once

#include <string>

#include "host/com/Object.h"

class IJob : public virtual com::Object {
 public:
  // One step. A job that has more to do queues itself again before it
  // returns; one that waits for an outside event goes on the wait list.
  virtual void Activate() = 0;
  // Ends the job's work in place of its next step; it must not queue itself.
  virtual void Abort() = 0;
  virtual std::string JobDescription() = 0;
};
