// Events that cross deliverables. A deliverable sees another's objects only as
// automation objects, so it cannot subscribe to their C++ events. As on the
// platform, the receiver hands the source a sink object instead, and each
// event reaches the sink's Invoke under the event's name, with its arguments.
//
// By-reference arguments: the arguments travel as one Args vector that the
// sink's Invoke receives by reference. A sink answers through an argument by
// overwriting that element (a CancelDefault or keep-alive flag); the source
// reads the element back once every sink has run, so what the last writer
// left is what the source sees. We chose this over one C++ sink interface per
// event set because host/ knows nothing of the deliverables' events, and the
// call by name is what the run time already offers every deliverable.
//
// A sink that does not handle an event raises 438, and any error of a sink is
// dropped where the sink is called: a sink never fails the operation that
// raised the event, nor keeps the sinks after it from hearing it.
#pragma once

#include <string_view>

#include "host/com/Event.h"
#include "host/com/Object.h"
#include "host/com/Variant.h"

namespace com {

// An object whose events other deliverables can receive.
class EventSource {
 public:
  virtual ~EventSource();
  // Events reach the sink until the subscription ends. The source holds the
  // sink meanwhile: a sink that also holds its source ends the subscription
  // when it lets the source go, or the two keep each other alive.
  virtual Subscription Advise(const ObjectPtr& sink) = 0;
};

// Connects the sink to the source's events. No source or no sink raises 91,
// a source that raises no events 459.
[[nodiscard]] Subscription Advise(const ObjectPtr& source, const ObjectPtr& sink);

// The sinks connected to one source.
class SinkList {
 public:
  [[nodiscard]] Subscription Add(ObjectPtr sink);
  // Calls each sink's Invoke(event, args), in the order they were connected,
  // over a snapshot: a sink may end its own or another's subscription.
  void Raise(std::string_view event, Args& args) const;

 private:
  Event<std::string_view, Args&> m_Sinks;
};

}  // namespace com
