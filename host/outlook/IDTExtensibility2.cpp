#include "host/outlook/IDTExtensibility2.h"

namespace ol {

// Defined here so that the contract's type is one type in every library
// that implements or calls it.
IDTExtensibility2::~IDTExtensibility2() = default;

}  // namespace ol
