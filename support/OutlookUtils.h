// The mail client's version, told from the Version text of its application
// object ("9.0.0.2711", "12.0.0.6423"...).
#pragma once

namespace ol {
class Application;
}

namespace OutlookUtils {

// 2000: the version begins "9.".
bool IsOutlook9(const ol::Application& OLApp);
// 2002: the version begins "10.".
bool IsOutlook10(const ol::Application& OLApp);
// 2007 or later: the major number is 12 or more. A version without any "."
// counts as later too, so an unexpected text never holds the add-in back to
// an older client's ways.
bool IsOutlook12OrHigher(const ol::Application& OLApp);

}  // namespace OutlookUtils
