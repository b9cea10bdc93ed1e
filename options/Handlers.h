// The dialogs' event handlers run under a handler form, with the module's
// and the procedure's names for the trail: an error is logged, and shown to
// the user whose action it ended, rather than left to the event that raised
// it, which drops it.
#pragma once

#include "support/modErrorHandling.h"

namespace options {

// A handler of a user's action: an error is logged and shown.
template <class F>
auto LoggedAndShown(const char* Module, const char* Procedure, F Body) {
  return [=](auto... args) { LogsAndShows(Module, Procedure, [&] { Body(args...); }); };
}

// A handler whose error is only logged: the user sees its effect elsewhere.
template <class F>
auto Logged(const char* Module, const char* Procedure, F Body) {
  return [=](auto... args) { Logs(Module, Procedure, [&] { Body(args...); }); };
}

}  // namespace options
