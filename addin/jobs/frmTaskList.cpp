/*
 * Builds the task-list window: the constructor attaches the icon list and the one column and
 * routes both buttons' clicks to handlers, Form_Load sets the captions and, when it loads, the
 * icon. Each handler only forwards the click to the public Abort or Minimize event.
 */
#include "addin/jobs/frmTaskList.h"

#include "support/modErrorHandling.h"
#include "support/modResourceAccess.h"

namespace {
// The window's own icon, which the tray icon shows while it is minimised.
constexpr std::int32_t kTaskListIcon = 1;
}  // namespace

frmTaskList::frmTaskList() {
  lv.SetSmallIcons(&im);
  lv.AddColumnHeader("Tasks");
  m_AbortSink = cmdAbort.Click.Subscribe([this] { cmdAbort_Click(); });
  m_MinimizeSink = cmdMinimize.Click.Subscribe([this] { cmdMinimize_Click(); });
}

void frmTaskList::Form_Load() {
  SetCaption(modResourceAccess::GetResString(1000));
  cmdAbort.SetCaption(modResourceAccess::GetResString(1001));
  cmdMinimize.SetCaption("Minimize");
  IgnoreErrors([&] { SetIcon(modResourceAccess::LoadResIcon(kTaskListIcon)); });
}

void frmTaskList::cmdAbort_Click() {
  // The button is disabled before Abort is raised, and each call's errors are ignored on their
  // own, so a failure to disable still lets the event go out.
  IgnoreErrors([&] { cmdAbort.SetEnabled(false); });
  IgnoreErrors([&] { Abort.Raise(); });
}

void frmTaskList::cmdMinimize_Click() {
  Logs("frmTaskList", "cmdMinimize_Click", [&] { Minimize.Raise(); });
}
