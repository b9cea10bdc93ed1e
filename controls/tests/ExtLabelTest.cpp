// The formatted label on the test surface (6 pixels a character, 7 in bold,
// 13 a line), so that every layout below can be worked out by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "controls/ExtLabel.h"
#include "host/com/Text.h"
#include "host/forms/Form.h"
#include "host/forms/TestSurface.h"
#include "host/win/Picture.h"
#include "host/win/WindowManager.h"

namespace {

// A form holding the label under the name lblHint, which a new label takes as its caption.
struct Host : forms::Form {
  ExtLabel lbl{*this, "lblHint"};
};

class ExtLabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A text area 60 by 39 pixels: the inner rectangle is one pixel short.
    lbl.Move(0, 0, 61, 40);
    host.Show();
  }
  // A move over hot text captures the mouse; releasing it here keeps the capture from reaching the
  // next test.
  void TearDown() override { win::ReleaseCapture(); }

  // The text area's size.
  void Area(float Width, float Height) { lbl.Move(0, 0, Width + 1, Height + 1); }

  // The text draw operations the test surface recorded for the label's last paint; the reference
  // cast throws std::bad_cast if the surface is of another kind.
  std::vector<forms::DrawOp> Texts() { return dynamic_cast<forms::TestSurface&>(lbl.GetSurface()).Texts(); }
  // The words drawn, as "word@x,y".
  std::string Drawn() {
    std::string out;
    for (const auto& t : Texts()) {
      char pos[48];
      std::snprintf(pos, sizeof pos, "@%g,%g", t.x, t.y);
      // The line-feed word prints as LF; %g prints whole positions without decimals and a half as
      // .5.
      out += (out.empty() ? "" : " ") + (t.text == "\n" ? std::string("LF") : t.text) + pos;
    }
    return out;
  }
  // The words drawn with their font state: "word:BIUS" letters for the
  // flags set, and "!" for the highlight colour.
  std::string Styled() {
    std::string out;
    for (const auto& t : Texts()) {
      out += (out.empty() ? "" : " ") + t.text + ":";
      if (t.font.Bold) out += "B";
      if (t.font.Italic) out += "I";
      if (t.font.Underline) out += "U";
      if (t.font.Strikethru) out += "S";
      if (t.color == lbl.ColorHighlight()) out += "!";
    }
    return out;
  }

  struct Clicked {
    std::string word;
    std::int16_t index;
    bool link;
  };
  // A press then a release at one point; the subscription ends on return, so only the clicks
  // raised between the two are collected.
  std::vector<Clicked> ClicksAt(float X, float Y, std::int16_t Button = forms::vbLeftButton) {
    std::vector<Clicked> clicks;
    auto s = lbl.Click.Subscribe([&](std::string Word, std::int16_t Index, bool IsLink) {
      clicks.push_back({Word, Index, IsLink});
    });
    lbl.SimulateMouseDown(X, Y, Button);
    lbl.SimulateMouseUp(X, Y, Button);
    return clicks;
  }

  Host host;
  ExtLabel& lbl = host.lbl;
};

TEST_F(ExtLabelTest, AssignedCaptionsAreNormalised) {
  struct Row {
    const char* assigned;
    bool formatted;
    const char* stored;
  };
  const Row rows[] = {
      {"one\r\ntwo", true, "one \n two"},
      {"one\ntwo", true, "one\ntwo"},  // a lone line feed is no line
                                       // break
      {"a\rb", true, "a \n b"},
      {"a[b]c", true, "a [b] c"},
      {"a[b]c", false, "a[b]c"},
      {"[b]x]", true, "[b] x]"},  // a bracket at either end stays
      {"a[[b", true, "a [ [b"},
      {"x]]y", true, "x] ] y"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.assigned);
    // Emptied first so every assigned caption differs from the stored one; Formatted is set before
    // the caption because the spacing of brackets is decided when the caption is assigned.
    lbl.SetCaption("");
    lbl.SetFormatted(row.formatted);
    lbl.SetCaption(row.assigned);
    EXPECT_EQ(lbl.Caption(), row.stored);
  }
}

