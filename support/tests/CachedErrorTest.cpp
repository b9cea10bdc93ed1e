/*
 * Tests CachedError, which keeps a com::Error and extends its Source with a propagation trail.
 * Each SetTo appends one entry: the first follows "\r\n-->", and later ones are joined by "-->".
 * Raise throws the extended error, so the next handler's SetTo adds to the same trail instead of
 * starting a new one. The tests read the trail back whole and by entry, raise, clone and clear the
 * error, and check its English and user message text.
 */
#include <gtest/gtest.h>

#include "host/win/Locale.h"
#include "host/win/MessageBox.h"
#include "support/CachedError.h"
#include "support/modErrorHandling.h"

namespace {

// Gives every error the description "boom", so each test only spells out the number and source it
// varies.
com::Error Err(std::int32_t number, std::string source, std::string description = "boom") {
  return com::Error(number, std::move(source), std::move(description));
}

TEST(CachedErrorTest, TrailGrowsOneEntryPerHandler) {
  CachedError e;
  // Source "X" plus the first entry gives "X\r\n-->JobQueue.pDoJob".
  e.SetTo(Err(13, "X"), "JobQueue", "pDoJob");
  EXPECT_EQ(e.Source(), "X\r\n-->JobQueue.pDoJob");

  CachedError outer;
  try {
    // Raise throws the error with the already extended Source, so outer's SetTo appends
    // "-->ParleyholdApp.Initialize" after the first entry.
    e.Raise();
  } catch (const com::Error& raised) {
    outer.SetTo(raised, "ParleyholdApp", "Initialize");
  }
  EXPECT_EQ(outer.Source(), "X\r\n-->JobQueue.pDoJob-->ParleyholdApp.Initialize");
  EXPECT_EQ(outer.InnermostMethod(), "pDoJob");
  EXPECT_EQ(outer.InnermostModule(), "JobQueue");
  EXPECT_EQ(outer.OutermostModule(), "ParleyholdApp");
  EXPECT_EQ(outer.OutermostMethod(), "Initialize");
  // Two handlers recorded, so two entries; the original source "X" is not counted.
  EXPECT_EQ(outer.PropogationCount(), 2);
  EXPECT_EQ(outer.OrgSource(), "X");
  EXPECT_EQ(outer.PropogationString(), "JobQueue.pDoJob-->ParleyholdApp.Initialize");
  EXPECT_EQ(outer.Number(), 13);
  EXPECT_EQ(outer.Description(), "boom");
}

// An empty module or procedure is written as "?", and a line appears in parentheses only when it
// is not 0. When module, procedure and line are all empty or 0, nothing is appended, not even the
// "\r\n-->" separator.
TEST(CachedErrorTest, EntryForms) {
  struct Row {
    std::string mod, proc;
    std::int32_t line;
    std::string appended;
  } rows[] = {
      {"M", "P", 0, "\r\n-->M.P"},
      {"modUtils", "", 0, "\r\n-->modUtils.?"},
      {"", "Raise", 0, "\r\n-->?.Raise"},
      {"", "", 7, "\r\n-->?.?(7)"},
      {"ParleyholdApp", "RegSettings", 12, "\r\n-->ParleyholdApp.RegSettings(12)"},
      {"", "", 0, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.mod + "/" + r.proc);
    CachedError e;
    e.SetTo(Err(5, "S"), r.mod, r.proc, r.line);
    EXPECT_EQ(e.Source(), "S" + r.appended);
  }
}

// Each entry is read back at index 0. A "?" placeholder comes back as "?", not as the empty string
// that was given.
TEST(CachedErrorTest, EntryPartsAreReadBack) {
  struct Row {
    std::string mod, proc;
    std::int32_t line;
    std::string module, method;
    std::int32_t readLine;
  } rows[] = {
      {"PLHUtils", "SaveItem", 31, "PLHUtils", "SaveItem", 31},
      {"", "Raise", 0, "?", "Raise", 0},
      {"modUtils", "", 0, "modUtils", "?", 0},
      {"", "", 7, "?", "?", 7},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.mod + "/" + r.proc);
    CachedError e;
    e.SetTo(Err(5, ""), r.mod, r.proc, r.line);
    EXPECT_EQ(e.PropogatedModule(0), r.module);
    EXPECT_EQ(e.PropogatedMethod(0), r.method);
    EXPECT_EQ(e.PropogatedLine(0), r.readLine);
  }
}

