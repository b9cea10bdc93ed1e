// The places where a session's normal road swallows an error by design, by
// the names they give their IgnoreErrors: at each the failure is the
// statement's answer (a lookup that finds nothing, the removal of what was
// never added), as a comment there says. Any other swallowed error fails a
// test of the normal road. scripts/check-given-names fails on a place listed
// here that no IgnoreErrors in the code names any more.
#pragma once

#include <string_view>
#include <vector>

inline const std::vector<std::string_view> kJustifiedSwallows = {
    "JobQueue.TaskListAdd",
    "JobQueue.TaskListRemove",
    "TrackedContactFolder.Kill",
    "PLHUtils.Foldername",
    "Toolbars.Installed",
    "bar.CreateOn",
    "bar.DeleteFrom",
    "bar.WindowSwitch",
    "frmEditFolderset.Form_Load",
    "frmEditFolderset.pFoldersValid",
};
