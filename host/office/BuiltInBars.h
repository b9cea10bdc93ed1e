// The host's own bars of every window: "Menu Bar" (its "Actions" menu holds
// the commands 1978, 5418 and 5433 that a client may run by id), "Standard",
// and the item "Context Menu", which is rebuilt each time it is shown.
#pragma once

#include "host/office/SavedLayout.h"

namespace office::BuiltInBars {

inline constexpr const char* kMenuBar = "Menu Bar";
inline constexpr const char* kContextMenu = "Context Menu";

// The same set for both kinds of window.
const Layout& All();

}  // namespace office::BuiltInBars
