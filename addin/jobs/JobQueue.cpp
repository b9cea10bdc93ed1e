#include "addin/jobs/JobQueue.h"

#include <vector>

#include "addin/jobs/frmSysTray.h"
#include "addin/jobs/frmTaskList.h"
#include "addin/jobs/frmTimer.h"
#include "host/win/Clock.h"
#include "host/win/MessageLoop.h"
#include "host/win/PictureHandle.h"
#include "support/KeyGenerator.h"
#include "support/modErrorHandling.h"
#include "support/modResourceAccess.h"

namespace {

// The window timer takes 0 to 65535 milliseconds, and 0 never ticks: a value
// outside 1..65535 would stop the queue for good or fail its start, so it is
// brought to the default or to the largest interval the timer has.
std::int32_t UsableTimerInterval(std::int32_t Interval) {
  constexpr std::int32_t kDefault = 10;
  constexpr std::int32_t kLongest = 65535;
  if (Interval >= 1 && Interval <= kLongest) return Interval;
  const std::int32_t used = Interval < 1 ? kDefault : kLongest;
  modErrorHandling::LogWarning("QueuedWorkTimeInterval of " + std::to_string(Interval) +
                               " ms cannot drive the job queue's timer; " + std::to_string(used) +
                               " ms is used instead.");
  return used;
}

// What a field holds; error 91 once the queue has let it go.
template <class P>
auto& OrNotSet(const P& p) {
  if (!p) com::Raise(com::errObjectNotSet);
  return *p;
}

}  // namespace

JobQueue::~JobQueue() = default;

// ---------------------------------------------------------------------------
// Life

void JobQueue::Initialize(std::shared_ptr<IQueueHost> AddinApp) {
  if (m_Initialized) com::Raise(com::errInvalidCall, "JobQueue", "JobQueue already initialized");
  m_Initialized = true;
  auto kill = [this] { Kill(); };
  PropagatesAfter("JobQueue", "Initialize", kill, [&] {
    if (!AddinApp) com::Raise(com::errObjectNotSet);
    m_Addin = std::move(AddinApp);
    // Nothing to do on the application's Kill: its kill step calls Kill.
    m_AddinKillSink = m_Addin->KillEvent().Subscribe([] {});

    m_pQueue.clear();
    m_pTaskList = std::make_unique<com::Collection<std::shared_ptr<TaskListItem>>>();
    m_pNonSupportTasks = std::make_unique<com::Collection<std::string>>();
    m_pWaitingOnEvent = std::make_unique<com::Collection<com::ObjectPtr>>();
    m_QueueEnabled = true;

    m_AsyncMode = m_Addin->RunJobsAsync();
    m_Addin->SetCheckLinger(shared_from_this());

    auto timer = std::make_shared<frmTimer>();
    m_pTimer = timer;
    timer->Load();
    timer->myQueue = shared_from_this();
    timer->Timer1.SetInterval(UsableTimerInterval(m_Addin->QueuedWorkTimeInterval()));
    timer->TimeChunk = static_cast<float>(m_Addin->QueuedWorkTimechunk() / 1000.0);

    auto window = std::make_shared<frmTaskList>();
    m_frmTaskList = window;
    m_TaskListAbortSink = window->Abort.Subscribe([this] { frmTaskList_Abort(); });
    m_TaskListMinimizeSink = window->Minimize.Subscribe([this] { frmTaskList_Minimize(); });
    window->Load();
  });
}

void JobQueue::Kill() {
  auto self = weak_from_this().lock();
  m_Killed = true;
  IgnoreErrors([&] { m_AddinKillSink.Reset(); });
  IgnoreErrors([&] { auto addin = std::move(m_Addin); });
  // Queued jobs are dropped without Abort.
  IgnoreErrors([&] {
    auto jobs = std::move(m_pQueue);
    m_pQueue.clear();
  });
  IgnoreErrors([&] { auto job = std::move(m_ActiveJob); });
  m_QueueEnabled = false;
  IgnoreErrors([&] {
    auto rows = std::move(m_pTaskList);
    m_pTotalWork = 0;
    m_pWorkDone = 0;
    m_pTaskListShownByRun = false;
  });
  IgnoreErrors([&] { DropSysTray(); });
  IgnoreErrors([&] {
    if (auto timer = std::move(m_pTimer)) {
      timer->Deactivate();
      timer->myQueue.reset();
      timer->Unload();
    }
  });
  IgnoreErrors([&] {
    if (auto window = std::move(m_frmTaskList)) {
      m_TaskListAbortSink.Reset();
      m_TaskListMinimizeSink.Reset();
      window->Unload();
    }
  });
}

