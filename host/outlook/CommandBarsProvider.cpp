/*
 * Keeps one process-wide factory; Create calls it when it is set and otherwise returns a plain
 * automation object.
 */
#include "host/outlook/CommandBarsProvider.h"

#include <memory>

namespace ol::CommandBarsProvider {

namespace {
Factory& Slot() {
  static Factory factory;
  return factory;
}
}  // namespace

void SetFactory(Factory factory) {
  Slot() = std::move(factory);
}

com::ObjectPtr Create(const com::ObjectPtr& window) {
  if (Slot()) return Slot()(window);
  return std::make_shared<com::Object>();
}

}  // namespace ol::CommandBarsProvider