TEST_F(ExtLabelTest, OnlyACaptionThatDiffersFromTheStoredOneChangesAnything) {
  int changes = 0;
  auto s = lbl.Change.Subscribe([&] { ++changes; });
  lbl.SetCaption("plain");
  // Clears the recorded property changes, so the equal assignment below can be seen to record
  // none.
  lbl.ForgetChangedProperties();
  lbl.SetCaption("plain");
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(lbl.ChangedProperties().empty());
  lbl.SetCaption("one\r\ntwo");  // the raw text never equals the normalised one
  lbl.SetCaption("one\r\ntwo");
  // One change from "plain" and one from each raw assignment give 3.
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(lbl.ChangedProperties(), (std::vector<std::string>{"Caption", "Caption"}));
}

TEST_F(ExtLabelTest, TagsSwitchTheFontStateAndAreHiddenWhenFormatted) {
  struct Row {
    const char* caption;
    bool formatted;
    const char* styled;
  };
  // Each letter switches its state in turn: b twice leaves bold as it was, r or R resets all, h
  // toggles the highlight colour. Unformatted, a tag is drawn in the state it has just set.
  const Row rows[] = {
      {"[b] Tips here. [b] done", true, "Tips:B here.:B done:"},
      {"[x] []", true, "[x]: []:"},  // no known letter: text words
      {"[bh] x [h] y [h] z", true, "x:B! y:B z:B!"},
      {"[bi] a [rb] b [bb] c", true, "a:BI b:B c:B"},
      {"[u] a [s] b [R] c", true, "a:U b:US c:"},
      {"[b] x [b] y", false, "[b]:B x:B [b]: y:"},  // drawn in the state they make
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.caption);
    // Wide enough that every row stays on one line.
    Area(400, 39);
    lbl.SetFormatted(row.formatted);
    lbl.SetCaption(row.caption);
    EXPECT_EQ(Styled(), row.styled);
  }
}

