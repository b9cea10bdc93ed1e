/*
 * Checks the embedded icons and cursors: the icon ids are exactly the listed set, each image
 * starts with the PNG signature, ids outside the set give nothing, and the hand cursor carries its
 * hot spot.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "resources/Resources.h"

namespace resources {
namespace {

bool IsPng(std::span<const unsigned char> bytes) {
  static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The strict > requires at least one byte after the signature.
  return bytes.size() > sizeof signature && std::memcmp(bytes.data(), signature, sizeof signature) == 0;
}

TEST(ResourcesTest, IconsAreTheListedSet) {
  std::vector<std::int32_t> expected{1};
  for (std::int32_t id = 115; id <= 150; ++id) expected.push_back(id);
  for (std::int32_t id : {2008, 2011, 2016, 2112, 2138, 2302, 2308, 2309, 2331, 2351, 2502, 2504, 2508, 2513,
                          2653, 3401, 4001}) {
    expected.push_back(id);
  }
  // 1 + 36 ids from 115 to 150 + 17 listed ids = 54. This guards the expected list itself against
  // a mistyped range.
  ASSERT_EQ(expected.size(), 54u);
  EXPECT_EQ(IconIds(), expected);
  for (std::int32_t id : expected) {
    SCOPED_TRACE(id);
    auto png = IconImage(id);
    ASSERT_TRUE(png.has_value());
    EXPECT_TRUE(IsPng(*png));
  }
}

TEST(ResourcesTest, UnknownIdsHaveNothing) {
  // 114 and 151 sit just outside 115..150, and 2009 sits just after 2008.
  for (std::int32_t id : {0, 2, 10, 114, 151, 2009, -1}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(IconImage(id).has_value());
  }
  EXPECT_FALSE(Cursor(1).has_value());
  EXPECT_FALSE(Cursor(11).has_value());
}

TEST(ResourcesTest, HandCursorHasItsHotSpotAtTheFingertip) {
  auto hand = Cursor(10);
  ASSERT_TRUE(hand.has_value());
  EXPECT_TRUE(IsPng(hand->Png));
  EXPECT_EQ(hand->HotSpotX, 6);
  EXPECT_EQ(hand->HotSpotY, 0);
}

}  // namespace
}  // namespace resources
