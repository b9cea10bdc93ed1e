// The container of user controls: creation, the property bag, the drawing
// surface, mouse capture, keys and visibility.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/com/ErrorNumberOf.h"
#include "host/forms/Form.h"
#include "host/forms/Label.h"
#include "host/forms/PropertyBag.h"
#include "host/forms/RasterSurface.h"
#include "host/forms/TestSurface.h"
#include "host/forms/TextBox.h"
#include "host/forms/UserControl.h"
#include "host/win/Picture.h"
#include "host/win/WindowManager.h"

namespace {

using Events = std::vector<std::string>;

// A user control that writes down what its container tells it.
struct Probe : forms::UserControl {
  // Every event the container raises goes through Say into the log shared with the host, so one
  // vector shows the order across both controls and the form.
  Probe(forms::Container& parent, std::string name, Events& log)
      : UserControl(parent, std::move(name)), log(log) {}
  Events& log;
  // Starts as "new" and is replaced by InitProperties or ReadProperties, whichever the load
  // chooses.
  std::string text = "new";
  // When set, a mouse move over the control takes the mouse capture for its window.
  bool captureOnMove = false;
  std::vector<float> movesX;

  void Say(const std::string& what) { log.push_back(Name() + " " + what); }

 protected:
  void UserControl_Initialize() override { Say("Initialize"); }
  void UserControl_InitProperties() override {
    Say("InitProperties");
    // For a new control, the ambient display name is the control's own name, as the first test
    // checks with "inner".
    text = Ambient().DisplayName;
  }
  void UserControl_ReadProperties(forms::PropertyBag& bag) override {
    Say("ReadProperties");
    // A bag without "Text" yields "default", the same default WriteProperties uses. A value equal
    // to it round-trips though it is never stored.
    text = bag.ReadProperty("Text", std::string("default")).AsString();
  }
  void UserControl_WriteProperties(forms::PropertyBag& bag) override {
    bag.WriteProperty("Text", text, std::string("default"));
  }
  // Logs the scale width cut to an integer: 60 for inner and 200 for outer after the Move calls in
  // Host.
  void UserControl_Resize() override { Say("Resize " + std::to_string(static_cast<int>(ScaleWidth()))); }
  void UserControl_Paint() override {
    Say("Paint");
    // Two prints make two text runs, and the second starts where the first left the pen, which the
    // printing test measures.
    Print(text);
    Print("!");
  }
  void UserControl_MouseMove(std::int16_t, std::int16_t, float X, float) override {
    movesX.push_back(X);
    if (captureOnMove) win::SetCapture(hWnd());
  }
  void UserControl_KeyDown(std::int16_t* KeyCode, std::int16_t) override {
    Say("KeyDown " + std::to_string(*KeyCode));
  }
  void UserControl_Hide() override { Say("Hide"); }
};

// An outer user control holding an inner one and a text box.
struct Outer : Probe {
  Outer(forms::Container& parent, Events& log) : Probe(parent, "outer", log) {}
  // Constructed after the Probe base, with the outer control as its container.
  Probe inner{*this, "inner", log};
  forms::TextBox txt{*this, "txt"};
};

struct Host : forms::Form {
  Events log;
  Outer outer{*this, log};
  Host() {
    // Outer sits at (10, 10) on the form, so form point (150, 90) is (140, 80) for it. Inner sits
    // at outer's origin and shares that offset.
    outer.Move(10, 10, 200, 100);
    outer.inner.Move(0, 0, 60, 20);
    outer.txt.Move(0, 40, 60, 20);
  }
  void Form_Load() override { log.push_back("Form_Load"); }
};

TEST(UserControlTest, ControlsInsideAreCreatedFirstAndAllBeforeTheFormLoads) {
  Host f;
  f.Load();
  // Inner is initialised, sized and painted before outer's Initialize, and Form_Load comes only
  // after both have painted.
  EXPECT_EQ(f.log, (Events{"inner Initialize", "inner InitProperties", "inner Resize 60", "inner Paint",
                           "outer Initialize", "outer InitProperties", "outer Resize 200", "outer Paint",
                           "Form_Load"}));
  EXPECT_EQ(f.outer.inner.text, "inner");  // a new control shows its own name
}

TEST(UserControlTest, SavedPropertiesAreReadBackInsteadOfInitialised) {
  Host first;
  first.Load();
  first.outer.text = "saved";
  auto bag = first.outer.SaveProperties();
  Host second;
  // Only outer gets saved properties; inner still gets InitProperties.
  second.outer.SetSavedProperties(bag);
  second.Load();
  EXPECT_EQ(second.outer.text, "saved");
  // Index 5 follows the four inner events and outer Initialize, where InitProperties stood before.
  EXPECT_EQ(second.log.at(5), "outer ReadProperties");
  first.outer.text = "default";  // equal to the default: left out, and read back as the default
  EXPECT_FALSE(first.outer.SaveProperties().Contains("text"));
}

TEST(UserControlTest, ThePropertyBagFindsKeysInAnyCaseAndLeavesDefaultsOut) {
  forms::PropertyBag bag;
  bag.WriteProperty("FontSize", 8.25, 8.25);
  bag.WriteProperty("FrameWidth", 4.0, 0.0);
  bag.WriteProperty("AlignHorz", 0, std::string(""));  // a number never equals a text: written
  bag.WriteProperty("Caption", std::string("Options Section"), std::string("Options Section"));
  bag.WriteProperty("Picture", com::Variant());  // no default: always written
  bag.WriteProperty("Wordwrap", true, true);
  // Keys come back lowercased, in write order. FontSize, Caption and Wordwrap equalled their
  // defaults and were left out.
  EXPECT_EQ(bag.Keys(), (std::vector<std::string>{"framewidth", "alignhorz", "picture"}));
  EXPECT_EQ(bag.ReadProperty("FRAMEWIDTH", 0.0).AsDouble(), 4.0);
  // FontSize was not stored, so the read's own default, 9.0, comes back rather than 8.25.
  EXPECT_EQ(bag.ReadProperty("fontsize", 9.0).AsDouble(), 9.0);
  // Caption was left out and this read gives no default, so it raises error 327.
  EXPECT_EQ(com::ErrorNumberOf([&] { bag.ReadProperty("Caption"); }), 327);
  // Each read key is recorded lowercased, the missing and the failed ones included.
  EXPECT_EQ(bag.KeysRead(), (std::vector<std::string>{"framewidth", "fontsize", "caption"}));
  // Numbers of different types compare by value; a text never equals a number.
  EXPECT_TRUE(forms::PropertyBag::SameValue(std::int16_t{1}, 1.0));
  EXPECT_FALSE(forms::PropertyBag::SameValue(std::string("1"), 1));
}

TEST(UserControlTest, PrintingAdvancesThePenAndClearingKeepsTheBackgroundPicture) {
  Host f;
  f.Load();
  auto& uc = f.outer.inner;
  auto& s = dynamic_cast<forms::TestSurface&>(uc.GetSurface());
  auto texts = s.Texts();
  ASSERT_EQ(texts.size(), 2u);
  // "inner" is five characters, so the second run, "!", starts five widths in.
  EXPECT_EQ(texts[1].x, 5 * forms::TestSurface::kCharWidth);  // after "inner"
  // Six characters are printed in all: "inner" plus "!".
  EXPECT_EQ(uc.CurrentX(), 6 * forms::TestSurface::kCharWidth);
  auto picture = std::make_shared<win::Picture>(4, 4, std::vector<std::uint8_t>(64, 255));
  uc.SetPicture(picture);
  uc.SetFontBold(true);
  uc.Cls();
  EXPECT_EQ(uc.CurrentX(), 0);
  ASSERT_EQ(s.Ops().size(), 2u);
  EXPECT_EQ(s.Ops()[1].picture, picture.get());
  uc.Print("ab");
  // Cls reset the pen to 0, and bold was set before it, so "ab" advances two bold widths.
  EXPECT_EQ(uc.CurrentX(), 2 * forms::TestSurface::kBoldCharWidth);
  uc.SetBorderStyle(1);  // a 3-D border takes two pixels on each side
  // Inner is 60 wide: 60 − 2 − 2 leaves 56.
  EXPECT_EQ(uc.ScaleWidth(), 56);
  EXPECT_EQ(com::ErrorNumberOf([&] { uc.SetScaleMode(forms::vbTwips); }), 380);
}

TEST(UserControlTest, DrawingTheFormOnAnotherSurfaceLeavesTheControlAsItsOwnSurfaceShowsIt) {
  Host f;
  f.Load();
  auto& s = dynamic_cast<forms::TestSurface&>(f.outer.inner.GetSurface());
  const float before = s.Texts().at(1).x;
  f.log.clear();
  forms::RasterSurface picture(320, 240);
  f.Draw(picture);
  // Each is painted on the picture, then on its own surface again.
  EXPECT_EQ(f.log, (Events{"outer Paint", "inner Paint", "inner Paint", "outer Paint"}));
  // The repaint on the control's own surface puts the second run back at its old x.
  EXPECT_EQ(s.Texts().at(1).x, before);
}

TEST(UserControlTest, AControlHoldingTheCaptureGetsTheMouseWhereverItIs) {
  Host f;
  f.Show();
  auto& inner = f.outer.inner;
  inner.captureOnMove = true;
  // Coordinates here are the control's own, so the logged X is 5.
  inner.SimulateMouseMove(5, 5);  // over it: it takes the capture
  EXPECT_EQ(win::GetCapture(), inner.hWnd());
  // Form x 150 less outer's 10 gives 140. Inner, 60 wide at outer's origin, still receives it
  // while it holds the capture.
  f.SimulateMouseMove(150, 90);  // far outside it
  EXPECT_EQ(inner.movesX, (std::vector<float>{5, 140}));
  win::ReleaseCapture();
  f.SimulateMouseMove(150, 90);
  EXPECT_EQ(inner.movesX.size(), 2u);
  EXPECT_EQ(f.outer.movesX, (std::vector<float>{140}));  // now the control under the pointer
}

TEST(UserControlTest, KeysReachTheUserControlsAroundTheFocusedControlAndHidingIsTold) {
  Host f;
  f.Show();
  f.outer.txt.SetFocus();
  f.log.clear();
  // F5 is logged as key code 116 by outer, which holds the focused text box. Inner, around no
  // focus, logs nothing.
  f.SimulateKeyDown(forms::vbKeyF5);
  f.outer.SetVisible(false);
  EXPECT_EQ(f.log, (Events{"outer KeyDown 116", "outer Hide"}));
}

}  // namespace
