// The add-in library as the mail client loads it: when the library is loaded
// its creatable classes and its connection object, and the error-log
// server's class it logs through, enter the class table, and its file takes
// this build's version.
#include "addin/app/Connect.h"
#include "addin/core/ParleyholdClasses.h"
#include "addin/letters/WordLetterHandler.h"
#include "errorlog/FaultbookProxy.h"
#include "host/com/Object.h"
#include "support/modUtils.h"

namespace {

__attribute__((constructor)) void RegisterClassesOnLoad() {
  ParleyholdClasses::Register();
  com::RegisterClass(Connect::kProgID, [] { return std::make_shared<Connect>(); });
  com::RegisterClass(WordLetterHandler::kProgID, [] { return std::make_shared<WordLetterHandler>(); });
  Faultbook::RegisterTVLDBLogger();
  modUtils::RegisterOwnFileVersion("Parleyhold.dll");
}

}  // namespace
