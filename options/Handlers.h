// The options page's and its dialogs' event handlers run under a handler
// form, with the module's and the procedure's names for the trail: an error
// is logged, and shown to the user whose action it ended, rather than left
// to the event that raised it, which drops it. Handlers wires a form's
// handlers to its controls' events under those forms.
#pragma once

#include <utility>
#include <vector>

#include "host/com/Event.h"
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

// Subscribes a dialog's handlers to its controls' events, each under one of
// the forms above with the dialog's module name and its own procedure name.
// The subscriptions go into the dialog's list and end with it.
class Handlers {
 public:
  Handlers(const char* Module, std::vector<com::Subscription>& Subscriptions)
      : m_Module(Module), m_Subscriptions(Subscriptions) {}

  template <class E, class F>
  void LoggedAndShown(E& Event, const char* Procedure, F Body) {
    m_Subscriptions.push_back(Event.Subscribe(options::LoggedAndShown(m_Module, Procedure, std::move(Body))));
  }
  template <class E, class F>
  void Logged(E& Event, const char* Procedure, F Body) {
    m_Subscriptions.push_back(Event.Subscribe(options::Logged(m_Module, Procedure, std::move(Body))));
  }

 private:
  const char* m_Module;
  std::vector<com::Subscription>& m_Subscriptions;
};

}  // namespace options