TEST_F(ExtLabelTest, LinesBreakAtTheTextAreasEdgeAndAtLineFeedWords) {
  struct Row {
    const char* what;
    const char* caption;
    float width;
    bool wordwrap;
    const char* drawn;
  };
  // Widths count the space before a word: bbb after aaa needs 18 + 6 + 18 = 42 of 36, so it wraps
  // although the two words alone would fit. An empty word from two blanks still adds a space: a is
  // 6 wide, two spaces follow, so b lands at 18.
  const Row rows[] = {
      {"third word past the edge", "aaa bbb ccc", 60, true, "aaa@0,0 bbb@24,0 ccc@0,13"},
      {"fits only without the space", "aaa bbb", 36, true, "aaa@0,0 bbb@0,13"},
      {"no wrapping: on past the edge", "aaa bbb ccc", 40, false, "aaa@0,0 bbb@24,0 ccc@48,0"},
      {"line-feed word", "one\r\ntwo", 60, true, "one@0,0 two@0,13"},
      {"line feed inside a word", "one\ntwo", 60, true, "one\ntwo@0,0"},
      {"two blanks: an empty word", "a  b", 60, true, "a@0,0 b@18,0"},
      {"leading blank", " a", 60, true, "a@6,0"},
      {"first word wider than the area", "abcdef x", 12, true, "abcdef@0,13 x@0,26"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Area(row.width, 39);
    lbl.SetWordwrap(row.wordwrap);
    lbl.SetCaption(row.caption);
    EXPECT_EQ(Drawn(), row.drawn);
  }
}

TEST_F(ExtLabelTest, LinesAreAlignedAndJustified) {
  struct Row {
    const char* what;
    const char* caption;
    float width;
    std::int32_t horz, vert;
    const char* drawn;
  };
  // Centred, the line "aa bb" is 12 + 6 + 12 = 30 wide, so it starts at (60 - 30) / 2 = 15;
  // right-aligned, at 60 - 30 = 30. Justified, "aa bb cc" fills 51 with cc ending at 51 and the
  // last line "dd" stays left. Middle with one line in 39 puts it at (39 - 13) / 2 = 13; two lines
  // give (39 - 26) / 2 = 6.5, drawn at 6.
  const Row rows[] = {
      {"left", "aa bb", 60, 0, 0, "aa@0,0 bb@18,0"},
      {"centred", "aa bb", 60, 1, 0, "aa@15,0 bb@33,0"},
      {"right", "aa bb", 60, 2, 0, "aa@30,0 bb@48,0"},
      {"justified, one line: left", "aa bb", 60, 3, 0, "aa@0,0 bb@18,0"},
      {"justified: last word flush right", "aa bb cc dd", 51, 3, 0, "aa@0,0 bb@19,0 cc@39,0 dd@0,13"},
      {"justified after a line feed: one gap in", "x \n aa bb \n y", 51, 3, 0,
       "x@0,0 aa@10,13 bb@39,13 y@0,26"},
      {"middle", "aa", 60, 0, 1, "aa@0,13"},
      {"bottom", "aa", 60, 0, 2, "aa@0,26"},
      {"middle, two lines", "aa \n bb", 60, 0, 1, "aa@0,6 bb@0,19"},
      {"bottom, two lines", "aa \n bb", 60, 0, 2, "aa@0,13 bb@0,26"},
      {"middle counts the empty first line", "abcdef", 12, 0, 1, "abcdef@0,19"},
      {"unknown alignments never move the pen", "aaa bbb ccc", 40, 7, 9, "aaa@0,0 bbb@24,0 ccc@48,0"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Area(row.width, 39);
    // Emptied before the alignments are set, so the caption below always differs and is laid out
    // with them.
    lbl.SetCaption("");
    lbl.SetAlignHorz(row.horz);
    lbl.SetAlignVert(row.vert);
    lbl.SetCaption(row.caption);
    EXPECT_EQ(Drawn(), row.drawn);
  }
}

TEST_F(ExtLabelTest, ACaptionWithMoreLinesThanWordsIsLaidOutWhole) {
  // A first word wider than the text area, or a text area of width 0, opens
  // one line more than there are words; the last line's words and width
  // still count when it is aligned.
  struct Row {
    const char* what;
    float width;
    std::int32_t horz;
    const char* drawn;
  };
  // abcdef is 36 wide: right-aligned in 12 it starts at 12 - 36 = -24, centred in 0 at (0 - 36) /
  // 2 = -18, both on the second line.
  const Row rows[] = {
      {"one wide word, right-aligned", 12, 2, "abcdef@-24,13"},
      {"area of width 0, centred", 0, 1, "abcdef@-18,13"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Area(row.width, 39);
    lbl.SetCaption("");
    lbl.SetAlignHorz(row.horz);
    lbl.SetCaption("abcdef");
    EXPECT_EQ(Drawn(), row.drawn);
  }
  // Width 0: every word opens a line of its own under the empty first one, 13 pixels apart.
  Area(0, 39);
  lbl.SetAlignHorz(0);
  lbl.SetCaption("a b c");
  EXPECT_EQ(Drawn(), "a@0,13 b@0,26 c@0,39");
}

TEST_F(ExtLabelTest, AClickFindsTheWordUnderThePointAndWhetherItIsHot) {
  Area(300, 39);
  lbl.SetCaption("Click [h] here now [h] please \n next");
  struct Row {
    const char* what;
    float x, y;
    const char* word;  // none for no click
    std::int16_t index;
    bool link;
  };
  // Tags take no room: Click runs 0 to 30, here 36 to 60, now 66 to 84, please 90 to 126, and the
  // tags keep indexes 1 and 4. A box's edges count, so x 126 still hits please, and y 13 touches
  // both Click and the line-feed word, index 6.
  const Row rows[] = {
      {"before the link", 3, 5, "Click", 0, false},
      {"first hot word", 40, 5, "here", 2, true},
      {"last hot word", 70, 5, "now", 3, true},
      {"after the link", 100, 5, "please", 5, false},
      {"on a box's right edge", 126, 5, "please", 5, false},
      {"where two lines touch: the lower index", 3, 13, "Click", 0, false},
      {"the line-feed word at its line's start", 0, 20, "\n", 6, false},
      {"empty space", 200, 5, nullptr, 0, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const auto clicks = ClicksAt(row.x, row.y);
    if (!row.word) {
      EXPECT_TRUE(clicks.empty());
      continue;
    }
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].word, row.word);
    EXPECT_EQ(clicks[0].index, row.index);
    EXPECT_EQ(clicks[0].link, row.link);
  }
  // Only the left button clicks.
  EXPECT_TRUE(ClicksAt(40, 5, forms::vbRightButton).empty());
  EXPECT_TRUE(ClicksAt(40, 5, forms::vbMiddleButton).empty());
}

// [bh] turns on bold and highlight but opens no hot text; y, between the two plain [h] tags, is
// the only link.
TEST_F(ExtLabelTest, OnlyPlainHTagsOpenAndCloseHotText) {
  Area(300, 39);
  lbl.SetCaption("[bh] x [h] y [h] z [R] w");
  struct Row {
    float x;
    const char* word;
    bool link;
  };
  // x@0 (bold, 7 wide), y@14, z@28, w@42 (reset)
  const Row rows[] = {{2, "x", false}, {16, "y", true}, {30, "z", false}, {44, "w", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.word);
    const auto clicks = ClicksAt(row.x, 5);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].word, row.word);
    EXPECT_EQ(clicks[0].link, row.link);
  }
}

