// What the job engine uses of the application object that owns it. The
// application object implements this; the engine knows it by nothing else.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/com/Event.h"

class JobQueue;
class ICheckLinger;

class IQueueHost {
 public:
  virtual ~IQueueHost() = default;

  // The settings the queue reads once, when it starts.
  virtual bool RunJobsAsync() = 0;
  virtual std::int32_t QueuedWorkTimeInterval() = 0;
  virtual std::int32_t QueuedWorkTimechunk() = 0;

  // Quitting has begun.
  virtual bool Quitting() = 0;
  // Flushes and abandons the queue, then kills every part; runs once.
  virtual void Shutdown() = 0;
  // The version text of the mail client's application object.
  virtual std::string OLAppVersion() = 0;
  // The mail client is version 12 (2007) or later.
  virtual bool Outlook12OrHigher() = 0;
  // Registers an object for the lingering-reference check at shut-down.
  virtual void SetCheckLinger(std::shared_ptr<ICheckLinger> Obj) = 0;
  // The add-in's one job queue.
  virtual std::shared_ptr<::JobQueue> JobQueue() = 0;

  // The mail client's explorer and inspector windows, 1-based; State as the
  // client numbers it (1 minimised).
  virtual std::int32_t ExplorerCount() = 0;
  virtual void SetExplorerWindowState(std::int32_t Index, std::int32_t State) = 0;
  virtual std::int32_t InspectorCount() = 0;
  virtual void SetInspectorWindowState(std::int32_t Index, std::int32_t State) = 0;

  // Raised by the kill step: every listener drops its references.
  virtual com::Event<>& KillEvent() = 0;
};