// ---------------------------------------------------------------------------
// Queuing and running

void JobQueue::SetPaused(bool State) {
  if (State && m_pFlushing) com::Raise(com::errInvalidCall, "JobQueue", "Cannot pause Queue while flushing");
  auto self = weak_from_this().lock();
  Propagates("JobQueue", "Paused", [&] {
    if (State == m_Paused) return;
    m_Paused = State;
    if (State)
      OrNotSet(m_pTimer).Deactivate();
    else if (!m_ActiveJob && !m_AsyncMode)
      pDoJob(false);
    else
      OrNotSet(m_pTimer).Activate();
  });
}

void JobQueue::Queue(std::shared_ptr<IJob> Job, std::int16_t Priority) {
  auto self = weak_from_this().lock();
  Propagates("JobQueue", "Queue", [&] {
    if (!m_QueueEnabled) return;
    if (!Job) com::Raise(com::errObjectNotSet);
    if (m_pAborting) {
      modErrorHandling::LogWarning("Job '" + Job->JobDescription() +
                                   "' trying to re-queue while queue is aborting. Telling it to Abort.");
      Job->Abort();
      return;
    }
    // Any non-zero priority goes first, the latest of several first of all.
    if (m_pQueue.empty() || Priority == 0)
      m_pQueue.push_back(std::move(Job));
    else
      m_pQueue.push_front(std::move(Job));
    if (m_AsyncMode) {
      if (!m_pFlushing && !m_Paused) OrNotSet(m_pTimer).Activate();
    } else if (!m_ActiveJob && !m_Paused) {
      pDoJob(false);
    }
  });
}

void JobQueue::Abandon() {
  if (!m_QueueEnabled) return;
  auto self = weak_from_this().lock();
  pAbortAll();
  m_QueueEnabled = false;
}

void JobQueue::Flush(bool AbortJobs) {
  auto self = weak_from_this().lock();
  Logs("JobQueue", "Flush", [&] {
    if (!m_QueueEnabled || m_pFlushing) return;
    OrNotSet(m_pTimer).Deactivate();
    m_pFlushing = true;
    if (AbortJobs) m_pAborting = true;
    // Called from inside a step, the flags are enough: the run that is
    // executing that step goes on until the list is empty.
    if (!m_ActiveJob) pDoJob(AbortJobs);
  });
}

void JobQueue::pAbortAll() {
  if (!m_QueueEnabled || m_pAborting) return;
  if (m_pFlushing) {
    m_pAborting = true;
    return;
  }
  Flush(true);
}

void JobQueue::TimerCallback() {
  auto self = weak_from_this().lock();
  Propagates("JobQueue", "TimerCallback", [&] {
    if (TriggerBuffEvents()) return;
    if (QueuedJobsCount() == 0 || m_Paused) OrNotSet(m_pTimer).Deactivate();
    if (!m_Paused) pDoJob(false);
  });
}

bool JobQueue::TriggerBuffEvents() {
  return Propagates("JobQueue", "TriggerBuffEvents", [&] {
    auto addin = m_Addin;
    if (!addin) return true;
    // A call into the mail client lets the events it holds back arrive now.
    (void)addin->OLAppVersion();
    return false;
  });
}