TEST_F(ExtLabelTest, AClickAtTheOriginFindsNoHiddenTag) {
  // The tags are not laid out: before, their empty boxes at the origin took
  // the click and reported the opening "[h]" as a link.
  lbl.SetAlignVert(1);
  // Middle alignment puts the one line at y 13, so the origin lies above the text and the point
  // (3, 15) is on link.
  lbl.SetCaption("[h] link [h]");
  EXPECT_TRUE(ClicksAt(0, 0).empty());
  const auto clicks = ClicksAt(3, 15);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].word, "link");
  EXPECT_TRUE(clicks[0].link);
}

TEST_F(ExtLabelTest, ThePointerTurnsIntoTheHandOverHotTextWithTheCaptureHeldMeanwhile) {
  Area(300, 39);
  lbl.SetCaption("see [h] more help [h] now");  // more@24, help@54
  lbl.SimulateMouseMove(3, 5);
  EXPECT_EQ(lbl.MousePointer(), forms::vbDefault);
  EXPECT_EQ(win::GetCapture(), 0);
  lbl.SimulateMouseMove(26, 5);
  EXPECT_EQ(lbl.MousePointer(), forms::vbCustom);
  ASSERT_NE(lbl.MouseIcon(), nullptr);
  EXPECT_EQ(lbl.MouseIcon()->HotSpotX(), 6);
  EXPECT_EQ(lbl.MouseIcon()->HotSpotY(), 0);
  EXPECT_EQ(win::GetCapture(), lbl.hWnd());
  const auto hand = lbl.MouseIcon();
  lbl.SimulateMouseMove(56, 5);  // the next hot word: the same hand, not loaded again
  EXPECT_EQ(lbl.MouseIcon(), hand);
  host.SimulateMouseMove(250, 200);  // off the control: the capture brings the move here
  EXPECT_EQ(lbl.MousePointer(), forms::vbDefault);
  EXPECT_EQ(win::GetCapture(), 0);
}

