/*
 * Tests the error-handling forms of modErrorHandling. Each form runs a body lambda under a module
 * and procedure name and decides what happens to an error the body throws: pass it on with one
 * more trail entry, log it, show it, swallow it, or hand it to a recovery, sometimes after running
 * a cleanup step. The fixture's RecordingLogger records logged errors, message lines and swallowed
 * errors, and ScopedMessageBoxes records boxes instead of showing them, so every expectation reads
 * those records. Errors that IgnoreErrors swallows, and errors that event sinks raise and the host
 * drops, reach a watch; the innermost live SwallowWatch takes them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/com/Connection.h"
#include "host/com/Event.h"
#include "host/com/Text.h"
#include "host/win/MessageBox.h"
#include "support/LogLevels.h"
#include "support/modErrorHandling.h"
#include "testsupport/HostState.h"
#include "testsupport/RecordingLogger.h"
#include "testsupport/SwallowWatch.h"

namespace {

// gtest builds the fixture anew for each test, so each test starts with an empty log and no
// recorded boxes.
class ErrorFormsTest : public ::testing::Test {
 protected:
  testsupport::RecordingLogger log;
  testsupport::ScopedMessageBoxes m_Boxes;
};

// Shared body for the tests: it raises 13 from source "Lib" inside Propagates, so callers always
// see the entry "modInner.Inner" already in the trail.
void Inner() {
  Propagates("modInner", "Inner", [] { com::Raise(13, "Lib", "Type mismatch"); });
}

// Each Propagates level appends its own entry, innermost first: "Lib" then "-->modInner.Inner",
// then "-->Outer.Run". Passing the error on logs nothing.
TEST_F(ErrorFormsTest, PropagatesAddsOneEntryPerLevel) {
  try {
    Propagates("Outer", "Run", [] { Inner(); });
    FAIL();
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), 13);
    EXPECT_EQ(e.Source(), "Lib\r\n-->modInner.Inner-->Outer.Run");
  }
  EXPECT_TRUE(log.errors.empty());
}

// A line made from parts is made only at a level that sends it, and then
// sent as the same line would be.
TEST_F(ErrorFormsTest, ALineMadeFromPartsIsMadeOnlyWhenSent) {
  // level is the log level set, warning says whether the line is a warning, and made says whether
  // the builder lambda is expected to run.
  struct Row {
    std::int32_t level;
    bool warning;
    bool made;
  };
  // Warnings need LogErrorsAndWarnings or higher, and information lines need LogAll. At lower
  // levels the builder is never called, so no text is built.
  const Row rows[] = {
      {LogNone, false, false},
      {LogErrors, true, false},
      {LogErrorsAndWarnings, false, false},
      {LogErrorsAndWarnings, true, true},
      {LogAll, false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.level) + (row.warning ? " warning" : " information"));
    log.SetLevel(row.level);
    log.messages.clear();
    // made counts the builder's calls; the built text "item 1" proves it ran exactly once.
    int made = 0;
    modErrorHandling::LogMessage(
        [&] {
          ++made;
          return "item " + std::to_string(made);
        },
        row.warning);
    EXPECT_EQ(made, row.made ? 1 : 0);
    using Lines = std::vector<std::pair<std::string, bool>>;
    const Lines sent = row.made ? Lines{{"item 1", row.warning}} : Lines{};
    EXPECT_EQ(log.messages, sent);
  }
}

TEST_F(ErrorFormsTest, PropagatesReturnsTheBodysResult) {
  // Propagates returns whatever the body returns when nothing is thrown.
  EXPECT_EQ(Propagates("M", "P", [] { return 42; }), 42);
}

// Logs returns normally: the body stops at the error, so reached stays 1. It adds its own trail
// entry and shows no box.
TEST_F(ErrorFormsTest, LogsReturnsNormallyWithWhatWasReached) {
  int reached = 0;
  Logs("MonitoredFolder", "Items_ItemAdd", [&] {
    reached = 1;
    Inner();
    reached = 2;
  });
  EXPECT_EQ(reached, 1);
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0].Procedure, "Items_ItemAdd");
  EXPECT_EQ(log.errors[0].PropogationTrail, "modInner.Inner-->MonitoredFolder.Items_ItemAdd");
  EXPECT_TRUE(win::MessageBoxes::Instance().Shown().empty());
}

// LogsAndShows logs the error and shows one critical box, titled "Tallyweave", whose prompt names
// the failing procedure.
TEST_F(ErrorFormsTest, LogsAndShowsShowsOneCriticalBox) {
  LogsAndShows("frmOptions", "cmdOK_Click", [] { com::Raise(5, "X", "bad"); });
  ASSERT_EQ(log.errors.size(), 1u);
  const auto& shown = win::MessageBoxes::Instance().Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].style & win::vbCritical, win::vbCritical);
  EXPECT_EQ(shown[0].title, "Tallyweave");
  EXPECT_NE(shown[0].prompt.find("frmOptions.cmdOK_Click"), std::string::npos);
}

TEST_F(ErrorFormsTest, LogsAndPropagatesDoesBoth) {
  // LogsAndPropagates logs the error and also rethrows it.
  EXPECT_THROW(LogsAndPropagates("A", "B", [] { com::Raise(70); }), com::Error);
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0].Number, 70);
  // Raise(70) gave no description, yet the logged message is the number's standard text
  // "Permission denied".
  EXPECT_EQ(log.errors[0].Message, "Permission denied");
}

// An exception that is not a com::Error is turned into errInternal, and its what() text is kept in
// the message.
TEST_F(ErrorFormsTest, ForeignExceptionsBecomeNumberedErrors) {
  Logs("A", "B", [] { throw std::runtime_error("vector too long"); });
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0].Number, com::errInternal);
  EXPECT_NE(log.errors[0].Message.find("vector too long"), std::string::npos);
}

TEST_F(ErrorFormsTest, IgnoreErrorsLeavesTargetUnchanged) {
  std::string target = "before";
  // Propagates throws before its result exists, so the assignment to target never runs and
  // IgnoreErrors returns false.
  EXPECT_FALSE(IgnoreErrors([&] { target = Propagates("M", "P", []() -> std::string { com::Raise(5); }); }));
  EXPECT_EQ(target, "before");
  EXPECT_TRUE(IgnoreErrors([&] { target = "after"; }));
  EXPECT_EQ(target, "after");
}

// What a statement swallows reaches a test's watch with where it was
// swallowed; a statement that succeeds leaves nothing. A watch accepts what
// is swallowed at a place it names, and nothing else.
TEST_F(ErrorFormsTest, IgnoreErrorsShowsWhatItSwallowedToTheWatch) {
  IgnoreErrors([] {});
  IgnoreErrors("M.Named", [] {});
  // The Where of a swallowed error is the file and line of the IgnoreErrors call, so the line is
  // taken one line above that call. The named call is on the line after it.
  const std::int32_t line = __LINE__ + 1;
  IgnoreErrors([] { Propagates("M", "P", [] { com::Raise(91, "Lib", "gone"); }); });
  IgnoreErrors("M.Named", [] { com::Raise(5, "Lib", "not there"); });
  // Only the two statements that failed are recorded, in the order they ran.
  ASSERT_EQ(log.swallowed.errors.size(), 2u);
  const auto& swallowed = log.swallowed.errors[0];
  EXPECT_EQ(swallowed.Number, 91);
  EXPECT_EQ(swallowed.Description, "gone");
  EXPECT_EQ(swallowed.Source, "Lib\r\n-->M.P");
  EXPECT_EQ(swallowed.Where, std::string(__FILE__) + ":" + std::to_string(line));
  EXPECT_EQ(swallowed.Place, "");
  EXPECT_EQ(log.swallowed.errors[1].Where, std::string(__FILE__) + ":" + std::to_string(line + 1));
  EXPECT_EQ(log.swallowed.errors[1].Place, "M.Named");
  EXPECT_TRUE(log.errors.empty());

  // Report prints one line per swallowed error: "file:line: error N description (source)". A named
  // place is added in parentheses after the line number.
  const std::string unnamed =
      std::string(__FILE__) + ":" + std::to_string(line) + ": error 91 gone (Lib\r\n-->M.P)\n";
  const std::string named =
      std::string(__FILE__) + ":" + std::to_string(line + 1) + " (M.Named): error 5 not there (Lib)\n";
  // justified lists places whose swallowed errors are expected; Unjustified returns the report
  // lines of every other error.
  struct Row {
    std::vector<std::string_view> justified;
    std::string left;
  } rows[] = {
      {{}, unnamed + named},
      {{"M.Other"}, unnamed + named},
      {{"M.Named"}, unnamed},
      {{"", "M"}, unnamed + named},  // an unnamed place is never accepted
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.justified));
    EXPECT_EQ(log.swallowed.Unjustified(r.justified), r.left);
  }
  EXPECT_EQ(log.swallowed.Report(), unnamed + named);

  {
    // The innermost watch takes what is swallowed while it lives.
    testsupport::SwallowWatch inner;
    IgnoreErrors([] { throw std::runtime_error("foreign"); });
    ASSERT_EQ(inner.errors.size(), 1u);
    EXPECT_EQ(inner.errors[0].Number, com::errInternal);
  }
  // The outer watch still holds two errors, because the inner watch took the foreign one.
  EXPECT_EQ(log.swallowed.errors.size(), 2u);
}

// A source with one late-bound event, for the sinks' errors that the host
// drops.
class Source : public com::Object, public com::EventSource {
 public:
  // Each sink that is advised goes into the sink list, and the returned subscription keeps it
  // there.
  com::Subscription Advise(const com::ObjectPtr& sink) override { return m_Sinks.Add(sink); }
  void RaiseClicked() {
    com::Args args;
    // Raises the event late-bound by name, with no arguments.
    m_Sinks.Raise("Clicked", args);
  }

 private:
  com::SinkList m_Sinks;
};

class FailingSink : public com::Object {
 public:
  // Other names go to the base Invoke; "Clicked" always raises 13 from "Sink".
  com::Variant Invoke(std::string_view name, com::Args& args) override {
    if (!com::IEquals(name, "Clicked")) return com::Object::Invoke(name, args);
    com::Raise(13, "Sink", "clicked badly");
  }
};

// The errors of event sinks that the host drops reach the watch as well: a
// sink's failure unnamed, a late-bound sink's 438 for an event it does not
// handle by the place whose answer it is. An inner watch takes them while it
// lives, as it takes what IgnoreErrors swallows.
TEST_F(ErrorFormsTest, TheWatchSeesTheSinksErrorsThatEventsDrop) {
  // Three failures: a direct handler raising 91, an advised sink raising 13, and a plain
  // com::Object sink that has no Clicked. The last yields 438, recorded with the place
  // "SinkList.Add". The rows expect them in the order they are raised.
  com::Event<> ev;
  auto direct = ev.Subscribe([] { com::Raise(91, "Handler", "gone"); });
  auto source = std::make_shared<Source>();
  auto failing = com::Advise(source, std::make_shared<FailingSink>());
  auto unhandled = com::Advise(source, std::make_shared<com::Object>());
  ev.Raise();
  source->RaiseClicked();

  struct Row {
    std::int32_t number;
    std::string_view source;
    std::string_view where;
    std::string_view place;
  } rows[] = {
      {91, "Handler", "host/com/Event.h:", ""},
      {13, "Sink", "host/com/Event.h:", ""},
      {438, "", "host/com/Connection.cpp:", "SinkList.Add"},
  };
  ASSERT_EQ(log.swallowed.errors.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    const auto& e = log.swallowed.errors[i];
    EXPECT_EQ(e.Number, rows[i].number);
    EXPECT_EQ(e.Source, rows[i].source);
    EXPECT_NE(e.Where.find(rows[i].where), std::string::npos) << e.Where;
    EXPECT_EQ(e.Place, rows[i].place);
  }

  {
    // While the inner watch lives it takes the event's error; once it is gone, the next raise
    // reaches the fixture's watch again.
    testsupport::SwallowWatch inner;
    ev.Raise();
    EXPECT_EQ(inner.errors.size(), 1u);
  }
  EXPECT_EQ(log.swallowed.errors.size(), std::size(rows));
  ev.Raise();
  EXPECT_EQ(log.swallowed.errors.size(), std::size(rows) + 1);
}

// RaiseError lets number 0 pass without throwing. For any other number it adds one entry to
// Source, keeps the description and help values, and logs nothing.
TEST_F(ErrorFormsTest, RaiseErrorAddsOneEntryAndLetsNumberZeroPass) {
  EXPECT_NO_THROW(modErrorHandling::RaiseError(com::Error(0, "", ""), "M", "P"));
  try {
    modErrorHandling::RaiseError(com::Error(91, "Lib", "gone", "h.chm", 4), "PLHUtils", "SaveItem");
    FAIL();
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), 91);
    EXPECT_EQ(e.Source(), "Lib\r\n-->PLHUtils.SaveItem");
    EXPECT_EQ(e.Description(), "gone");
    EXPECT_EQ(e.HelpFile(), "h.chm");
    EXPECT_EQ(e.HelpContext(), 4);
  }
  EXPECT_TRUE(log.errors.empty());
}

// At LogErrors, errors are logged but warnings are not. At LogErrorsAndWarnings, the warning gets
// through and the information line does not.
TEST_F(ErrorFormsTest, TheLogLevelDecidesWhatReachesTheLog) {
  log.SetLevel(LogErrors);
  Logs("A", "B", [] { com::Raise(5); });
  modErrorHandling::LogWarning("careful");
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_TRUE(log.messages.empty());
  log.SetLevel(LogErrorsAndWarnings);
  modErrorHandling::LogWarning("careful");
  modErrorHandling::LogMessage("fyi", false);
  EXPECT_EQ(log.messages, (std::vector<std::pair<std::string, bool>>{{"careful", true}}));
}

// The cleanup runs only when the body fails. It runs before the error is thrown on with this
// level's single entry.
TEST_F(ErrorFormsTest, PropagatesAfterCleansUpThenRaisesWithOneEntry) {
  int cleanups = 0;
  auto cleanup = [&] { ++cleanups; };
  EXPECT_EQ(PropagatesAfter("M", "P", cleanup, [] { return 7; }), 7);
  EXPECT_EQ(cleanups, 0);
  try {
    PropagatesAfter("JobProcess", "pCopyTo1", cleanup, []() -> int {
      Inner();
      return 7;
    });
    FAIL();
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), 13);
    EXPECT_EQ(e.Source(), "Lib\r\n-->modInner.Inner-->JobProcess.pCopyTo1");
  }
  EXPECT_EQ(cleanups, 1);
  EXPECT_TRUE(log.errors.empty());
}

// The step runs on the way out of an error only, and the error, foreign or
// numbered, goes on as it came: the procedure's own form records it.
TEST_F(ErrorFormsTest, PassesOnAfterRunsItsStepAndLetsTheErrorGoOnUnchanged) {
  int steps = 0;
  auto step = [&] { ++steps; };
  // A body that succeeds returns its value and the step does not run.
  EXPECT_EQ(PassesOnAfter(step, [] { return 3; }), 3);
  EXPECT_EQ(steps, 0);
  try {
    PassesOnAfter(step, [] { Inner(); });
    FAIL();
  } catch (const com::Error& e) {
    // PassesOnAfter adds no trail entry; only the entry from Inner is present.
    EXPECT_EQ(e.Source(), "Lib\r\n-->modInner.Inner");
  }
  // Foreign exceptions keep their own type, and the step still runs, which makes 2 steps in all.
  EXPECT_THROW(PassesOnAfter(step, [] { throw std::runtime_error("foreign"); }), std::runtime_error);
  EXPECT_EQ(steps, 2);
  EXPECT_TRUE(log.errors.empty());
}

TEST_F(ErrorFormsTest, LogsAndRecoversLogsThenRecoveryGivesTheResult) {
  std::vector<std::string> seen;
  // The recovery receives the recorded error and its result replaces the body's.
  auto recovery = [&](const CachedError& e) {
    // The error is in the log before the recovery runs.
    seen.push_back(std::to_string(log.errors.size()) + " " + e.Source());
    return std::string("fallback");
  };
  // Without an error, the body's result is returned and the recovery is never called.
  EXPECT_EQ(LogsAndRecovers("M", "P", recovery, [] { return std::string("read"); }), "read");
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(LogsAndRecovers("JobProcess", "ValidateItem", recovery,
                            []() -> std::string {
                              Inner();
                              return "read";
                            }),
            "fallback");
  // "1" shows the error was already logged when the recovery ran, and the Source includes this
  // level's entry.
  EXPECT_EQ(seen, (std::vector<std::string>{"1 Lib\r\n-->modInner.Inner-->JobProcess.ValidateItem"}));
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0].PropogationTrail, "modInner.Inner-->JobProcess.ValidateItem");
}

// Recovers leaves the error to its recovery: here logged after a line of
// its own, as a warning that says what failed comes first.
TEST_F(ErrorFormsTest, RecoversHandsTheRecordedErrorToItsRecoveryAlone) {
  // Recovers logs nothing itself. This recovery writes a warning first and then logs the error, so
  // the warning comes before the error in the log.
  auto warnThenLog = [](const CachedError& e) {
    modErrorHandling::LogWarning("Could not read the sender.");
    e.Log();
    return false;
  };
  EXPECT_TRUE(Recovers("M", "P", warnThenLog, [] { return true; }));
  EXPECT_TRUE(log.messages.empty());
  EXPECT_FALSE(Recovers("JobProcess", "SenderAddress", warnThenLog, []() -> bool {
    Inner();
    return true;
  }));
  EXPECT_EQ(log.messages, (std::vector<std::pair<std::string, bool>>{{"Could not read the sender.", true}}));
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0].PropogationTrail, "modInner.Inner-->JobProcess.SenderAddress");

  // keepFirst stores only the first error it sees and logs none. The log count stays 1, from the
  // earlier call.
  std::optional<CachedError> first;
  auto keepFirst = [&](const CachedError& e) {
    if (!first) first = e;
  };
  Recovers("M", "Save", keepFirst, [] { com::Raise(70); });
  Recovers("M", "Save", keepFirst, [] { com::Raise(5); });
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Number(), 70);
  EXPECT_EQ(log.errors.size(), 1u);
}

// RecoversFrom recovers only from the listed numbers, 13 and 91. Any other number, here 5, is
// rethrown with its Source still "Lib", without a new entry.
TEST_F(ErrorFormsTest, RecoversFromTheNumbersGivenAndPassesOtherErrorsOnUnchanged) {
  struct Row {
    std::int32_t number;
    bool recovered;
  } rows[] = {{13, true}, {91, true}, {5, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.number);
    std::int32_t recovered = 0;
    try {
      const int result = RecoversFrom(
          {13, 91}, "JobProcess", "FindSourceItem",
          [&](const CachedError& e) {
            recovered = e.Number();
            return 0;
          },
          [&]() -> int { com::Raise(row.number, "Lib", "gone"); });
      EXPECT_TRUE(row.recovered);
      EXPECT_EQ(result, 0);
      EXPECT_EQ(recovered, row.number);
    } catch (const com::Error& e) {
      EXPECT_FALSE(row.recovered);
      EXPECT_EQ(e.Number(), row.number);
      EXPECT_EQ(e.Source(), "Lib");
    }
  }
  // When the body succeeds its result, 4, is returned, whatever numbers are listed.
  EXPECT_EQ(RecoversFrom(
                {13}, "M", "P", [](const CachedError&) { return 0; }, [] { return 4; }),
            4);
  EXPECT_TRUE(log.errors.empty());
}

// A CachedError with number 0 neither logs nor shows anything.
TEST_F(ErrorFormsTest, ErrorNumberZeroIsNeitherLoggedNorShown) {
  CachedError none;
  none.Log();
  none.Display();
  EXPECT_TRUE(log.errors.empty());
  EXPECT_TRUE(win::MessageBoxes::Instance().Shown().empty());
}

}  // namespace