void JobQueue::pDoJob(bool AbortJobs) {
  // A step may shut the add-in down, and the kill step releases this queue,
  // its timer window and the job: all stay alive until this run returns.
  auto self = weak_from_this().lock();
  auto timer = m_pTimer;
  Propagates("JobQueue", "pDoJob", [&] {
    const com::Date runStart = win::Now();
    // A failed run ends as a finished one does, so that a flush or an abort
    // does not stay on for good.
    auto endRun = [&] {
      if (m_Killed) return;
      IgnoreErrors([&] {
        if (m_pTaskListShownByRun) SetTaskListVisible(false);
      });
      m_pAborting = false;
      m_pFlushing = false;
    };
    // Whether the run reached its end, rather than returning half-way.
    const bool reachedEnd = PassesOnAfter(endRun, [&] {
      while (!m_pQueue.empty()) {
        if (TriggerBuffEvents()) return false;
        if (m_pAborting) AbortJobs = true;

        auto previous = m_ActiveJob;
        auto job = m_pQueue.front();
        m_pQueue.pop_front();
        m_ActiveJob = job;
        // A step's error is the job's own: the run goes on with the next job.
        auto reportStep = [&](const CachedError& e) {
          if (e.Number() == 0) return;
          std::string name;
          IgnoreErrors([&] { name = job->TypeName(); });
          modErrorHandling::LogWarning(name + " job's " + (AbortJobs ? "Abort()" : "Activate()") +
                                       " raised error " + std::to_string(e.Number()) +
                                       " while executing.  The information is logged next.");
          e.Log();
        };
        Recovers("JobQueue", "pDoJob", reportStep, [&] {
          if (AbortJobs)
            job->Abort();
          else
            job->Activate();
        });
        // Killed inside the step: nothing of this queue is to be used or kept.
        if (m_Killed) return false;
        m_ActiveJob = previous;

        if (m_ShutdownAfterJob) {
          m_ShutdownAfterJob = false;
          OrNotSet(m_pTimer).Deactivate();
          // A flush this run was making ends here, so that the shutdown's own
          // flush runs what waits (aborting it when this run was aborting),
          // rather than finding a flush on and leaving it to the kill step.
          m_pFlushing = false;
          auto addin = m_Addin;
          if (!addin) com::Raise(com::errObjectNotSet);
          addin->Shutdown();
          break;
        }
        // Asynchronous mode runs one job per call, unless a flush is on.
        if ((m_AsyncMode && !m_pFlushing) || !m_QueueEnabled) break;
        if (m_pAborting) continue;
        if (com::Date::SecondsBetween(runStart, win::Now()) > 1) {
          SetTaskListVisible(true);
          m_pTaskListShownByRun = true;
        }
      }
      return true;
    });
    if (reachedEnd) RunEnd();
  });
}

void JobQueue::RunEnd() {
  if (m_Killed) return;
  if (m_pTaskListShownByRun) SetTaskListVisible(false);
  m_pAborting = false;
  m_pFlushing = false;
}

// ---------------------------------------------------------------------------
// The wait list

std::string JobQueue::WaitListAdd(com::ObjectPtr Job) {
  return Propagates("JobQueue", "WaitListAdd", [&] {
    std::string key = KeyGenerator::GenerateKey();
    OrNotSet(m_pWaitingOnEvent).Add(std::move(Job), key);
    return key;
  });
}

void JobQueue::WaitListRelease(const std::string& key) {
  OrNotSet(m_pWaitingOnEvent).Remove(key);
}

// ---------------------------------------------------------------------------
// The task list

bool JobQueue::OnlySupportTasks() const {
  return OrNotSet(m_pNonSupportTasks).Count() == 0;
}

std::string JobQueue::TaskListAdd(const std::string& Description, std::int32_t IconResId,
                                  float TotalWorkUnits, bool Support) {
  auto self = weak_from_this().lock();
  modErrorHandling::LogMessage([&] { return "Adding task " + Description; }, false);
  std::string key;
  Logs("JobQueue", "TaskListAdd", [&] {
    key = KeyGenerator::GenerateKey();
    auto window = m_frmTaskList;
    if (!window) com::Raise(com::errObjectNotSet);
    auto& rows = OrNotSet(m_pTaskList);

    // Each icon is loaded once and kept in the window's image list.
    const std::string iconKey = "@" + std::to_string(IconResId);
    std::int32_t image = 0;
    // The image list raises for a key it lacks: the first task with an icon.
    IgnoreErrors("JobQueue.TaskListAdd", [&] { image = window->im.Index(iconKey); });
    if (image == 0) IgnoreErrors([&] { window->im.Add(iconKey, modResourceAccess::LoadResIcon(IconResId)); });
    image = window->im.Index(iconKey);

    window->lv.Add(key, Description, image).EnsureVisible();

    auto row = std::make_shared<TaskListItem>();
    row->key = key;
    row->Description = Description;
    row->TotalWorkUnits = TotalWorkUnits > 0 ? TotalWorkUnits : 1;
    row->WorkUnitsDone = 0;
    row->Visible = true;
    rows.Add(row, key);
    // Recorded only once the row exists: a row that could not be added must
    // not keep OnlySupportTasks false for the rest of the session.
    if (!Support) OrNotSet(m_pNonSupportTasks).Add(Description, key);

    m_pTotalWork += row->TotalWorkUnits;
    pRefreshProgress();
  });
  return key;
}

