// The control library (Parleyview) as the mail client loads it: when the
// library is loaded the error-log server's class it logs through enters the
// class table; the options page enters its own class here as well.
#include "errorlog/FaultbookProxy.h"

namespace {

__attribute__((constructor)) void pOnLoad() {
  Faultbook::RegisterTVLDBLogger();
}

}  // namespace
