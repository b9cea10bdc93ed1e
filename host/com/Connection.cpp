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
    // A sink need not handle every event of its source: one it does not
    // handle answers 438, which is no failure of the sink. Its own failures
    // stay with it all the same, dropped as the event drops a handler's.
    try {
      sink->Invoke(event, args);
    } catch (const Error& e) {
      if (e.Number() != errNoSuchMember) throw;
      NoteDroppedError("SinkList.Add", __FILE__, __LINE__);
    }
  });
}

void SinkList::Raise(std::string_view event, Args& args) const {
  m_Sinks.Raise(event, args);
}

}  // namespace com
