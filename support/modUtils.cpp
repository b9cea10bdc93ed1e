#include "support/modUtils.h"

namespace modUtils {

bool InIDE() { return false; }
bool InDebugMode() { return InIDE(); }

}  // namespace modUtils
