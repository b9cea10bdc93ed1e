// The add-in library as the mail client loads it: when the library is loaded
// its creatable classes, and the error-log server's class it logs through,
// enter the class table.
#include "addin/core/ParleyholdClasses.h"
#include "errorlog/FaultbookProxy.h"

namespace {

__attribute__((constructor)) void pOnLoad() {
  ParleyholdClasses::Register();
  Faultbook::RegisterTVLDBLogger();
}

}  // namespace
