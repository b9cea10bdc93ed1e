// What the children of the add-in's item jobs share: a job of the queue that
// does one piece of its parent's work on one folder, ends with the parent,
// and reports its end to the parent exactly once, whether it did its work,
// failed, was aborted or was ended with the parent. A child that fails
// flags its parent, which tells the user once, when it ends.
//
// Parent is the owning job: it has a KillEvent, its Addin (for the queue),
// its ItemDescription, ValidateItem and Failed, which may end it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "addin/jobs/IJob.h"
#include "addin/jobs/JobQueue.h"
#include "host/com/Error.h"
#include "host/com/Event.h"
#include "host/outlook/MAPIFolder.h"
#include "support/CachedError.h"
#include "support/modErrorHandling.h"

template <class Parent>
class ChildJob : public IJob {
 public:
  ChildJob(const ChildJob&) = delete;
  ChildJob& operator=(const ChildJob&) = delete;

  // Ends the job once and reports to the parent. Never raises.
  void Kill() {
    if (m_Killed) return;
    auto self = shared_from_this();
    m_Killed = true;
    // The parent goes on with its next step from here when this was its last
    // child; a parent that no longer holds the key is ending anyway.
    if (m_Parent) IgnoreErrors([&] { ReportFinished(*m_Parent, m_colKey); });
    m_ParentKillSink.Reset();
    m_Parent.reset();
    ReleaseHeld();
  }
  const std::string& Description() const { return m_Description; }
  // Queues the job. Never raises: a failure flags the parent and ends the
  // job. A job that has ended does nothing more.
  void Start() {
    if (m_Killed) return;
    auto self = std::dynamic_pointer_cast<IJob>(shared_from_this());
    auto fail = [&](const CachedError& e) {
      if (auto parent = m_Parent) IgnoreErrors([&] { parent->Failed(e.Number()); });
      Kill();
    };
    LogsAndRecovers(ModuleName(), "Start", fail, [&] {
      modErrorHandling::LogMessage(
          [&] { return std::string("Queueing ") + ModuleName() + ": " + m_Description; }, false);
      auto& addin = *com::Required(com::Required(m_Parent)->Addin());
      com::Required(addin.JobQueue())->Queue(self, 0);
    });
  }

  // Does the work, then ends. A failure is cleaned up after and flags the
  // parent. Never raises.
  void Activate() override {
    if (m_Killed) return;
    auto self = shared_from_this();
    auto parent = m_Parent;
    auto fail = [&](const CachedError& e) {
      IgnoreErrors([&] { CleanUpAfterFailure(*parent); });
      bool itemThere = false;
      IgnoreErrors([&] { itemThere = parent->ValidateItem(); });
      // A parent whose item has gone has ended, and this child with it.
      if (!itemThere) return;
      IgnoreErrors([&] {
        ExplainFailure(*parent, e.Number());
        parent->Failed(e.Number());
      });
      Kill();
    };
    LogsAndRecovers(ModuleName(), "IJob_Activate", fail, [&] {
      modErrorHandling::LogMessage([&] { return "Activated: " + m_Description; }, false);
      DoWork(*com::Required(parent));
      Kill();
    });
  }
  void Abort() override { Kill(); }
  std::string JobDescription() override { return m_Description; }

 protected:
  ChildJob() = default;

  // Keeps the parent and the key it keeps this child under, and names the
  // job after the parent's item and the folder worked on; OnParentKill is
  // the kind's handler of the parent's Kill event. An error reaches the
  // caller after Kill has run.
  void KeepParent(std::shared_ptr<Parent> P, const std::shared_ptr<ol::MAPIFolder>& Folder,
                  const std::string& colKey, std::function<void()> OnParentKill) {
    auto kill = [this] { Kill(); };
    PropagatesAfter(ModuleName(), "Initialize", kill, [&] {
      m_colKey = colKey;
      m_Description = DescriptionPrefix() + com::Required(P)->ItemDescription() + "' in folder '" +
                      com::Required(Folder)->Name() + "'";
      m_ParentKillSink = P->KillEvent.Subscribe(std::move(OnParentKill));
      m_Parent = std::move(P);
    });
  }
  const std::shared_ptr<Parent>& ParentJob() const { return m_Parent; }
  bool Killed() const { return m_Killed; }

  // The module name the job's log lines and errors carry.
  virtual const char* ModuleName() const = 0;
  // The first part of the description, before the item's text.
  virtual const char* DescriptionPrefix() const = 0;
  // The work. Errors reach the caller.
  virtual void DoWork(Parent& P) = 0;
  // What a failed run must not leave behind. Errors are ignored.
  virtual void CleanUpAfterFailure(Parent& /*P*/) {}
  // The parent's callback for this kind of child.
  virtual void ReportFinished(Parent& P, const std::string& colKey) = 0;
  // What the parent's failure message gets for an error of this number.
  virtual void ExplainFailure(Parent& /*P*/, std::int32_t /*Number*/) {}
  // Lets go of what the kind holds; Kill calls it last.
  virtual void ReleaseHeld() {}

 private:
  bool m_Killed = false;
  std::string m_Description;
  std::string m_colKey;
  std::shared_ptr<Parent> m_Parent;
  com::Subscription m_ParentKillSink;
};