// A Source with no trail separator is all original source: the count is 0 and PropogationArray is
// an empty optional.
TEST(CachedErrorTest, WithoutTrail) {
  CachedError e;
  e.SetTo(Err(5, "Outlook"), "", "");
  EXPECT_EQ(e.OrgSource(), "Outlook");
  EXPECT_EQ(e.PropogationString(), "");
  EXPECT_FALSE(e.PropogationArray().has_value());
  EXPECT_EQ(e.PropogationCount(), 0);
  EXPECT_EQ(e.InnermostMethod(), "");
  EXPECT_EQ(e.OutermostLine(), 0);
  EXPECT_EQ(e.PropogatedMethod(3), "");  // no trail: no index check
}

// The second SetTo takes the first error's extended Source as its own source, so the trail holds
// two entries. Asking for index 5 of those two throws error 9.
TEST(CachedErrorTest, IndexOutsideTrailIsError9) {
  CachedError e;
  e.SetTo(Err(5, "S"), "A", "B");
  e.SetTo(Err(5, e.Source()), "C", "D");
  ASSERT_EQ(e.PropogationCount(), 2);
  try {
    e.PropogatedLine(5);
    FAIL();
  } catch (const com::Error& x) {
    EXPECT_EQ(x.Number(), 9);
  }
}

// An error with number 0 counts as no error, so Raise returns without throwing.
TEST(CachedErrorTest, RaiseCarriesValuesAndZeroIsNoError) {
  CachedError none;
  EXPECT_NO_THROW(none.Raise());

  // Help file and help context must come back unchanged from Raise; only Source gains the entry.
  com::Error original(91, "Src", "desc", "help.chm", 42);
  CachedError e;
  e.SetTo(original, "M", "P");
  try {
    e.Raise();
    FAIL();
  } catch (const com::Error& x) {
    EXPECT_EQ(x.Number(), 91);
    EXPECT_EQ(x.Source(), "Src\r\n-->M.P");
    EXPECT_EQ(x.Description(), "desc");
    EXPECT_EQ(x.HelpFile(), "help.chm");
    EXPECT_EQ(x.HelpContext(), 42);
  }
}

TEST(CachedErrorTest, CloneAndClear) {
  // The platform's last error is taken when SetTo runs. Resetting it to 0 before Clone shows that
  // the clone copies the stored 1234 rather than reading the current value.
  com::SetLastDllError(1234);
  CachedError e;
  e.SetTo(com::Error(7, "S", "d", "h", 3), "A", "B");
  com::SetLastDllError(0);
  CachedError c = e.Clone();
  EXPECT_EQ(c.Source(), e.Source());
  EXPECT_EQ(c.LastDLLError(), 1234);
  EXPECT_EQ(c.HelpContext(), 3);
  // Clear empties only the clone; e keeps number 7.
  c.Clear();
  EXPECT_EQ(c.Number(), 0);
  EXPECT_EQ(c.Source(), "");
  EXPECT_EQ(c.LastDLLError(), 0);
  EXPECT_EQ(e.Number(), 7);
}

// With an empty Source, the English text leaves out the Source and trail lines altogether.
TEST(CachedErrorTest, EnglishText) {
  CachedError e;
  e.SetTo(Err(-2147221233, "", "Not found"), "", "");
  EXPECT_EQ(
      e.toString(true),
      "An error occurred.  Details are below.\r\n\r\nError Number: -2147221233\r\nDescription: Not found");

  CachedError t;
  t.SetTo(Err(5, "Outlook"), "JobQueue", "pDoJob");
  // The Source section splits the text at the separator: "Outlook" goes on the Source line and the
  // trail on its own line.
  EXPECT_EQ(t.toString(true),
            "An error occurred.  Details are below.\r\n\r\nError Number: 5\r\nDescription: boom"
            "\r\n\r\nSource: Outlook\r\nPropogation Trail (for tech support): JobQueue.pDoJob");
}

TEST(CachedErrorTest, UserTextFromStringTables) {
  // toString(false) is the user's text, which also recommends restarting Outlook.
  CachedError t;
  t.SetTo(Err(5, ""), "JobQueue", "pDoJob");
  // A Source that is only a trail still prints the source label, with an empty original source.
  EXPECT_EQ(t.toString(false),
            "An error occurred, and it is recommended you quit and restart Outlook.  Details are below."
            "\r\n\r\nError Number: 5\r\nDescription: boom\r\n\r\nSource: "
            "\r\nPropogation Trail (for tech support): JobQueue.pDoJob");
}

}  // namespace
