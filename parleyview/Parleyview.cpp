// The control library (Parleyview) as the mail client loads it: when the
// library is loaded the error-log server's class it logs through enters the
// class table, and so does the options page the add-in creates by name.
#include "errorlog/FaultbookProxy.h"
#include "options/OutlookPropertiesPage.h"

namespace {

__attribute__((constructor)) void OnLibraryLoad() {
  Faultbook::RegisterTVLDBLogger();
  options::RegisterOutlookPropertiesPage();
}

}  // namespace
