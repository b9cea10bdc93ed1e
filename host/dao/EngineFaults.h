// Failures that tests make the engine report. Internal to the stand-in; set
// through DBEngine's test controls.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

namespace dao {

struct EngineFaults {
  std::mutex lock;
  std::int32_t failOpens = 0;
  std::int32_t failWrites = 0;
  std::int32_t failCommits = 0;
  std::int32_t failCompacts = 0;
  std::int32_t compactsBeforeFailing = 0;
  std::int32_t maxPageCount = 0;  // 0: no limit
  // What a test runs inside a compaction, once `compactsBeforeAction` more
  // have started: as it starts, or once it holds the file.
  std::function<void()> compactAction;
  std::int32_t compactsBeforeAction = 0;
  bool actionWhenHeld = false;
  // What a test runs as a database is created or opened, once
  // `opensBeforeAction` more have started, given the file's path.
  std::function<void(const std::string&)> openAction;
  std::int32_t opensBeforeAction = 0;
  // What a test runs when a connection first finds the file held by another.
  std::function<void()> lockWaitAction;

  // The action due now that a lock is waited for, taken so that it runs once.
  std::function<void()> TakeLockWaitAction() {
    std::lock_guard guard(lock);
    return std::exchange(lockWaitAction, nullptr);
  }

  // The action due in the open that starts now, taken so that it runs once.
  std::function<void(const std::string&)> TakeOpenAction() {
    std::lock_guard guard(lock);
    if (!openAction) return {};
    if (opensBeforeAction > 0) {
      --opensBeforeAction;
      return {};
    }
    return std::exchange(openAction, nullptr);
  }

  // The action due in the compaction that starts now, taken so that it runs
  // once; empty when none is due.
  std::function<void()> TakeCompactAction(bool* whenHeld) {
    std::lock_guard guard(lock);
    if (!compactAction) return {};
    if (compactsBeforeAction > 0) {
      --compactsBeforeAction;
      return {};
    }
    *whenHeld = actionWhenHeld;
    return std::exchange(compactAction, nullptr);
  }

  // A compaction fails once the planned successes before it have run.
  bool TakeCompact() {
    std::lock_guard guard(lock);
    if (failCompacts <= 0) return false;
    if (compactsBeforeFailing > 0) {
      --compactsBeforeFailing;
      return false;
    }
    --failCompacts;
    return true;
  }

  // Takes one planned failure of a kind, when there is one.
  bool Take(std::int32_t EngineFaults::*counter) {
    std::lock_guard guard(lock);
    if (this->*counter <= 0) return false;
    --(this->*counter);
    return true;
  }
};

}  // namespace dao
