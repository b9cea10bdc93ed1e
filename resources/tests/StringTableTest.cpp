/*
 * Tests StringTable: Parse on small sources, and the compiled tables. Every compiled language has
 * to parse without errors, hold the English ids, and never fall back to English. English texts
 * that other code depends on must match exactly. Each translation must keep the English markers,
 * tags and edge blanks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "resources/StringTable.h"
#include "testsupport/SameList.h"

namespace resources {
namespace {

TEST(StringTableTest, ParseReadsLinesEscapesAndReportsBadLines) {
  struct Row {
    const char* name;
    std::string source;
    std::vector<std::pair<std::int32_t, std::string>> texts;
    std::size_t errors;
  };
  // For example, "id not a number" counts 3 errors: "x", "12a" (trailing letter) and an empty id
  // before the tab. "bad escape" counts 2: "\q", and a backslash at the end of the line.
  const Row rows[] = {
      {"plain", "1\tOne\n2\tTwo", {{1, "One"}, {2, "Two"}}, 0},
      {"blanks at both ends kept", "51\t Mailbox - \n", {{51, " Mailbox - "}}, 0},
      {"empty text", "7\t\n", {{7, ""}}, 0},
      {"comments and empty lines", "# note\n\n3\tThree\n", {{3, "Three"}}, 0},
      {"CRLF line ends", "1\tOne \r\n2\tTwo\r\n", {{1, "One "}, {2, "Two"}}, 0},
      {"escapes", "1\ta\\tb\\nc\\rd\\\\e", {{1, "a\tb\nc\rd\\e"}}, 0},
      {"markers are not escapes", "1\t|1|n|s", {{1, "|1|n|s"}}, 0},
      {"a second tab is text", "1\ta\tb", {{1, "a\tb"}}, 0},
      {"no tab", "1 One\n2\tTwo", {{2, "Two"}}, 1},
      {"id not a number", "x\tOne\n12a\tTwo\n\tThree", {}, 3},
      {"bad escape", "1\ta\\qb\n2\tends\\", {}, 2},
      {"duplicate id keeps the first", "1\tOne\n1\tAgain", {{1, "One"}}, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StringTable t = StringTable::Parse(row.source);
    EXPECT_EQ(t.Errors().size(), row.errors);
    std::vector<std::int32_t> ids;
    for (const auto& [id, text] : row.texts) {
      ids.push_back(id);
      ASSERT_NE(t.Find(id), nullptr) << id;
      EXPECT_EQ(*t.Find(id), text);
    }
    // Ids() is ascending, so each row must list its texts in ascending id order.
    EXPECT_EQ(t.Ids(), ids);
  }
}

TEST(StringTableTest, CompiledTablesReadCleanlyAndHoldTheSameIds) {
  // Exactly these three languages have tables of their own.
  ASSERT_EQ(StringTable::Languages(), (std::vector<std::int32_t>{1033, 1036, 3084}));
  const std::vector<std::int32_t> english = StringTable::ForLanguage(1033).Ids();
  EXPECT_GE(english.size(), 243u);
  for (std::int32_t language : StringTable::Languages()) {
    SCOPED_TRACE(language);
    const StringTable& t = StringTable::ForLanguage(language);
    EXPECT_EQ(t.Errors(), std::vector<std::string>{});
    EXPECT_TRUE(testsupport::SameList(t.Ids(), english));
    // Parse accepts an empty text, so this is the only check that every compiled text has content.
    for (std::int32_t id : t.Ids()) EXPECT_FALSE(t.Find(id)->empty()) << id;
  }
}

TEST(StringTableTest, OtherLanguagesGetEnglish) {
  for (std::int32_t language : {0, 2057, 4108, 1031}) {
    SCOPED_TRACE(language);
    // Comparing addresses shows that the fallback returns the very English table object, not an
    // equal copy.
    EXPECT_EQ(&StringTable::ForLanguage(language), &StringTable::ForLanguage(1033));
  }
  EXPECT_NE(&StringTable::ForLanguage(1036), &StringTable::ForLanguage(1033));
  EXPECT_NE(&StringTable::ForLanguage(3084), &StringTable::ForLanguage(1033));
}

// Texts that other code compares, shows next to other text or fills in, with
// their blanks, spelling and markers exactly as they must stay.
TEST(StringTableTest, EnglishTextsAreExact) {
  struct Row {
    std::int32_t id;
    const char* text;
  };
  // Edge blanks count here: 51 "Mailbox - " and 2530 keep a trailing blank, 2521 " MB" a leading
  // one, and 1209 and 2852 carry |1 and |2.
  const Row rows[] = {
      {2, "Tallyweave"},
      {3, "PLH"},
      {50, "Public Folders"},
      {51, "Mailbox - "},
      {56, "Created"},
      {111, "Error Number: "},
      {114, "Propogation Trail (for tech support): "},
      {160, "Process email: "},
      {1209, "Letter to |1 on |2"},
      {2006, "Do you wish to restore the \"don't show again\" dialogs that you have previously hidden?"},
      {2104,
       "Select where to log Outlook items (such as phone calls) related to contacts in the above folder.   "
       "If you wish, you may use a separate folder for emails."},
      {2152,
       "Select the folders PLH should monitor from the list below. [b] Changes you make will affect all "
       "users on this machine. [b]"},
      {2206,
       "[b] You should not monitor the same public folder on more than one computer.  Alternatively, use "
       "the Window Tracking mode. [h] Click here [h] for more help. [b]"},
      {2521, " MB"},
      {2530,
       "Your error log has been sent to Tarvello support staff.  If you have not done so already, please "
       "contact them at "},
      {2852, "Changed by |1 on |2"},
  };
  const StringTable& t = StringTable::ForLanguage(1033);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    ASSERT_NE(t.Find(row.id), nullptr);
    EXPECT_EQ(*t.Find(row.id), row.text);
  }
}

// The markers and formatting tags a text carries, sorted.
std::vector<std::string> Markers(const std::string& text) {
  // Matches |digits, |n, |s and bracketed letter tags such as [b] or [h]. Sorting lets a
  // translation reorder them, so text 2206 gives "[b]", "[b]", "[h]", "[h]" whatever its order.
  static const std::regex marker(R"(\|[0-9]+|\|[ns]|\[[A-Za-z]+\])");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), marker); it != std::sregex_iterator(); ++it) {
    found.push_back(it->str());
  }
  std::sort(found.begin(), found.end());
  return found;
}

TEST(StringTableTest, TranslationsKeepMarkersTagsAndEdgeBlanks) {
  const StringTable& english = StringTable::ForLanguage(1033);
  for (std::int32_t language : {1036, 3084}) {
    const StringTable& t = StringTable::ForLanguage(language);
    for (std::int32_t id : english.Ids()) {
      SCOPED_TRACE(testing::Message() << language << " " << id);
      const std::string& en = *english.Find(id);
      const std::string* fr = t.Find(id);
      ASSERT_NE(fr, nullptr);
      // An empty text would make back() and front() below undefined, and ASSERT stops this case
      // first.
      ASSERT_FALSE(fr->empty());
      EXPECT_EQ(Markers(*fr), Markers(en));
      // Labels that other text follows keep their blank.
      EXPECT_EQ(fr->back() == ' ', en.back() == ' ');
      // Each case needs a blank at the same end as the English: a translation of " MB" must also
      // start with a blank.
      EXPECT_EQ(fr->front() == ' ', en.front() == ' ');
    }
  }
}

TEST(StringTableTest, FrenchSpotChecks) {
  struct Row {
    std::int32_t language;
    std::int32_t id;
    const char* text;
  };
  // Id 1203 differs between 1036 and 3084, which shows that 3084 has its own table and does not
  // share 1036's.
  const Row rows[] = {
      {1036, 2, "Tallyweave"},           {1036, 50, "Dossier publique"}, {1036, 501, "Annuler"},
      {1036, 1209, "Lettre à |1 le |2"}, {3084, 501, "Annuler"},         {3084, 1203, "Courriel"},
      {1036, 1203, "Message"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.language << " " << row.id);
    const std::string* text = StringTable::ForLanguage(row.language).Find(row.id);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, row.text);
  }
}

}  // namespace
}  // namespace resources
