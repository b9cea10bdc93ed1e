// What a failure of the store says about what it was asked for. Everything
// that tries again, or gives up, decides by this one table: a failure that
// passes is tried again later, one that says something has gone takes the
// road of what is gone, and any other is no store's doing, so trying again
// would change nothing.
#pragma once

#include <cstdint>

enum class FailureKind {
  // Says nothing about the item or the folder: the network, the server, a
  // refusal that may be lifted.
  Passing,
  // The item or a folder has gone: deleted, moved, no longer found.
  Gone,
  // The item's own (a property it does not have) or the code's.
  Lasting,
};

FailureKind KindOfFailure(std::int32_t Number);

inline bool FailurePasses(std::int32_t Number) {
  return KindOfFailure(Number) == FailureKind::Passing;
}
inline bool FailureSaysGone(std::int32_t Number) {
  return KindOfFailure(Number) == FailureKind::Gone;
}
