// Where the client's windows get their command bars from. Until the
// command-bar stand-in installs a factory, every window has a placeholder
// object (a plain automation object).
#pragma once

#include <functional>

#include "host/com/Object.h"

namespace ol::CommandBarsProvider {

using Factory = std::function<com::ObjectPtr(const com::ObjectPtr& window)>;

// Installs the factory (none puts the placeholder back).
void SetFactory(Factory factory);
// The command bars of a new window.
com::ObjectPtr Create(const com::ObjectPtr& window);

}  // namespace ol::CommandBarsProvider