void JobQueue::TaskListRemove(const std::string& key) {
  if (!m_Addin) return;
  auto self = weak_from_this().lock();
  Logs("JobQueue", "TaskListRemove", [&] {
    auto& rows = OrNotSet(m_pTaskList);
    modErrorHandling::LogMessage("Removing task " + rows.Item(key)->Description, false);
    std::shared_ptr<TaskListItem> row;
    IgnoreErrors([&] { row = rows.Item(key); });
    // A support task was never among the others.
    IgnoreErrors("JobQueue.TaskListRemove", [&] { OrNotSet(m_pNonSupportTasks).Remove(key); });

    if (!row) com::Raise(com::errObjectNotSet);
    m_pWorkDone -= row->WorkUnitsDone;
    if (!OrNotSet(m_frmTaskList).Visible()) {
      m_pTotalWork -= row->TotalWorkUnits;
      rows.Remove(key);
    } else {
      // Kept as finished while the user watches, so the bar does not fall back.
      row->WorkUnitsDone = row->TotalWorkUnits;
      m_pWorkDone += row->WorkUnitsDone;
      row->Visible = false;
    }
    IgnoreErrors([&] { OrNotSet(m_frmTaskList).lv.Remove(key); });
    pRefreshProgress();
  });
}

void JobQueue::TaskListProgress(const std::string& key, float WorkUnitsDone) {
  auto self = weak_from_this().lock();
  Logs("JobQueue", "TaskListProgress", [&] {
    std::shared_ptr<TaskListItem> row;
    IgnoreErrors([&] { row = OrNotSet(m_pTaskList).Item(key); });
    if (!row) return;
    m_pWorkDone -= row->WorkUnitsDone;
    row->WorkUnitsDone = WorkUnitsDone;
    if (row->WorkUnitsDone > row->TotalWorkUnits) row->WorkUnitsDone = row->TotalWorkUnits;
    m_pWorkDone += row->WorkUnitsDone;
    pRefreshProgress();
  });
}

void JobQueue::pRefreshProgress() {
  auto self = weak_from_this().lock();
  IgnoreErrors([&] {
    auto& bar = OrNotSet(m_frmTaskList).Progress;
    if (m_pTotalWork == 0)
      bar.SetValue(0);
    else
      bar.SetValue(bar.Max() * (m_pWorkDone / m_pTotalWork));
  });
  // Where a running step lets the platform work: clicks on this window,
  // the options page and the mail client's events may run inside it.
  IgnoreErrors([&] {
    auto addin = m_Addin;
    if (!addin) com::Raise(com::errObjectNotSet);
    if (!addin->Outlook12OrHigher() || addin->Quitting()) win::DoEvents();
  });
}

bool JobQueue::TaskListVisible() const {
  return (m_frmTaskList && m_frmTaskList->Visible()) || m_frmSysTray != nullptr;
}

void JobQueue::SetTaskListVisible(bool State) {
  auto self = weak_from_this().lock();
  Propagates("JobQueue", "TaskListVisible", [&] {
    const bool current = TaskListVisible();
    if (current && !State) {
      auto& rows = OrNotSet(m_pTaskList);
      std::vector<std::string> finished;
      for (auto& entry : rows)
        if (!entry.item->Visible) finished.push_back(entry.key);
      for (auto& k : finished) {
        auto row = rows.Item(k);
        m_pTotalWork -= row->TotalWorkUnits;
        m_pWorkDone -= row->WorkUnitsDone;
        rows.Remove(k);
      }
      if (!m_frmSysTray)
        OrNotSet(m_frmTaskList).Hide();
      else
        DropSysTray();
      pRefreshProgress();
    } else if (!current && State) {
      auto& window = OrNotSet(m_frmTaskList);
      window.cmdAbort.SetEnabled(true);
      window.Show();
      window.SetWindowState(forms::vbNormal);
      win::SetWindowPos(window.hWnd(), win::HWND_TOPMOST, 0, 0, 0, 0,
                        win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_FRAMECHANGED);
    }
    m_pTaskListShownByRun = false;
  });
}

