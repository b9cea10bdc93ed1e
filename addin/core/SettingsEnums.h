// The small enumerations that the settings object and its callers share.
#pragma once

#include <cstdint>

#include "support/LogLevels.h"

// There is no 1.
enum MonitorMethods : std::int32_t {
  MonitorDefault = 0,
  MonitorPersonal = 2,
  MonitorCustom = 3,
  MonitorWindowMode = 4,
};

enum SuppressableDialogs : std::int32_t {
  HideMsg_ContactFolderConnectionFailed = 1,
  HideMsg_CantConnectToFolders = 2,
  HideMsg_ProblemProcessingItem = 3,
  HideMsg_ProblemAuditingItem = 4,
};

// Which hive a setting goes to: the one that MultiUser says, or forced.
enum ForceKeyLocation : std::int32_t {
  kDefault = 0,
  kHKCU = 1,
  kHKLM = 2,
};
