// The mail client's version as the deliverables test it.
#pragma once

namespace ol {
class Application;
}

namespace OutlookUtils {

// True when the application's version text begins with "9." (the 2000
// release); an error reading the version reaches the caller.
bool IsOutlook9(const ol::Application& Application);

}  // namespace OutlookUtils
