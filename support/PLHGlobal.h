// Creation of outside objects by ProgID, with one way of reporting a missing
// component; the MAPI library's classes by number; the default folder of the
// error database.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/com/Error.h"
#include "host/com/Object.h"
#include "host/com/Variant.h"

namespace PLHGlobal {

// Creates the object registered under ProgID. On failure logs the warning
// "Could not create class: " & ProgID and raises the creation error with
// string 502 appended to its description.
com::ObjectPtr CreateObjectChecked(const std::string& ProgID);

// The MAPI library's classes by their number in CreateRedemptionObject; the
// ProgID is "TVLRedemption." followed by the name.
// clang-format off
#define PLH_REDEMPTION_CLASSES(X) \
  X(TVLAddressLists,     1) \
  X(TVLMAPIFolder,       2) \
  X(TVLMAPITable,        3) \
  X(TVLMAPIUtils,        4) \
  X(TVLAppointmentItem,  5) \
  X(TVLContactItem,      6) \
  X(TVLCurrentUser,      7) \
  X(TVLDistList,         8) \
  X(TVLJournalItem,      9) \
  X(TVLMailItem,        10) \
  X(TVLMeetingItem,     11) \
  X(TVLPostItem,        12) \
  X(TVLTaskItem,        13) \
  X(TVLReportItem,      14) \
  X(TVLInspector,       15) \
  X(TVLRDOSession,      16) \
  X(TVLRDOFolder,       17)
// clang-format on
enum RedemptionClass : std::int32_t {
#define PLH_REDEMPTION_CLASS(Name, Number) Name = Number,
  PLH_REDEMPTION_CLASSES(PLH_REDEMPTION_CLASS)
#undef PLH_REDEMPTION_CLASS
};

// The MAPI library's class of that number (1 to 17), by ProgID
// "TVLRedemption." & class name; other numbers try "TVLRedemption." alone.
com::ObjectPtr CreateRedemptionObject(std::int32_t ClassNumber);
// The same as the class the caller works with; error 13 for another.
template <class T>
std::shared_ptr<T> CreateRedemptionObjectAs(RedemptionClass Class) {
  auto o = std::dynamic_pointer_cast<T>(CreateRedemptionObject(Class));
  if (!o) com::Raise(com::errTypeMismatch);
  return o;
}
std::string RedemptionClassName(std::int32_t ClassNumber);

// The safe item class for an item type: a new object, no object (an empty
// object reference, for notes) or no value at all (Empty) for unknown types.
com::Variant SafeItemFor(std::int32_t ItemType);

// The folder of the error database when the settings name none: the
// temporary folder without its trailing separator ("C:" on systems older
// than Vista). Raises what modUtils::IsVistaOrLater raises.
std::string DefaultLogFolder();

}  // namespace PLHGlobal