TEST_F(ExtLabelTest, MouseEventsCarryTheirArgumentsAndAPressOnThePictureClicksNothing) {
  // In the 39-high area this 10-high picture's top is (39 - 10) / 2 = 14.5.
  auto picture = std::make_shared<win::Picture>(10, 10, std::vector<std::uint8_t>(400, 200));
  lbl.SetPicture(picture);  // position 1: at the left, in the middle
  lbl.SetCaption("word");
  std::vector<std::string> events;
  auto down = lbl.MouseDown.Subscribe([&](std::int16_t* Button, std::int16_t*, float* X, float* Y) {
    events.push_back("MouseDown " + std::to_string(*Button) + " " + std::to_string(static_cast<int>(*X)) +
                     "," + std::to_string(static_cast<int>(*Y)));
  });
  auto up = lbl.MouseUp.Subscribe(
      [&](std::int16_t*, std::int16_t*, float*, float*) { events.push_back("MouseUp"); });
  auto click =
      lbl.Click.Subscribe([&](std::string Word, std::int16_t, bool) { events.push_back("Click " + Word); });
  // The press on the picture reports (3, 3), relative to the picture (17.5 - 14.5 = 3), and raises
  // no Click.
  lbl.SimulateMouseDown(3, 17.5f);  // on the picture, which lies at (0, 14.5)
  lbl.SimulateMouseUp(3, 17.5f);
  // The Click comes with the left press itself, after MouseDown, with no release needed; the right
  // press below raises MouseDown only.
  lbl.SimulateMouseDown(12, 5);  // on "word", right of the picture
  lbl.SimulateMouseDown(12, 5, forms::vbRightButton);
  EXPECT_EQ(events, (std::vector<std::string>{"MouseDown 1 3,3", "MouseUp", "MouseDown 1 12,5", "Click word",
                                              "MouseDown 2 12,5"}));
}

TEST_F(ExtLabelTest, AHandlerThatChangesTheArgumentsOfMouseDownMovesTheClick) {
  lbl.SetAlignVert(0);
  lbl.SetCaption("aa bb");
  // The handler writes through the pointer, so the word is looked up at x 20, inside bb (18 to
  // 30), not at 1 in aa.
  auto down = lbl.MouseDown.Subscribe([](std::int16_t*, std::int16_t*, float* X, float*) { *X = 20; });
  const auto clicks = ClicksAt(1, 1);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].word, "bb");
}

TEST_F(ExtLabelTest, ThePicturesPlaceCutsTheTextArea) {
  // Label 101 by 61 with a margin of 2: the inner rectangle is (2, 2) 96 by
  // 56; the picture is 20 by 10. The word "a" is aligned right and bottom,
  // so it shows the text area's right and bottom edges.
  struct Row {
    std::int32_t position;
    float pictureLeft, pictureTop;
    float wordX, wordY;
  };
  // The inner right edge 98 and bottom 58 put a at (92, 45); a picture on the right (left 78) ends
  // the text at 78 - 2 = 76, so a is at 70, and one at the bottom centre ends it at 48 - 2 = 46,
  // so a is at 33.
  const Row rows[] = {
      {0, 2, 2, 92, 45},   {1, 2, 25, 92, 45}, {2, 2, 48, 92, 45},  {3, 78, 2, 70, 45},  {4, 78, 25, 70, 45},
      {5, 78, 48, 70, 45}, {6, 40, 2, 92, 45}, {7, 40, 48, 92, 33}, {8, 40, 48, 92, 45},
  };
  lbl.Move(0, 0, 101, 61);
  lbl.SetFrameWidth(2);
  lbl.SetAlignHorz(2);
  lbl.SetAlignVert(2);
  lbl.SetCaption("a");
  lbl.SetPicture(std::make_shared<win::Picture>(20, 10, std::vector<std::uint8_t>(800, 90)));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.position);
    lbl.SetPicturePosition(row.position);
    EXPECT_EQ(lbl.Image1.Left(), row.pictureLeft);
    EXPECT_EQ(lbl.Image1.Top(), row.pictureTop);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0].x, row.wordX);
    EXPECT_EQ(Texts()[0].y, row.wordY);
  }
  lbl.SetPicture(nullptr);  // the text takes the whole inner rectangle again
  EXPECT_FALSE(lbl.Image1.Visible());
  EXPECT_EQ(Texts()[0].x, 92);
  lbl.SetPicturePosition(0);
  lbl.SetPicture(std::make_shared<win::Picture>(120, 10, std::vector<std::uint8_t>(4800, 90)));
  lbl.SetAlignHorz(0);
  lbl.SetAlignVert(0);
  // Left 2 + 120 + 2 = 124, top 2 + 13 = 15.
  lbl.SetCaption("a b");  // a text area of width 0: a line each, under an empty one
  EXPECT_EQ(Drawn(), "a@124,15 b@124,28");
}

