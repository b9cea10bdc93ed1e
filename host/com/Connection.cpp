#include "host/com/Connection.h"

#include "host/com/Error.h"

namespace com {

EventSource::~EventSource() = default;

Subscription Advise(const ObjectPtr& source, const ObjectPtr& sink) {
  if (!source || !sink) Raise(errObjectNotSet);
  auto* events = dynamic_cast<EventSource*>(source.get());
  if (!events) Raise(errNoEvents);
  return events->Advise(sink);
}

Subscription SinkList::Add(ObjectPtr sink) {
  if (!sink) com::Raise(errObjectNotSet);
  return m_Sinks.Subscribe([sink = std::move(sink)](std::string_view event, Args& args) {
    try {
      sink->Invoke(event, args);
    } catch (...) {
      // The sink's own failure, or an event it does not handle: it stays with
      // the sink, as the platform drops an error of an event handler.
    }
  });
}

void SinkList::Raise(std::string_view event, Args& args) const {
  m_Sinks.Raise(event, args);
}

}  // namespace com
