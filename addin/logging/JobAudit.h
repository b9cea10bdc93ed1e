// The audit job of one copy of a changed item: the child of a change job
// that appends the audit line, "Changed by" the user "on" the date, to the
// copy's body, unless the body holds that line already, so that one user's
// changes on one day add one line. A copy the add-in is working on, or one
// marked never to be processed, is left alone.
#pragma once

#include <memory>
#include <string>

#include "addin/logging/ChildJob.h"
#include "addin/logging/JobChanged.h"

class JobAudit : public ChildJob<JobChanged> {
 public:
  std::string TypeName() const override { return "JobAudit"; }

  // The copy to update and the changed item it was made from.
  const std::shared_ptr<ol::Item>& LoggedItem() const { return m_LoggedItem; }
  void SetLoggedItem(std::shared_ptr<ol::Item> value) { m_LoggedItem = std::move(value); }
  const std::shared_ptr<ol::Item>& ChangedItem() const { return m_ChangedItem; }
  void SetChangedItem(std::shared_ptr<ol::Item> value) { m_ChangedItem = std::move(value); }

  // Keeps the parent, the items and the key the parent keeps this job
  // under, and queues the job. An error reaches the caller after Kill has run.
  void Initialize(std::shared_ptr<JobChanged> Parent, std::shared_ptr<ol::Item> ItemChanged,
                  std::shared_ptr<ol::Item> LoggedItemToUpdate, const std::string& colKey);

 protected:
  const char* ModuleName() const override { return "JobAudit"; }
  const char* DescriptionPrefix() const override { return "Audit '"; }
  void DoWork(JobChanged& Parent) override;
  // A copy this job tagged is untagged, and saved so: a copy left saved as
  // "Processing" would never be audited or processed again.
  void CleanUpAfterFailure(JobChanged& Parent) override;
  void ReportFinished(JobChanged& Parent, const std::string& colKey) override {
    Parent.JobAuditFinished(colKey);
  }
  void ReleaseHeld() override;

 private:
  // The handler of the parent's Kill event.
  void JobChanged_Kill() { Kill(); }
  // Appends the line unless the body holds it. Errors reach the caller.
  void pAuditChanges(JobChanged& Parent);

  std::shared_ptr<ol::Item> m_LoggedItem;
  std::shared_ptr<ol::Item> m_ChangedItem;
  // This job set the copy's tag.
  bool m_Tagged = false;
};