TEST_F(ExtLabelTest, ANewLabelHasItsDefaultsAndEqualAssignmentsChangeNothing) {
  EXPECT_EQ(lbl.Caption(), "lblHint");  // its own name
  EXPECT_TRUE(lbl.Formatted());
  EXPECT_TRUE(lbl.Wordwrap());
  EXPECT_EQ(lbl.AlignHorz(), 0);
  EXPECT_EQ(lbl.AlignVert(), 0);
  EXPECT_EQ(lbl.ColorHighlight(), 0xFF0000);
  EXPECT_EQ(lbl.ColorText(), host.ForeColor());
  EXPECT_EQ(lbl.ColorBack(), host.BackColor());
  EXPECT_EQ(lbl.FontName(), host.GetFont().Name);
  EXPECT_EQ(lbl.FontSize(), 8);  // 8.25 on the surface
  EXPECT_EQ(lbl.FrameWidth(), 0);
  EXPECT_EQ(lbl.PicturePosition(), 1);
  EXPECT_EQ(lbl.BorderStyle(), 0);
  EXPECT_EQ(lbl.Appearance(), 1);
  lbl.ForgetChangedProperties();
  lbl.SetFormatted(true);
  lbl.SetWordwrap(true);
  lbl.SetAlignHorz(0);
  lbl.SetColorHighlight(0xFF0000);
  lbl.SetFontName(com::UCase(lbl.FontName()));  // names compare without regard to case
  lbl.SetFrameWidth(0.9f);                      // Int gives 0
  lbl.SetPicturePosition(1);
  lbl.SetBorderStyle(0);
  EXPECT_TRUE(lbl.ChangedProperties().empty());
  lbl.SetFrameWidth(2.7f);
  EXPECT_EQ(lbl.FrameWidth(), 2);
  // Int rounds down, so -0.5 is stored as -1.
  lbl.SetFrameWidth(-0.5f);
  EXPECT_EQ(lbl.FrameWidth(), -1);
  lbl.SetFontSize(10);
  // Only the three unequal assignments were recorded.
  EXPECT_EQ(lbl.ChangedProperties(), (std::vector<std::string>{"FrameWidth", "FrameWidth", "FontSize"}));
}

TEST_F(ExtLabelTest, FontSizeReadsTheSurfacesSizeRoundedHalfToEven) {
  struct Row {
    float surface;
    std::int16_t read;
  };
  // 8.5 goes down to the even 8 and 9.5 up to the even 10.
  for (const Row row : {Row{8.25f, 8}, Row{8.5f, 8}, Row{9.5f, 10}, Row{10.75f, 11}}) {
    SCOPED_TRACE(row.surface);
    // The base class's setter puts a fractional size on the surface, which ExtLabel's own setter,
    // taking a whole number, cannot.
    lbl.forms::UserControl::SetFontSize(row.surface);
    EXPECT_EQ(lbl.FontSize(), row.read);
  }
}

