// How much the error log receives: diagnostic lines at LogAll, warnings from
// LogErrorsAndWarnings up, errors at every level above LogNone.
#pragma once

#include <cstdint>

enum LogLevels : std::int32_t {
  LogNone = 0,
  LogErrors = 1,
  LogErrorsAndWarnings = 2,
  LogAll = 3,
};
