// The library's creatable classes in the class table, under the ProgIDs
// "TVLRedemption." followed by the class name. They are registered when the
// library is loaded; RegisterLibraryClasses puts them back after a test took
// some out.
#pragma once

namespace mapi {

void RegisterLibraryClasses();

}  // namespace mapi