TEST_F(ExtLabelTest, PropertiesGoToTheBagInTheirOrderAndComeBackEqual) {
  auto picture = std::make_shared<win::Picture>(8, 8, std::vector<std::uint8_t>(256, 7));
  lbl.SetCaption("[b] Tips [b]");
  lbl.SetColorHighlight(forms::RGB(0, 128, 128));
  lbl.SetPicture(picture);
  lbl.SetPicturePosition(6);
  lbl.SetFrameWidth(3);
  lbl.SetWordwrap(false);
  lbl.SetBorderStyle(1);
  auto bag = lbl.SaveProperties();
  // BorderStyle 1 is not written, yet comes back as 1, the value a bag without it gives.
  EXPECT_EQ(bag.Keys(),
            (std::vector<std::string>{"appearance", "colorhighlight", "picture", "pictureposition",
                                      "alignhorz", "alignvert", "framewidth", "wordwrap", "caption"}));
  Host again;
  again.lbl.SetSavedProperties(bag);
  again.Load();
  // Reading asks for all sixteen properties in its own order, absent keys included, each falling
  // back on its default.
  EXPECT_EQ(
      again.lbl.SavedProperties()->KeysRead(),
      (std::vector<std::string>{"appearance", "colorback", "borderstyle", "fontname", "fontsize", "alignhorz",
                                "alignvert", "framewidth", "colorhighlight", "colortext", "pictureposition",
                                "picture", "wordwrap", "caption", "formatted", "bgpicture"}));
  const ExtLabel& b = again.lbl;
  EXPECT_EQ(b.Caption(), lbl.Caption());
  EXPECT_EQ(b.ColorHighlight(), forms::RGB(0, 128, 128));
  EXPECT_EQ(b.Picture(), picture);
  EXPECT_TRUE(b.Image1.Visible());
  EXPECT_EQ(b.PicturePosition(), 6);
  EXPECT_EQ(b.FrameWidth(), 3);
  EXPECT_FALSE(b.Wordwrap());
  EXPECT_EQ(b.BorderStyle(), 1);
  EXPECT_EQ(b.AlignVert(), 0);  // written although it was the default
  EXPECT_EQ(b.FontName(), lbl.FontName());
}

TEST_F(ExtLabelTest, AnEmptyBagReadsTheDefaultsOfALoadedLabel) {
  Host loaded;
  loaded.lbl.SetSavedProperties(forms::PropertyBag{});
  loaded.Load();
  const ExtLabel& b = loaded.lbl;
  // A label read from a bag gets other defaults than a new one: empty caption, AlignVert 1,
  // FrameWidth 4 and BorderStyle 1, against its name, 0, 0 and 0.
  EXPECT_EQ(b.Caption(), "");
  EXPECT_EQ(b.AlignVert(), 1);
  EXPECT_EQ(b.FrameWidth(), 4);
  EXPECT_EQ(b.BorderStyle(), 1);
  EXPECT_EQ(b.Appearance(), 1);
  EXPECT_EQ(b.Picture(), nullptr);
  EXPECT_FALSE(b.Image1.Visible());
}

TEST_F(ExtLabelTest, AFrameWidthReadFromTheBagKeepsItsFraction) {
  forms::PropertyBag bag;
  // 2.7 is kept as read, whereas SetFrameWidth(2.7f) stores 2.
  bag.WriteProperty("FrameWidth", 2.7);
  Host loaded;
  loaded.lbl.SetSavedProperties(bag);
  loaded.Load();
  EXPECT_FLOAT_EQ(loaded.lbl.FrameWidth(), 2.7f);
}

// The earlier word would sit at (2, 2); with the layout cleared a press there finds nothing.
TEST_F(ExtLabelTest, AnEmptyCaptionClearsTheSurfaceAndNoWordIsHit) {
  lbl.SetCaption("word");
  lbl.SetCaption("");
  EXPECT_TRUE(Texts().empty());
  EXPECT_TRUE(lbl.WordsArray().empty());
  EXPECT_TRUE(ClicksAt(2, 2).empty());
}

}  // namespace
