// The add-in's one queue of background work. Jobs run one short step at a
// time on the mail client's thread: in time slices from a hidden window
// timer (asynchronous mode), or at once until the queue is empty
// (synchronous mode, and always while flushing). The queue also keeps the
// wait list, the task list with its window and tray icon, and answers the
// lingering-reference check.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "addin/core/ICheckLinger.h"
#include "addin/jobs/IJob.h"
#include "addin/jobs/IQueueHost.h"
#include "addin/jobs/TaskListItem.h"
#include "host/com/Collection.h"
#include "host/com/Event.h"

class frmTimer;
class frmTaskList;
class frmSysTray;

class JobQueue : public ICheckLinger, public std::enable_shared_from_this<JobQueue> {
 public:
  JobQueue() = default;
  ~JobQueue() override;
  JobQueue(const JobQueue&) = delete;
  JobQueue& operator=(const JobQueue&) = delete;

  // Asks the runner to shut the add-in down once the running step returns.
  bool ShutdownAfterJob() const { return m_ShutdownAfterJob; }
  void SetShutdownAfterJob(bool Value) { m_ShutdownAfterJob = Value; }

  // Once only (error 5 "JobQueue already initialized" after that).
  void Initialize(std::shared_ptr<IQueueHost> AddinApp);
  // Drops every reference except the wait list and the list of unfinished
  // tasks, which the lingering-reference check reports.
  void Kill();

  bool QueueEnabled() const { return m_QueueEnabled; }
  bool Paused() const { return m_Paused; }
  // Pausing during a flush raises error 5 "Cannot pause Queue while flushing".
  void SetPaused(bool State);
  std::shared_ptr<IJob> ActiveJob() const { return m_ActiveJob; }

  // Appends the job; a non-zero priority puts it first. A job that queues
  // itself while the queue aborts is told to abort instead.
  void Queue(std::shared_ptr<IJob> Job, std::int16_t Priority = 0);
  // Aborts every queued job and stops accepting new ones.
  void Abandon();
  // Runs (or with AbortJobs, aborts) every queued job now.
  void Flush(bool AbortJobs);
  std::int32_t QueuedJobsCount() const { return static_cast<std::int32_t>(m_pQueue.size()); }
  bool AsyncMode() const { return m_AsyncMode; }

  // The task list.
  bool OnlySupportTasks() const;
  std::string TaskListAdd(const std::string& Description, std::int32_t IconResId, float TotalWorkUnits,
                          bool Support = false);
  void TaskListRemove(const std::string& key);
  void TaskListProgress(const std::string& key, float WorkUnitsDone);
  bool TaskListVisible() const;
  void SetTaskListVisible(bool State);

  // The wait list: holds a job while it waits for an outside event.
  std::string WaitListAdd(com::ObjectPtr Job);
  // An unknown key raises error 5.
  void WaitListRelease(const std::string& key);

  // ICheckLinger_CheckLingeringRefs: reports the jobs still waiting and the
  // tasks never removed, then lets the wait list go.
  void CheckLingeringRefs() override;

  // The queue's own windows, none once killed. Only tests reach them: they
  // click and tick them as the user and the platform would.
  std::shared_ptr<frmTimer> TimerWindowForTesting() const { return m_pTimer; }
  std::shared_ptr<frmTaskList> TaskListWindowForTesting() const { return m_frmTaskList; }
  std::shared_ptr<frmSysTray> SysTrayWindowForTesting() const { return m_frmSysTray; }

 private:
  friend class frmTimer;
  void TimerCallback();
  bool TriggerBuffEvents();
  void pDoJob(bool AbortJobs);
  void RunEnd();
  void pAbortAll();
  void pRefreshProgress();

  void frmTaskList_Abort();
  void frmTaskList_Minimize();
  void frmSysTray_MenuClick(std::int32_t Index, const std::string& Key);
  void frmSysTray_SysTrayMouseDown(std::int32_t Button);
  void RestoreTaskList();
  void DropSysTray();

  std::shared_ptr<IQueueHost> m_Addin;
  com::Subscription m_AddinKillSink;
  bool m_Initialized = false;
  bool m_Killed = false;
  bool m_ShutdownAfterJob = false;
  std::deque<std::shared_ptr<IJob>> m_pQueue;
  std::shared_ptr<IJob> m_ActiveJob;
  bool m_QueueEnabled = false;
  bool m_AsyncMode = false;
  bool m_Paused = false;
  bool m_pFlushing = false;
  bool m_pAborting = false;
  std::shared_ptr<frmTimer> m_pTimer;

  std::unique_ptr<com::Collection<com::ObjectPtr>> m_pWaitingOnEvent;
  std::unique_ptr<com::Collection<std::shared_ptr<TaskListItem>>> m_pTaskList;
  float m_pTotalWork = 0;
  float m_pWorkDone = 0;
  std::unique_ptr<com::Collection<std::string>> m_pNonSupportTasks;
  bool m_pTaskListShownByRun = false;
  std::shared_ptr<frmTaskList> m_frmTaskList;
  com::Subscription m_TaskListAbortSink;
  com::Subscription m_TaskListMinimizeSink;
  std::shared_ptr<frmSysTray> m_frmSysTray;
  com::Subscription m_SysTrayMenuSink;
  com::Subscription m_SysTrayMouseSink;
};
