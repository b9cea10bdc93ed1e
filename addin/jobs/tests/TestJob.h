// A job for tests: counts its activations and aborts, runs a scripted step
// and queues itself again while it has steps left.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "addin/jobs/IJob.h"
#include "addin/jobs/JobQueue.h"

class TestJob : public IJob {
 public:
  TestJob(std::weak_ptr<JobQueue> Queue, std::string Name, int Steps = 1, std::string Type = "TestJob")
      : queue(std::move(Queue)), name(std::move(Name)), stepsLeft(Steps), type(std::move(Type)) {}

  static std::shared_ptr<TestJob> Make(const std::shared_ptr<JobQueue>& Queue, std::string Name,
                                       int Steps = 1, std::string Type = "TestJob") {
    return std::make_shared<TestJob>(Queue, std::move(Name), Steps, std::move(Type));
  }

  std::string TypeName() const override { return type; }
  std::string JobDescription() override { return name; }

  // Each activation uses up a step. If requeueAfterStep is false, the job requeues before
  // onActivate runs, otherwise after it. This decides whether the callback runs with the job
  // already queued again.
  void Activate() override {
    ++activations;
    if (trace) trace->push_back(name);
    --stepsLeft;
    if (stepsLeft > 0 && !requeueAfterStep) Requeue();
    if (onActivate) onActivate(*this);
    if (stepsLeft > 0 && requeueAfterStep) Requeue();
  }
  void Abort() override {
    ++aborts;
    if (trace) trace->push_back("abort " + name);
    if (onAbort) onAbort(*this);
  }
  // Requeuing does nothing once the queue is gone. shared_from_this needs the job to be owned by a
  // shared_ptr, as Make ensures.
  void Requeue() {
    if (auto q = queue.lock()) q->Queue(std::dynamic_pointer_cast<IJob>(shared_from_this()));
  }

  // The queue is held weakly, so a job never keeps its queue alive.
  std::weak_ptr<JobQueue> queue;
  std::string name;
  int stepsLeft;
  std::string type;
  bool requeueAfterStep = false;
  int activations = 0;
  int aborts = 0;
  // The trace vector is optional and is not owned by the job. When it is null, nothing is
  // recorded.
  std::vector<std::string>* trace = nullptr;
  std::function<void(TestJob&)> onActivate;
  std::function<void(TestJob&)> onAbort;
};
