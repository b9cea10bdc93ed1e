/*
 * Sorts a store failure number into one of three kinds; any number not named here counts as
 * lasting.
 */
#include "addin/core/FailureKind.h"

#include "host/mapi/Tags.h"

FailureKind KindOfFailure(std::int32_t Number) {
  switch (Number) {
    case mapi::errNetworkError:
    case mapi::errFail:
    case mapi::errNoAccess:
      return FailureKind::Passing;
    case mapi::errNotFound:
    case mapi::errMovedOrDeleted:
      return FailureKind::Gone;
    default:
      return FailureKind::Lasting;
  }
}
