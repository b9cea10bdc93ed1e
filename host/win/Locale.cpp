/*
 * Keeps the user's language id in one process-wide variable, starting at 1033.
 */
#include "host/win/Locale.h"

namespace win {

namespace {
std::int32_t g_Language = 1033;
}

std::int32_t UserLanguage() {
  return g_Language;
}
void SetUserLanguage(std::int32_t lcid) {
  g_Language = lcid;
}

}  // namespace win
