/*
 * Tests the modResourceAccess lookups of texts, icons and cursors. GetResString takes a text from
 * the table picked by the user's language, which the fixture sets and restores, and then fills its
 * |1-style, |n and |s markers through ExpandMarkers. Lookups that fail raise com::Error, which
 * ErrorOf captures so that its number and description can be compared.
 */
#include <gtest/gtest.h>

#include "host/com/Error.h"
#include "host/win/Locale.h"
#include "resources/Resources.h"
#include "support/modResourceAccess.h"

namespace {

using com::Variant;
using modResourceAccess::ExpandMarkers;
using modResourceAccess::GetResString;

// Each test starts in English and leaves the user's language as it found it.
class ModResourceAccessTest : public testing::Test {
 protected:
  void SetUp() override {
    m_Saved = win::UserLanguage();
    win::SetUserLanguage(1033);
  }
  void TearDown() override { win::SetUserLanguage(m_Saved); }

 private:
  std::int32_t m_Saved = 1033;
};

// Returns the com::Error that f raises; if f raises nothing, it records a test failure and returns
// an error numbered 0, so a caller comparing Number() fails as well instead of crashing.
template <class F>
com::Error ErrorOf(F&& f) {
  try {
    f();
  } catch (const com::Error& e) {
    return e;
  }
  ADD_FAILURE() << "no error raised";
  return com::Error(0, "", "");
}

// Arguments may be C strings, std::string or integers, and fill |1 and |2 in order.
TEST_F(ModResourceAccessTest, PutsInArgumentsFromTheTable) {
  EXPECT_EQ(GetResString(1209, "Smith, Anna", "2024-03-05"), "Letter to Smith, Anna on 2024-03-05");
  EXPECT_EQ(GetResString(2852, std::string("jdoe"), std::int32_t{7}), "Changed by jdoe on 7");
  // No arguments leave the markers for them in place.
  EXPECT_EQ(GetResString(1209), "Letter to |1 on |2");
  EXPECT_EQ(GetResString(2), "Tallyweave");
  // An argument's own "|n" becomes a line break too.
  EXPECT_EQ(GetResString(1209, "A|nB", "today"), "Letter to A\r\nB on today");
}

// None of the text's markers may survive, and two markers in a row give an empty line.
TEST_F(ModResourceAccessTest, LineBreakMarkersInATableText) {
  std::string s = GetResString(2314);
  EXPECT_EQ(s.find("|n"), std::string::npos);
  EXPECT_NE(s.find("out.\r\n\r\nUsually"), std::string::npos);
  EXPECT_NE(s.find("item?\r\nWARNING"), std::string::npos);
}

// Markers are filled in order of their number, each in every occurrence, so text an argument
// brings in is expanded only by higher-numbered markers and by |s and |n. For example, with ten
// arguments [|10] becomes [a0] because |1 matches first, but when argument 1 is |1 the text stays
// [|10] until argument 10 gives [j]. A boolean is written as True and an empty Variant as nothing.
TEST(ModResourceAccessMarkers, ExpandMarkers) {
  struct Row {
    const char* name;
    std::string text;
    std::vector<Variant> args;
    std::string expected;
  };
  const std::vector<Variant> ten{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
  const Row rows[] = {
      {"line breaks", "one|n|ntwo", {}, "one\r\n\r\ntwo"},
      {"blank", "a|sb|s", {}, "a b "},
      {"markers are case-sensitive", "|N|S|n", {}, "|N|S\r\n"},
      {"every occurrence", "|1-|1-|2", {"x", "y"}, "x-x-y"},
      {"unused marker stays", "|1 |3", {"x"}, "x |3"},
      {"extra arguments are ignored", "|1", {"x", "y"}, "x"},
      {"an argument brings in a later marker", "|1", {"<|2>", "two"}, "<two>"},
      {"an argument brings in an earlier marker, which stays", "|2", {"one", "<|1>"}, "<|1>"},
      {"an argument brings in |s", "|1", {"a|sb"}, "a b"},
      {"|1 takes the start of |10", "[|10]", ten, "[a0]"},
      {"an argument 1 of \"|1\" leaves |10 to argument 10",
       "[|10]",
       {"|1", "b", "c", "d", "e", "f", "g", "h", "i", "j"},
       "[j]"},
      {"values as text", "|1 |2 |3 |4", {std::int32_t{42}, true, 2.5, Variant()}, "42 True 2.5 "},
      {"a lone bar", "a|b|", {"x"}, "a|b|"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ExpandMarkers(row.text, row.args), row.expected);
  }
}

// The error names the text and the user's language, so that a table that
// lacks one text says which.
TEST_F(ModResourceAccessTest, MissingIdRaises326) {
  // Ids that no table holds, negative ones included, are tried under several languages, and the
  // description must carry both the id and the language that was set.
  struct Row {
    std::int32_t id, language;
  } rows[] = {{0, 1033}, {1, 1033}, {4, 1033}, {99999, 1036}, {-5, 3084}, {4, 2057}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    win::SetUserLanguage(row.language);
    com::Error e = ErrorOf([&] { GetResString(row.id); });
    EXPECT_EQ(e.Number(), 326);
    EXPECT_EQ(e.Description(), "Resource with identifier not found (text " + std::to_string(row.id) +
                                   ", language " + std::to_string(row.language) + ")");
  }
}

// 2057 and 4108 come back with the 1033 text for 501, while 1036 and 3084 each give their own
// text, and id 2 reads the same under 1033 and 1036.
TEST_F(ModResourceAccessTest, UserLanguagePicksTheTable) {
  struct Row {
    std::int32_t language;
    std::int32_t id;
    const char* expected;
  };
  const Row rows[] = {
      {1033, 501, "Cancel"}, {1036, 501, "Annuler"}, {3084, 501, "Annuler"},  {3084, 1203, "Courriel"},
      {2057, 501, "Cancel"}, {4108, 501, "Cancel"},  {1036, 2, "Tallyweave"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.language << " " << row.id);
    win::SetUserLanguage(row.language);
    EXPECT_EQ(GetResString(row.id), row.expected);
  }
  win::SetUserLanguage(1036);
  EXPECT_EQ(GetResString(2852, "Anne", "05/03/2024"), "Modifié par Anne le 05/03/2024");
}

// Each icon must be square at 16 or 32 pixels with four bytes per pixel, and at least one pixel
// must have a non-zero fourth byte, so an icon that decodes as fully transparent fails.
TEST_F(ModResourceAccessTest, EveryIconLoads) {
  // Which ids there are is checked with the resources themselves.
  const std::vector<std::int32_t> ids = resources::IconIds();
  ASSERT_EQ(ids.size(), 54u);
  for (std::int32_t id : ids) {
    SCOPED_TRACE(id);
    auto icon = modResourceAccess::LoadResIcon(id);
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->Width() == 16 || icon->Width() == 32);
    EXPECT_EQ(icon->Height(), icon->Width());
    EXPECT_EQ(icon->Pixels().size(), static_cast<std::size_t>(icon->Width() * icon->Height() * 4));
    bool drawn = false;
    for (std::size_t i = 3; i < icon->Pixels().size(); i += 4) drawn = drawn || icon->Pixels()[i] != 0;
    EXPECT_TRUE(drawn);
  }
  // Each load is a picture of its own.
  EXPECT_NE(modResourceAccess::LoadResIcon(1), modResourceAccess::LoadResIcon(1));
}

// PixelAt keeps alpha in the low byte, so the hot spot's pixel is an opaque outline and the
// corner's zero low byte is transparent.
TEST_F(ModResourceAccessTest, HandCursorLoadsWithItsHotSpot) {
  auto hand = modResourceAccess::LoadResCursor(10);
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->Width(), 32);
  EXPECT_EQ(hand->Height(), 32);
  EXPECT_EQ(hand->HotSpotX(), 6);
  EXPECT_EQ(hand->HotSpotY(), 0);
  EXPECT_EQ(hand->PixelAt(6, 0), 0x000000FFu);  // the fingertip's outline
  EXPECT_EQ(hand->PixelAt(0, 0) & 0xFF, 0u);    // transparent around the hand
}

TEST_F(ModResourceAccessTest, UnknownPictureIdsRaise326) {
  // 1 is an icon id and 10 the cursor's id, so each loader rejects the ids of the other kind with
  // 326 rather than returning a null picture.
  for (std::int32_t id : {0, 2, 10, 114, 151, 9999}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(ErrorOf([&] { modResourceAccess::LoadResIcon(id); }).Number(), 326);
  }
  EXPECT_EQ(ErrorOf([&] { modResourceAccess::LoadResCursor(1); }).Number(), 326);
}

// Bytes that are not a PNG image, and an empty span, both raise 481 with the text Invalid picture.
TEST(PictureFromPng, DataThatIsNoPictureRaises481) {
  const unsigned char junk[] = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
  com::Error e = ErrorOf([&] { win::Picture::FromPng(junk); });
  EXPECT_EQ(e.Number(), 481);
  EXPECT_EQ(e.Description(), "Invalid picture");
  EXPECT_EQ(ErrorOf([&] { win::Picture::FromPng({}); }).Number(), 481);
}

}  // namespace
