/*
 * Tests of the run-time layer, each pinning down a behaviour that other code relies on. They cover
 * event raising over a snapshot with dropped sink errors, Collection's 1-based keyed items,
 * Variant conversions, class registration and late-bound calls, Date arithmetic, and ASCII-only
 * case folding. Failures are checked by error number through ErrorNumberOf rather than by
 * exception type. The object tests register and unregister their own ProgIDs in the process-wide
 * class table.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/com/Collection.h"
#include "host/com/Date.h"
#include "host/com/Error.h"
#include "host/com/ErrorNumberOf.h"
#include "host/com/Event.h"
#include "host/com/Object.h"
#include "host/com/Text.h"
#include "host/com/Variant.h"

namespace {

TEST(EventTest, HandlerMayUnsubscribeAnotherDuringRaise) {
  com::Event<int> ev;
  std::vector<std::string> calls;
  com::Subscription second;
  auto first = ev.Subscribe([&](int) {
    calls.push_back("first");
    // Resetting second during the raise marks its sink dead, so the loop skips it although the
    // snapshot copied it before the raise began.
    second.Reset();
  });
  second = ev.Subscribe([&](int) { calls.push_back("second"); });
  ev.Raise(1);
  EXPECT_EQ(calls, std::vector<std::string>{"first"});
  // The reset also removed the sink from the event's list, leaving one.
  EXPECT_EQ(ev.Count(), 1u);
}

TEST(EventTest, HandlerMayDestroyTheEventsOwner) {
  auto owner = std::make_unique<com::Event<>>();
  int calls = 0;
  auto a = owner->Subscribe([&] {
    ++calls;
    // The snapshot holds its own references to the sinks, so the loop goes on to b after the Event
    // and its state are gone.
    owner.reset();
  });
  auto b = owner->Subscribe([&] { ++calls; });
  owner->Raise();
  EXPECT_EQ(calls, 2);  // the snapshot still reaches the second sink
  a.Reset();            // unsubscribing after the event is gone is harmless
}

// What a test's hook hears of the errors that sinks raised and events
// dropped: "number place file", the file's name only.
std::vector<std::string> g_Dropped;
// Runs inside Event::Raise's catch block, so CurrentError gives the error being dropped. Only the
// file name is kept, so the expectation does not depend on where the build keeps its sources.
void HearDropped(const char* Place, const char* File, std::int32_t) noexcept {
  const std::string file = File;
  g_Dropped.push_back(std::to_string(com::CurrentError().Number()) + " " + Place + " " +
                      file.substr(file.find_last_of('/') + 1));
}

TEST(EventTest, ASinksErrorStaysWithTheSinkAndAHookHearsOfIt) {
  g_Dropped.clear();
  const com::DroppedErrorHook before = com::SetDroppedErrorHook(&HearDropped);
  com::Event<int*> ev;
  std::vector<std::string> calls;
  auto a = ev.Subscribe([&](int*) {
    calls.push_back("numbered");
    com::Raise(com::errInvalidCall);
  });
  auto b = ev.Subscribe([&](int*) {
    calls.push_back("foreign");
    throw std::runtime_error("not a run-time error");
  });
  auto c = ev.Subscribe([&](int* v) {
    calls.push_back("answering");
    *v = 1;
  });
  int answer = 0;
  EXPECT_NO_THROW(ev.Raise(&answer));
  EXPECT_EQ(calls, (std::vector<std::string>{"numbered", "foreign", "answering"}));
  EXPECT_EQ(answer, 1);
  // The foreign runtime_error comes through CurrentError as 51. Place is empty for an event's
  // drop, hence the two spaces.
  EXPECT_EQ(g_Dropped, (std::vector<std::string>{"5  Event.h", "51  Event.h"}));

  // Without the hook the errors are dropped all the same, unheard.
  EXPECT_EQ(com::SetDroppedErrorHook(before), &HearDropped);
  ev.Raise(&answer);
  // The second raise makes three more calls, and the hook, now restored, hears nothing new.
  EXPECT_EQ(calls.size(), 6u);
  EXPECT_EQ(g_Dropped.size(), 2u);
}

TEST(EventTest, SubscriptionEndsWithItsScope) {
  com::Event<int*> ev;
  int value = 0;
  {
    // s ends at the closing brace, and its destructor unsubscribes the handler before the second
    // raise.
    auto s = ev.Subscribe([](int* v) { *v = 7; });
    ev.Raise(&value);
  }
  EXPECT_EQ(value, 7);
  value = 0;
  ev.Raise(&value);
  EXPECT_EQ(value, 0);
}

TEST(CollectionTest, KeysIgnoreCaseAndErrorsAreTheRunTimes) {
  com::Collection<int> c;
  c.Add(1, "@0");
  c.Add(2, "Key");
  // After both inserts the order is 0, 1, 2, 9, which Item(1) and Item(4) confirm.
  c.Add(0, "", 1);          // before the first
  c.Add(9, "last", {}, 3);  // after the third
  EXPECT_EQ(c.Count(), 4);
  EXPECT_EQ(c.Item(1), 0);
  EXPECT_EQ(c.Item(4), 9);
  EXPECT_EQ(c.Item("KEY"), 2);
  EXPECT_EQ(com::ErrorNumberOf([&] { c.Add(3, "kEy"); }), com::errDuplicateKey);
  // An unknown key raises 5, while 9 is kept for an index outside 1..Count.
  EXPECT_EQ(com::ErrorNumberOf([&] { c.Item("nope"); }), com::errInvalidCall);
  EXPECT_EQ(com::ErrorNumberOf([&] { c.Item(5); }), com::errSubscript);
  EXPECT_EQ(com::ErrorNumberOf([&] { c.Item(0); }), com::errSubscript);
  c.Remove("key");
  EXPECT_FALSE(c.Exists("Key"));
  EXPECT_EQ(c.Count(), 3);
}

TEST(VariantTest, Conversions) {
  // Text is trimmed before it is converted.
  EXPECT_EQ(com::Variant(std::string(" 12 ")).AsLong(), 12);
  EXPECT_EQ(com::Variant(true).AsLong(), -1);
  EXPECT_EQ(com::Variant(2.5).AsLong(), 2);  // rounds half to even
  // 3.5 rounds up to 4, the other side of half-to-even.
  EXPECT_EQ(com::Variant(3.5).AsLong(), 4);
  EXPECT_EQ(com::Variant().AsString(), "");
  EXPECT_EQ(com::Variant(std::int32_t{-5}).AsString(), "-5");
  EXPECT_EQ(com::Variant(false).AsString(), "False");
  EXPECT_EQ(com::ErrorNumberOf([] { com::Variant(std::string("12abc")).AsLong(); }), com::errTypeMismatch);
  // 40000 fits a Long but not an Integer, so the overflow comes from AsInteger's own range check.
  EXPECT_EQ(com::ErrorNumberOf([] { com::Variant(std::int32_t{40000}).AsInteger(); }), com::errOverflow);
  EXPECT_EQ(com::ErrorNumberOf([] { com::Variant(std::string("x")).AsObject(); }), com::errTypeMismatch);
}

class Greeter : public com::Object {
 public:
  std::string TypeName() const override { return "Greeter"; }
  com::Variant Invoke(std::string_view name, com::Args& args) override {
    if (com::IEquals(name, "Greet")) return "hello " + args.at(0).AsString();
    return Object::Invoke(name, args);
  }
};

TEST(ObjectTest, CreationByProgIdOrClassIdAndCallByName) {
  com::RegisterClass(
      "Test.Greeter", [] { return std::make_shared<Greeter>(); }, "{0000-GREET}");
  // Lookups by ProgID and by class id ignore case, so lower-case spellings find the entry
  // registered in mixed case.
  auto g = com::CreateObject("test.greeter");
  EXPECT_EQ(com::CallByName(g, "GREET", {std::string("you")}).AsString(), "hello you");
  EXPECT_NE(com::CreateObject("{0000-greet}"), nullptr);
  EXPECT_EQ(com::ErrorNumberOf([&] { com::CallByName(g, "Wave"); }), com::errNoSuchMember);
  EXPECT_EQ(com::ErrorNumberOf([] { com::CallByName(nullptr, "Greet"); }), com::errObjectNotSet);
  com::UnregisterClass("Test.Greeter");
  EXPECT_EQ(com::ErrorNumberOf([] { com::CreateObject("Test.Greeter"); }), com::errCantCreateObject);
}

TEST(ObjectTest, FactoryErrorReachesTheCreator) {
  // The factory's numbered error passes through CreateObject unchanged rather than becoming 429.
  com::RegisterClass("Test.Broken", []() -> com::ObjectPtr { com::Raise(70, "Server", "no access"); });
  EXPECT_EQ(com::ErrorNumberOf([] { com::CreateObject("Test.Broken"); }), 70);
  com::UnregisterClass("Test.Broken");
}

TEST(DateTest, RoundTripsAndKnownValues) {
  // Date values count days from the day that FromParts maps to 0. The second check, two days
  // later, gives 2.0.
  EXPECT_EQ(com::Date::FromParts(1899, 12, 30).value, 0.0);
  EXPECT_EQ(com::Date::FromParts(1900, 1, 1).value, 2.0);
  auto d = com::Date::FromParts(2026, 12, 14, 23, 59, 59);
  int y, mo, da, h, mi, s;
  d.ToParts(y, mo, da, h, mi, s);
  EXPECT_EQ((std::vector<int>{y, mo, da, h, mi, s}), (std::vector<int>{2026, 12, 14, 23, 59, 59}));
  EXPECT_EQ(d.SecondsOfDay(), 86399);
  // Adding 20 seconds to the last second of the day crosses midnight, and SecondsBetween still
  // counts 20.
  EXPECT_EQ(com::Date::SecondsBetween(d, d.AddSeconds(20)), 20);
  // Only the locale number differs between these two calls, and it alone decides the short-date
  // order.
  EXPECT_EQ(d.ShortDate(1033), "2026-12-14");
  EXPECT_EQ(d.ShortDate(1036), "14/12/2026");
}

TEST(DateTest, HoursBetweenCountsHourBoundaries) {
  struct Row {
    com::Date a, b;
    std::int64_t hours;
  };
  using com::Date;
  // HoursBetween counts hour boundaries crossed, not hours elapsed. Two minutes that span an hour
  // give 1, fifty-eight minutes within one hour give 0, and the reverse order gives -1.
  const Row rows[] = {
      {Date::FromParts(2024, 3, 5, 10, 59), Date::FromParts(2024, 3, 5, 11, 1), 1},
      {Date::FromParts(2024, 3, 5, 10, 1), Date::FromParts(2024, 3, 5, 10, 59), 0},
      {Date::FromParts(2024, 3, 5, 11, 1), Date::FromParts(2024, 3, 5, 10, 59), -1},
      {Date::FromParts(2024, 3, 4, 23, 30), Date::FromParts(2024, 3, 6, 0, 10), 25},
      // Before the epoch the hours still begin on the hour.
      {Date::FromParts(1899, 12, 29, 23, 59), Date::FromParts(1899, 12, 30, 0, 1), 1},
      {Date::FromParts(1899, 12, 29, 22, 1), Date::FromParts(1899, 12, 29, 22, 59), 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.a.ToIso() + " to " + row.b.ToIso());
    EXPECT_EQ(Date::HoursBetween(row.a, row.b), row.hours);
  }
}

TEST(TextTest, ValAndCaseInsensitiveSearch) {
  // Val stops at the first character that is not numeric and gives 0 when there are no digits,
  // where a Variant conversion would raise 13.
  EXPECT_EQ(com::Val("  42abc"), 42);
  EXPECT_EQ(com::Val("abc"), 0);
  EXPECT_EQ(com::Val("-7"), -7);
  EXPECT_EQ(com::IFind("abc<TAG>x", "<tag>"), 3u);
  EXPECT_EQ(com::IFind("abc", "d"), std::string_view::npos);
  // Each "|n" becomes CR LF, matched left to right without rescanning the inserted text.
  EXPECT_EQ(com::ReplaceAll("a|na|n", "|n", "\r\n"), "a\r\na\r\n");
}

// Letter case folds in ASCII only: the characters beside the letters and the
// bytes of other letters compare as they are.
TEST(TextTest, CaseFoldsAsciiLettersOnly) {
  struct Row {
    const char* a;
    const char* b;
    bool equal;
  };
  const Row rows[] = {
      {"Clients Mail", "CLIENTS mail", true},
      {"az", "AZ", true},
      {"@[", "`{", false},
      {"a@", "A`", false},
      {"z[", "Z{", false},
      {"Reçu", "REÇU", false},
      {"Reçu", "reçu", true},
      {"ab", "abc", false},
      {"", "", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.a) + " / " + row.b);
    EXPECT_EQ(com::IEquals(row.a, row.b), row.equal);
    EXPECT_EQ(com::UCase(row.a) == com::UCase(row.b), row.equal);
    EXPECT_EQ(com::LCase(row.a) == com::LCase(row.b), row.equal);
    // ILess and IHash must agree with IEquals, so that ordered and hashed containers treat these
    // keys as one.
    EXPECT_EQ(!com::ILess()(row.a, row.b) && !com::ILess()(row.b, row.a), row.equal);
    if (row.equal) {
      EXPECT_EQ(com::IHash()(row.a), com::IHash()(row.b));
    }
  }
  EXPECT_EQ(com::UCase("mailbox - ann @acme [1]"), "MAILBOX - ANN @ACME [1]");
  EXPECT_EQ(com::LCase("Reçu @[`{"), "reçu @[`{");
}

}  // namespace
