// Small functions on paths, files, file versions, the Windows version, the
// add-in's version text and escaped elements inside a text.
#pragma once

#include <string>

namespace modUtils {

// The development-environment flag: false in every delivered build, so error
// handlers are always armed.
bool InIDE();
bool InDebugMode();

}  // namespace modUtils
