// Temporary: the string tables arrive with the resources folder.
#include "support/modResourceAccess.h"
#include "host/com/Error.h"
namespace modResourceAccess {
std::string GetResStringV(std::int32_t ID, const std::vector<com::Variant>&) {
  if (ID == 2) return "Tallyweave";
  com::Raise(com::errResourceNotFound);
}
}  // namespace modResourceAccess
