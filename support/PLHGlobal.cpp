#include "support/PLHGlobal.h"

#include "host/com/Error.h"
#include "support/modErrorHandling.h"
#include "support/modResourceAccess.h"
#include "support/modUtils.h"

namespace PLHGlobal {

com::ObjectPtr CreateObjectChecked(const std::string& ProgID) {
  try {
    return com::CreateObject(ProgID);
  } catch (...) {
    const com::Error failure = com::CurrentError();
    std::string description = failure.Description() + "\r\n\r\n";
    IgnoreErrors([&] { description += modResourceAccess::GetResString(502); });
    modErrorHandling::LogWarning("Could not create class: " + ProgID);
    throw com::Error(failure.Number(), failure.Source(), description);
  }
}

std::string RedemptionClassName(std::int32_t ClassNumber) {
  static const char* const kNames[] = {
      "TVLAddressLists", "TVLMAPIFolder",  "TVLMAPITable", "TVLMAPIUtils",   "TVLAppointmentItem",
      "TVLContactItem",  "TVLCurrentUser", "TVLDistList",  "TVLJournalItem", "TVLMailItem",
      "TVLMeetingItem",  "TVLPostItem",    "TVLTaskItem",  "TVLReportItem",  "TVLInspector",
      "TVLRDOSession",   "TVLRDOFolder"};
  if (ClassNumber < 1 || ClassNumber > 17) return {};
  return kNames[ClassNumber - 1];
}

com::ObjectPtr CreateRedemptionObject(std::int32_t ClassNumber) {
  return CreateObjectChecked("TVLRedemption." + RedemptionClassName(ClassNumber));
}

com::Variant SafeItemFor(std::int32_t ItemType) {
  // Outlook's item types: mail 0, appointment 1, contact 2, task 3, journal 4,
  // note 5, post 6, distribution list 7.
  switch (ItemType) {
    case 0:
      return CreateRedemptionObject(10);
    case 1:
      return CreateRedemptionObject(5);
    case 2:
      return CreateRedemptionObject(6);
    case 3:
      return CreateRedemptionObject(13);
    case 4:
      return CreateRedemptionObject(9);
    case 5:
      return com::ObjectPtr();  // notes have no safe item class
    case 6:
      return CreateRedemptionObject(12);
    case 7:
      return CreateRedemptionObject(8);
    default:
      return com::Variant();
  }
}

std::string DefaultLogFolder() {
  if (modUtils::IsVistaOrLater()) return modUtils::StripTrailingBackslash(modUtils::TempPath());
  return "C:";
}

}  // namespace PLHGlobal
