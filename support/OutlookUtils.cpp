#include "support/OutlookUtils.h"

#include <cstdint>
#include <string>

#include "host/outlook/Application.h"

namespace OutlookUtils {

namespace {
// The number at the start of a text, as the run time's Val reads it: leading
// blanks skipped, then digits; 0 when there are none.
std::int64_t LeadingNumber(const std::string& Text) {
  std::size_t i = Text.find_first_not_of(' ');
  std::int64_t v = 0;
  for (; i != std::string::npos && i < Text.size() && Text[i] >= '0' && Text[i] <= '9'; ++i) {
    v = v * 10 + (Text[i] - '0');
    if (v > INT32_MAX) break;
  }
  return v;
}
}  // namespace

bool IsOutlook9(const ol::Application& OLApp) {
  return OLApp.Version().starts_with("9.");
}

bool IsOutlook10(const ol::Application& OLApp) {
  return OLApp.Version().starts_with("10.");
}

bool IsOutlook12OrHigher(const ol::Application& OLApp) {
  const std::string& v = OLApp.Version();
  if (v.starts_with("12.")) return true;
  const auto dot = v.find('.');
  if (dot == std::string::npos) return true;
  return LeadingNumber(v.substr(0, dot)) >= 12;
}

}  // namespace OutlookUtils