void JobQueue::frmTaskList_Abort() {
  auto self = weak_from_this().lock();
  Logs("JobQueue", "frmTaskList_Abort", [&] { pAbortAll(); });
}

void JobQueue::frmTaskList_Minimize() {
  auto self = weak_from_this().lock();
  auto addin = m_Addin;
  auto window = m_frmTaskList;
  IgnoreErrors([&] {
    const std::int32_t n = addin->ExplorerCount();
    for (std::int32_t i = 1; i <= n; ++i) IgnoreErrors([&] { addin->SetExplorerWindowState(i, 1); });
  });
  IgnoreErrors([&] {
    const std::int32_t n = addin->InspectorCount();
    for (std::int32_t i = 1; i <= n; ++i) IgnoreErrors([&] { addin->SetInspectorWindowState(i, 1); });
  });
  IgnoreErrors([&] { window->SetWindowState(forms::vbMinimized); });
  IgnoreErrors([&] { window->Hide(); });

  IgnoreErrors([&] { DropSysTray(); });
  std::shared_ptr<frmSysTray> tray;
  IgnoreErrors([&] {
    tray = std::make_shared<frmSysTray>();
    m_SysTrayMenuSink = tray->MenuClick.Subscribe(
        [this](std::int32_t i, const std::string& k) { frmSysTray_MenuClick(i, k); });
    m_SysTrayMouseSink =
        tray->SysTrayMouseDown.Subscribe([this](std::int32_t b) { frmSysTray_SysTrayMouseDown(b); });
    m_frmSysTray = tray;
    tray->Load();
  });
  if (!tray) return;
  IgnoreErrors([&] { tray->AddMenuItem(modResourceAccess::GetResString(510), "", false); });
  IgnoreErrors([&] { tray->SetToolTip(modResourceAccess::GetResString(1000)); });
  IgnoreErrors([&] { tray->SetIconHandle(win::HandleOf(window->Icon())); });
}

void JobQueue::frmSysTray_MenuClick(std::int32_t, const std::string&) {
  RestoreTaskList();
}

void JobQueue::frmSysTray_SysTrayMouseDown(std::int32_t) {
  RestoreTaskList();
}

void JobQueue::RestoreTaskList() {
  auto self = weak_from_this().lock();
  IgnoreErrors([&] { DropSysTray(); });
  auto window = m_frmTaskList;
  IgnoreErrors([&] { window->Show(); });
  IgnoreErrors([&] { window->SetWindowState(forms::vbNormal); });
}

void JobQueue::DropSysTray() {
  if (!m_frmSysTray) return;
  auto tray = std::move(m_frmSysTray);
  m_SysTrayMenuSink.Reset();
  m_SysTrayMouseSink.Reset();
  tray->Unload();
}

// ---------------------------------------------------------------------------
// The lingering-reference check

void JobQueue::CheckLingeringRefs() {
  IgnoreErrors([&] {
    if (!m_pWaitingOnEvent) return;
    if (m_pWaitingOnEvent->Count() > 0) {
      std::vector<std::string> types;
      for (auto& entry : *m_pWaitingOnEvent) {
        std::string name = entry.item ? entry.item->TypeName() : std::string("Nothing");
        bool seen = false;
        for (auto& t : types) seen = seen || t == name;
        if (!seen) types.push_back(name);
      }
      std::string list;
      for (auto& t : types) list += (list.empty() ? "" : ", ") + t;
      modErrorHandling::LogWarning(
          "Lingering Job objects exist in JobQueue's pWaitingOnEvent collection after "
          "AddinApp fired Kill event.  They are of the following types: " +
          list);
    }
    m_pWaitingOnEvent.reset();
    if (m_pNonSupportTasks && m_pNonSupportTasks->Count() > 0)
      modErrorHandling::LogWarning("Non-support tasks failed to remove themselves in JobQueue CheckLinger");
  });
}
