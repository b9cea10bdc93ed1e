// A test double of the application object, as far as the job engine uses
// it: the three timing settings, quitting, the orderly stop (quit, shut down,
// kill step) and the mail client's windows. It counts what the queue asks of
// it so that tests can check that Shutdown and the kill step run once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "addin/core/ICheckLinger.h"
#include "addin/jobs/IQueueHost.h"
#include "addin/jobs/JobQueue.h"
#include "host/com/Error.h"

class FakeQueueHost : public virtual IQueueHost, public std::enable_shared_from_this<FakeQueueHost> {
 public:
  // Settings.
  bool runJobsAsync = true;
  std::int32_t interval = 10;
  std::int32_t chunk = 10;
  // The mail client.
  bool outlook12 = true;
  std::string version = "12.0.0.6423";
  std::int32_t versionReadFailure = 0;  // non-zero: reading the version raises this
  std::function<void()> onVersionRead;
  std::vector<std::int32_t> explorerStates = {0};
  std::vector<std::int32_t> inspectorStates;

  // What happened.
  bool quitting = false;
  bool shutdownDone = false;
  bool killed = false;
  int shutdownCalls = 0;
  int killSteps = 0;
  int versionReads = 0;
  std::vector<std::shared_ptr<ICheckLinger>> lingerList;
  std::shared_ptr<::JobQueue> queue;

  static std::shared_ptr<FakeQueueHost> Make() { return std::make_shared<FakeQueueHost>(); }

  // Creates and initialises the queue, as start-up does.
  void Start() {
    queue = std::make_shared<::JobQueue>();
    queue->Initialize(shared_from_this());
  }

  // The orderly stop: pause; shut down now, or after the running step. A
  // refused pause (during a flush) leaves the double not quitting, so that a
  // test can try again.
  void Quit() {
    if (killed || quitting) return;
    quitting = true;
    try {
      queue->SetPaused(true);
    } catch (...) {
      quitting = false;
      throw;
    }
    if (!queue->ActiveJob())
      Shutdown();
    else
      queue->SetShutdownAfterJob(true);
  }

  // The kill step: Kill event, the other parts' Kill, the queue's Kill, the
  // lingering check, release.
  void KillStep() {
    if (killed) return;
    killed = true;
    ++killSteps;
    killEvent.Raise();
    KillParts();
    if (queue) queue->Kill();
    auto list = std::move(lingerList);
    for (auto& l : list) l->CheckLingeringRefs();
    queue.reset();
  }

  bool RunJobsAsync() override { return runJobsAsync; }
  std::int32_t QueuedWorkTimeInterval() override { return interval; }
  std::int32_t QueuedWorkTimechunk() override { return chunk; }
  bool Quitting() override { return quitting; }
  void Shutdown() override {
    ++shutdownCalls;
    if (shutdownDone) return;
    shutdownDone = true;
    auto keep = shared_from_this();
    if (queue) {
      queue->Flush(false);
      queue->Abandon();
    }
    KillStep();
  }
  std::string OLAppVersion() override {
    ++versionReads;
    if (onVersionRead) onVersionRead();
    if (versionReadFailure) com::Raise(versionReadFailure, "MailClient", "The client is busy");
    return version;
  }
  bool Outlook12OrHigher() override { return outlook12; }
  void SetCheckLinger(std::shared_ptr<ICheckLinger> Obj) override { lingerList.push_back(std::move(Obj)); }
  std::shared_ptr<::JobQueue> JobQueue() override { return queue; }
  std::int32_t ExplorerCount() override { return static_cast<std::int32_t>(explorerStates.size()); }
  void SetExplorerWindowState(std::int32_t Index, std::int32_t State) override {
    explorerStates.at(static_cast<std::size_t>(Index - 1)) = State;
  }
  std::int32_t InspectorCount() override { return static_cast<std::int32_t>(inspectorStates.size()); }
  void SetInspectorWindowState(std::int32_t Index, std::int32_t State) override {
    inspectorStates.at(static_cast<std::size_t>(Index - 1)) = State;
  }
  com::Event<>& KillEvent() override { return killEvent; }

  com::Event<> killEvent;

 protected:
  // The parts a fuller double owns besides the queue.
  virtual void KillParts() {}
};
