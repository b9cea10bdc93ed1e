// The change job of an item of a watched folder that was changed. Folder
// monitoring creates one per change; the job decides whether the change is
// to be audited (the trail is on, the add-in is not working on the item, it
// was logged or routed, and it was not audited too recently), tags the item
// and queues itself; then it starts one audit job per copy its link lists
// name that still exists and that the add-in made, and once the last one
// has reported back it stamps and untags the item and ends.
#pragma once

#include <memory>
#include <string>

#include "addin/logging/ItemJob.h"
#include "host/com/Collection.h"

class ITrackingHost;
class JobAudit;
class PLHUtils;
class RegSettings;
namespace ol {
class Item;
}

class JobChanged : public ItemJob {
 public:
  JobChanged() = default;
  JobChanged(const JobChanged&) = delete;
  JobChanged& operator=(const JobChanged&) = delete;

  std::string TypeName() const override { return "JobChanged"; }

  // Applies the audit rule; an item that passes is tagged "Processing",
  // saved, shown in the task list and queued; one that does not is left as
  // it is. Never raises: a failure is logged and ends the job with the
  // failure message.
  void Initialize(std::shared_ptr<ITrackingHost> AddinApp, const std::shared_ptr<ol::Item>& Item);
  // Ends the job once: the audit jobs end, the failure message is shown
  // after an error (unless ForceNoDialog), the task row goes, and the item
  // is stamped and untagged. Never raises.
  void Kill(bool ForceNoDialog = false);
  // True while the job is alive and its item can still be read; a job whose
  // item has gone ends here, with the failure message.
  bool ValidateItem();

  // ---- For its audit jobs ----

  const std::shared_ptr<ITrackingHost>& Addin() const { return m_Addin; }
  // An audit job reports its end, exactly once; the last one ends the job.
  void JobAuditFinished(const std::string& colKey);

  // ---- IJob ----

  void Activate() override;
  // Ends the job without the failure message; the item is still stamped and untagged.
  void Abort() override;
  std::string JobDescription() override { return "JobChanged for item: " + m_ItemText; }

 private:
  std::shared_ptr<JobChanged> Self();
  // Whether the change is to be audited. Errors reach the caller.
  bool AuditDue(ITrackingHost& Addin, const std::shared_ptr<ol::Item>& Item);
  void Addin_Kill();
  void Addin_RegSettingsChanged(const std::shared_ptr<::RegSettings>& Old);
  void Step1_CreateJobAudits();
  void pCreateJobAuditsFor(const char* EntryIDsName, const char* StoreIDsName);
  bool MadeByTheAddin(const std::shared_ptr<ol::Item>& Copy);
  void Step_Final();

  std::string m_TaskKey;
  std::shared_ptr<ol::Item> m_Item;
  com::Collection<std::shared_ptr<JobAudit>> m_JobAudits;
  std::shared_ptr<ITrackingHost> m_Addin;
  com::Subscription m_AddinKillSink;
  com::Subscription m_SettingsChangedSink;
};
