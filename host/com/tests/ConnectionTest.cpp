/*
 * Tests the connection path. A Source advises sinks through a SinkList, raises Clicked with a
 * by-reference flag in its argument list and reads the flag back once every sink has run. Each
 * Sink receives the event through Invoke by name, so an object that knows no Clicked member fails
 * with 438 like any late-bound call. The tests check that a sink's error never reaches the source
 * and that Advise rejects a non-source or a missing sink.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/com/Connection.h"
#include "host/com/Error.h"
#include "host/com/ErrorNumberOf.h"
#include "host/com/Text.h"

namespace {

// A source with one event carrying a by-reference flag.
class Source : public com::Object, public com::EventSource {
 public:
  com::Subscription Advise(const com::ObjectPtr& sink) override { return m_Sinks.Add(sink); }
  bool RaiseClicked() {
    com::Args args{"button", false};
    m_Sinks.Raise("Clicked", args);
    // The flag starts false on each raise, so the result shows only what this raise's sinks wrote.
    return args[1].AsBool();
  }

 private:
  com::SinkList m_Sinks;
};

// A sink that handles only "Clicked", by running its action.
class Sink : public com::Object {
 public:
  explicit Sink(std::function<void(com::Args&)> action) : m_Action(std::move(action)) {}
  com::Variant Invoke(std::string_view name, com::Args& args) override {
    if (!com::IEquals(name, "Clicked")) return com::Object::Invoke(name, args);
    m_Action(args);
    return {};
  }

 private:
  std::function<void(com::Args&)> m_Action;
};

TEST(ConnectionTest, ASinksByReferenceAnswerReachesTheSourceWhateverOtherSinksDo) {
  auto source = std::make_shared<Source>();
  std::vector<std::string> heard;
  auto failing = std::make_shared<Sink>([&](com::Args&) {
    heard.push_back("failing");
    com::Raise(com::errInvalidCall);
  });
  auto answering = std::make_shared<Sink>([&](com::Args& args) {
    heard.push_back("answering saw " + args[0].AsString());
    args[1] = true;
  });
  auto unrelated = std::make_shared<com::Object>();  // handles no event: 438, dropped
  auto c1 = com::Advise(source, failing);
  auto c2 = com::Advise(source, unrelated);
  auto c3 = com::Advise(source, answering);

  // The failing sink and the plain Object are advised before the answering one, so true here shows
  // that their errors neither stopped the raise nor reached the caller.
  EXPECT_TRUE(source->RaiseClicked());
  EXPECT_EQ(heard, (std::vector<std::string>{"failing", "answering saw button"}));

  // Once c3 is reset only the failing sink records a call, adding one entry to heard and leaving
  // the flag false.
  c3.Reset();
  EXPECT_FALSE(source->RaiseClicked());
  EXPECT_EQ(heard.size(), 3u);
}

TEST(ConnectionTest, OnlyAnEventSourceTakesASink) {
  auto sink = std::make_shared<Sink>([](com::Args&) {});
  // A plain Object is not an EventSource, so Advise raises 459. A null sink raises 91 even on a
  // real source.
  EXPECT_EQ(com::ErrorNumberOf([&] { (void)com::Advise(std::make_shared<com::Object>(), sink); }), 459);
  EXPECT_EQ(com::ErrorNumberOf([&] { (void)com::Advise(std::make_shared<Source>(), nullptr); }), 91);
  EXPECT_EQ(com::StandardDescription(459), "Object or class does not support the set of events");
}

}  // namespace
