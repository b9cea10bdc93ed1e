#include "support/OutlookUtils.h"

#include "host/outlook/Application.h"

namespace OutlookUtils {

bool IsOutlook9(const ol::Application& Application) {
  return Application.Version().substr(0, 2) == "9.";
}

}  // namespace OutlookUtils
