// The section header: its rule follows the caption and the width, and its
// caption and picture go through the property bag.
#include <gtest/gtest.h>

#include <vector>

#include "controls/OptionsSection.h"
#include "host/forms/Form.h"
#include "host/forms/TestSurface.h"
#include "host/win/Picture.h"

namespace {

struct Host : forms::Form {
  OptionsSection ops{*this, "opsTrackedContacts"};
};

std::shared_ptr<win::Picture> Icon() {
  return std::make_shared<win::Picture>(32, 32, std::vector<std::uint8_t>(32 * 32 * 4, 120));
}

constexpr float kChar = forms::TestSurface::kCharWidth;

TEST(OptionsSectionTest, TheRuleRunsFromAfterTheCaptionToTheLastPixelColumn) {
  Host f;
  f.Load();
  auto& ops = f.ops;
  EXPECT_EQ(ops.Caption(), "Options Section");
  ops.SetCaption("Tracked Contacts");
  EXPECT_EQ(ops.Line1.X1(), 16 * kChar + 15);
  EXPECT_EQ(ops.Line2.X1(), ops.Line1.X1());
  EXPECT_EQ(ops.Line1.X2(), 319);
  ops.SetWidth(400);  // only the end moves
  EXPECT_EQ(ops.Line1.X1(), 16 * kChar + 15);
  EXPECT_EQ(ops.Line2.X2(), 399);
  ops.SetWidth(1);
  EXPECT_EQ(ops.Line1.X2(), 0);
  // The etched look: a shadow line over a highlight line.
  EXPECT_EQ(ops.Line1.Y1(), 6);
  EXPECT_EQ(ops.Line1.BorderColor(), forms::vbButtonShadow);
  EXPECT_EQ(ops.Line2.Y1(), 7);
  EXPECT_EQ(ops.Line2.BorderWidth(), 2);
  EXPECT_EQ(ops.Line2.BorderColor(), forms::vb3DHighlight);
  ops.SetPicture(Icon());
  ops.SetCaption("A much longer caption for this section");
  EXPECT_EQ(ops.imgImage.Left(), 0);  // the icon stays under the caption's start
  EXPECT_EQ(ops.imgImage.Top(), 20);
}

TEST(OptionsSectionTest, CaptionAndPictureGoThroughTheBag) {
  Host saved;
  saved.Load();
  auto bag = saved.ops.SaveProperties();
  EXPECT_EQ(bag.Keys(), std::vector<std::string>{"picture"});  // the default caption is left out
  Host loaded;
  loaded.ops.SetSavedProperties(bag);
  loaded.Load();
  EXPECT_EQ(loaded.ops.Caption(), "Options Section");
  EXPECT_EQ(loaded.ops.Picture(), nullptr);

  saved.ops.SetCaption("General");
  const auto icon = Icon();
  saved.ops.SetPicture(icon);
  Host again;
  again.ops.SetSavedProperties(saved.ops.SaveProperties());
  again.Load();
  EXPECT_EQ(again.ops.Caption(), "General");
  EXPECT_EQ(again.ops.Picture(), icon);
  EXPECT_EQ(again.ops.Line1.X1(), 7 * kChar + 15);

  // A bag without a picture: reading it fails and the header keeps what it
  // showed.
  Host kept;
  kept.ops.SetPicture(icon);
  kept.ops.SetSavedProperties(forms::PropertyBag{});
  kept.Load();
  EXPECT_EQ(kept.ops.Picture(), icon);
}

}  // namespace
