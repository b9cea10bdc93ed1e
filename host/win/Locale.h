// The user's language setting, which decides the string table a deliverable
// loads its texts from.
#pragma once

#include <cstdint>

namespace win {

// A language id (1033 English, 1036 French, 3084 French for Canada).
std::int32_t UserLanguage();
void SetUserLanguage(std::int32_t lcid);

}  // namespace win
