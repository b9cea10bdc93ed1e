/*
 * Fills the class table with the library's creatable classes, each a factory registered under
 * "TVLRedemption." followed by its class name. Several names share a generic class that is given
 * the name it was created under, while the others each have a class of their own.
 */
#include "host/mapi/TVLClassTable.h"

#include <memory>
#include <string>

#include "host/com/Object.h"
#include "host/mapi/TVLContactItem.h"
#include "host/mapi/TVLCurrentUser.h"
#include "host/mapi/TVLMAPITable.h"
#include "host/mapi/TVLMAPIUtils.h"
#include "host/mapi/TVLOpaqueObject.h"
#include "host/mapi/TVLRDOFolder.h"
#include "host/mapi/TVLRDOSession.h"
#include "host/mapi/TVLSafeItem.h"
#include "host/mapi/TVLTaskItem.h"

namespace mapi {

namespace {
void Register(const std::string& name, com::Factory factory) {
  com::RegisterClass("TVLRedemption." + name, std::move(factory));
}

// Initialised along with this file's other statics, which runs the registration when the library
// is loaded.
const bool g_Registered = (RegisterLibraryClasses(), true);
}  // namespace

void RegisterLibraryClasses() {
  for (const char* name : {"TVLAddressLists", "TVLMAPIFolder", "TVLInspector"})
    Register(name, [n = std::string(name)] { return std::make_shared<TVLOpaqueObject>(n); });
  for (const char* name : {"TVLAppointmentItem", "TVLDistList", "TVLJournalItem", "TVLMailItem",
                           "TVLMeetingItem", "TVLPostItem", "TVLReportItem"})
    Register(name, [n = std::string(name)] { return std::make_shared<TVLSafeItem>(n); });
  Register("TVLContactItem", [] { return std::make_shared<TVLContactItem>(); });
  Register("TVLTaskItem", [] { return std::make_shared<TVLTaskItem>(); });
  Register("TVLMAPITable", [] { return std::make_shared<TVLMAPITable>(); });
  Register("TVLMAPIUtils", [] { return std::make_shared<TVLMAPIUtils>(); });
  Register("TVLCurrentUser", [] { return std::make_shared<TVLCurrentUser>(); });
  Register("TVLRDOSession", [] { return std::make_shared<TVLRDOSession>(); });
  Register("TVLRDOFolder", [] { return std::make_shared<TVLRDOFolder>(); });
}

}  // namespace mapi
