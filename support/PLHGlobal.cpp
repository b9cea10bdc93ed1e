/*
 * Creates outside objects by ProgID and turns a failed creation into the same error number and
 * source, with resource string 502 added to the description and a logged warning. The MAPI
 * library's classes are named from their numbers through the shared class list, and mail-client
 * item types map onto those classes.
 */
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
    // The added text is optional: if string 502 cannot be read, the description keeps only the
    // original text and the two line breaks.
    IgnoreErrors([&] { description += modResourceAccess::GetResString(502); });
    modErrorHandling::LogWarning("Could not create class: " + ProgID);
    throw com::Error(failure.Number(), failure.Source(), description);
  }
}

std::string RedemptionClassName(std::int32_t ClassNumber) {
  switch (ClassNumber) {
#define PLH_REDEMPTION_CLASS_NAME(Name, Number) \
  case Number:                                  \
    return #Name;
    PLH_REDEMPTION_CLASSES(PLH_REDEMPTION_CLASS_NAME)
#undef PLH_REDEMPTION_CLASS_NAME
    default:
      // Numbers outside 1 to 17 give an empty name, so CreateRedemptionObject then asks for
      // "TVLRedemption." alone.
      return {};
  }
}

com::ObjectPtr CreateRedemptionObject(std::int32_t ClassNumber) {
  return CreateObjectChecked("TVLRedemption." + RedemptionClassName(ClassNumber));
}

com::Variant SafeItemFor(std::int32_t ItemType) {
  // Outlook's item types: mail 0, appointment 1, contact 2, task 3, journal 4,
  // note 5, post 6, distribution list 7.
  switch (ItemType) {
    case 0:
      return CreateRedemptionObject(TVLMailItem);
    case 1:
      return CreateRedemptionObject(TVLAppointmentItem);
    case 2:
      return CreateRedemptionObject(TVLContactItem);
    case 3:
      return CreateRedemptionObject(TVLTaskItem);
    case 4:
      return CreateRedemptionObject(TVLJournalItem);
    case 5:
      return com::ObjectPtr();  // notes have no safe item class
    case 6:
      return CreateRedemptionObject(TVLPostItem);
    case 7:
      return CreateRedemptionObject(TVLDistList);
    // Returning Empty here, not an empty object reference, lets callers tell unknown types apart
    // from notes.
    default:
      return com::Variant();
  }
}

std::string DefaultLogFolder() {
  // The temporary folder loses its trailing separator, so a database file name can be joined with
  // one.
  if (modUtils::IsVistaOrLater()) return modUtils::StripTrailingBackslash(modUtils::TempPath());
  return "C:";
}

}  // namespace PLHGlobal
