// The standard controls' event rules, focus and validation, and the keys.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/com/ErrorNumberOf.h"
#include "host/forms/CheckBox.h"
#include "host/forms/CommandButton.h"
#include "host/forms/Form.h"
#include "host/forms/Frame.h"
#include "host/forms/Grid.h"
#include "host/forms/Image.h"
#include "host/forms/ImageList.h"
#include "host/forms/Label.h"
#include "host/forms/OptionButton.h"
#include "host/forms/Slider.h"
#include "host/forms/TestSurface.h"
#include "host/forms/TextBox.h"
#include "host/forms/TreeView.h"
#include "host/win/Picture.h"

namespace {

using Events = std::vector<std::string>;

// A dialog with a bit of everything, writing down the events it sees.
struct Dialog : forms::Form {
  // Each event the dialog hears appends its name here, so a test can compare the whole order of
  // events with one list.
  Events events;
  forms::TextBox txt{*this, "txt"};
  forms::OptionButton optA{*this, "optA"};
  forms::OptionButton optB{*this, "optB"};
  forms::Frame fra{*this, "fra"};
  // optC and chk are placed in the frame, not on the form, so optC forms an option group of its
  // own and both are gated by the frame's Enabled and Visible.
  forms::OptionButton optC{fra, "optC"};
  forms::CheckBox chk{fra, "chk"};
  forms::CommandButton cmdOk{*this, "cmdOk"};
  forms::CommandButton cmdCancel{*this, "cmdCancel"};
  // Holds every subscription that Log makes, for as long as the dialog lives.
  std::vector<com::Subscription> sinks;

  // cmdOk becomes the Enter button and cmdCancel the Escape button; cmdCancel is also set to cause
  // no validation, which the validation test relies on.
  Dialog() {
    Log(optA.Click, "optA Click");
    Log(optB.Click, "optB Click");
    Log(optC.Click, "optC Click");
    Log(chk.Click, "chk Click");
    Log(txt.Change, "txt Change");
    Log(txt.GotFocus, "txt GotFocus");
    Log(txt.LostFocus, "txt LostFocus");
    Log(cmdOk.Click, "cmdOk Click");
    Log(cmdOk.GotFocus, "cmdOk GotFocus");
    Log(cmdCancel.Click, "cmdCancel Click");
    cmdOk.SetDefault(true);
    cmdCancel.SetCancel(true);
    cmdCancel.SetCausesValidation(false);
  }
  // The text is captured by value because the parameter ends when Log returns; the handler runs
  // later, each time the event is raised.
  void Log(com::Event<>& e, std::string what) {
    sinks.push_back(e.Subscribe([this, what] { events.push_back(what); }));
  }
};

// optA and optB share the form as their group, so selecting optB clears optA. optC is in the frame
// and leaves optA alone. Only the three selections that change a value appear as clicks.
TEST(ToolkitTest, OptionButtonsFormOneGroupPerContainerAndCodeThatSelectsOneClicksIt) {
  Dialog d;
  d.optA.SetValue(true);
  d.optA.SetValue(true);  // no change, no click
  d.optC.SetValue(true);  // another container: optA stays selected
  d.optB.SetValue(true);
  d.optB.SetValue(false);  // clearing raises nothing
  EXPECT_EQ(d.events, (Events{"optA Click", "optC Click", "optB Click"}));
  EXPECT_FALSE(d.optA.Value());
  EXPECT_TRUE(d.optC.Value());
}

// Show gives the text box the focus ("txt GotFocus"). The user's click moves the focus off the box
// before its own Click. A value of 3 is outside the allowed values and raises 380.
TEST(ToolkitTest, CheckBoxesClickOnEveryChangeOfValueAndRefuseOthers) {
  Dialog d;
  d.Show();
  d.chk.SetValue(forms::vbChecked);
  d.chk.SetValue(forms::vbChecked);
  EXPECT_TRUE(d.chk.SimulateClick());  // the user unticks it
  EXPECT_EQ(d.chk.Value(), forms::vbUnchecked);
  EXPECT_EQ(com::ErrorNumberOf([&] { d.chk.SetValue(3); }), 380);
  EXPECT_EQ(d.events, (Events{"txt GotFocus", "chk Click", "txt LostFocus", "chk Click"}));
}

// Each row builds a fresh dialog. The check box keeps its own Enabled in every case, yet a click
// reaches it, and ticks it, only when its frame is both enabled and visible.
TEST(ToolkitTest, ADisabledOrHiddenFrameGatesItsControlsWithoutChangingThem) {
  struct Row {
    const char* what;
    bool frameEnabled, frameVisible, reached;
  };
  const Row rows[] = {
      {"enabled frame", true, true, true},
      {"disabled frame", false, true, false},
      {"hidden frame", true, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Dialog d;
    d.Show();
    d.fra.SetEnabled(row.frameEnabled);
    d.fra.SetVisible(row.frameVisible);
    EXPECT_TRUE(d.chk.Enabled());
    EXPECT_EQ(d.chk.SimulateClick(), row.reached);
    EXPECT_EQ(d.optC.SimulateClick(), row.reached);
    EXPECT_EQ(d.chk.Value(), row.reached ? forms::vbChecked : forms::vbUnchecked);
  }
}

TEST(ToolkitTest, ValidationKeepsTheFocusUnlessTheNewControlCausesNone) {
  Dialog d;
  // The handler refuses to let the focus leave the box unless its text is exactly "ok".
  auto refuse = d.txt.Validate.Subscribe([&](bool* Cancel) {
    d.events.push_back("txt Validate");
    *Cancel = d.txt.Text() != "ok";
  });
  d.Show();  // the text box is first in tab order that takes the focus
  ASSERT_TRUE(d.txt.HasFocus());
  d.events.clear();
  EXPECT_FALSE(d.cmdOk.SimulateClick());  // kept in the box: no click
  EXPECT_TRUE(d.txt.HasFocus());
  EXPECT_TRUE(d.cmdCancel.SimulateClick());  // causes no validation
  d.txt.SetFocus();
  d.txt.SetText("ok");
  EXPECT_TRUE(d.cmdOk.SimulateClick());
  // Trace: OK's first click is refused by Validate, so the box keeps the focus and there is no
  // LostFocus. Cancel skips Validate, so the box loses the focus and Cancel clicks. Once the text
  // is "ok", Validate passes and the focus reaches OK before its Click.
  EXPECT_EQ(d.events,
            (Events{"txt Validate", "txt LostFocus", "cmdCancel Click", "txt GotFocus", "txt Change",
                    "txt Validate", "txt LostFocus", "cmdOk GotFocus", "cmdOk Click"}));
  d.txt.SetEnabled(false);
  // Giving the focus to a disabled control raises error 5.
  EXPECT_EQ(com::ErrorNumberOf([&] { d.txt.SetFocus(); }), 5);
}

// Trace: Enter presses the default OK and Escape presses Cancel. After Cancel takes the default
// and the focus, Enter presses Cancel. Even with OK made the default again, but disabled, Enter
// presses the focused Cancel.
TEST(ToolkitTest, EnterPressesTheDefaultButtonAndEscapeTheCancelButton) {
  Dialog d;
  d.Show();
  d.SimulateKeyDown(forms::vbKeyReturn);
  d.SimulateKeyDown(forms::vbKeyEscape);
  d.cmdCancel.SetDefault(true);  // takes the default from OK
  EXPECT_FALSE(d.cmdOk.Default());
  d.cmdCancel.SetFocus();
  d.SimulateKeyDown(forms::vbKeyReturn);
  d.cmdOk.SetEnabled(false);
  d.cmdCancel.SetDefault(false);
  d.cmdOk.SetDefault(true);
  d.SimulateKeyDown(forms::vbKeyReturn);  // the focused Cancel still presses itself
  // Only the clicks are kept, because focus events are logged in among them.
  Events clicks;
  for (const auto& e : d.events)
    if (e.find("Click") != std::string::npos) clicks.push_back(e);
  EXPECT_EQ(clicks, (Events{"cmdOk Click", "cmdCancel Click", "cmdCancel Click", "cmdCancel Click"}));
}

// "bc" (2 characters) is selected in the 6-character text, so 4 characters stay and MaxLength 7
// leaves room for 3. "XYZ" goes in, "W" is dropped, and the caret lands after Z at 4.
TEST(ToolkitTest, TypingReplacesTheSelectionWithinMaxLengthAndALockedBoxTakesNone) {
  Dialog d;
  d.Show();
  d.txt.SetText("abcdef");
  d.txt.SetSelStart(1);
  d.txt.SetSelLength(2);
  EXPECT_EQ(d.txt.SelText(), "bc");
  d.txt.SetMaxLength(7);
  EXPECT_TRUE(d.txt.SimulateTyping("XYZW"));  // room for three
  EXPECT_EQ(d.txt.Text(), "aXYZdef");
  EXPECT_EQ(d.txt.SelStart(), 4);
  d.txt.SetLocked(true);
  EXPECT_FALSE(d.txt.SimulateTyping("q"));
  // The log is cleared first so that the check below sees only what setting the same text raises.
  d.events.clear();
  d.txt.SetText("aXYZdef");  // the same text: no change
  EXPECT_EQ(d.events, Events{});
}

struct GridForm : forms::Form {
  forms::Grid gd{*this, "gd"};
  Events events;
  // Only the event names are logged, not the row or column, unlike the scrolling tests' form.
  com::Subscription a = gd.RowColChange.Subscribe([this] { events.push_back("RowColChange"); });
  com::Subscription b = gd.SelChange.Subscribe([this] { events.push_back("SelChange"); });
};

// SetRows(3) gives the header and two empty rows. "a b c" is appended as row 3, then "x y" is
// inserted at 1, pushing it to row 4 and making five rows. A row with fewer fields than columns
// leaves the rest empty.
TEST(ToolkitTest, TheGridKeepsRowsOfTabSeparatedCellsAndReportsItsCurrentCell) {
  GridForm f;
  f.gd.SetCols(3);
  f.gd.SetFixedCols(0);
  f.gd.SetRows(3);
  f.gd.AddItem("a\tb\tc");
  f.gd.AddItem("x\ty", 1);
  EXPECT_EQ(f.gd.Rows(), 5);
  EXPECT_EQ(f.gd.TextMatrix(1, 1), "y");
  EXPECT_EQ(f.gd.TextMatrix(1, 2), "");
  EXPECT_EQ(f.gd.TextMatrix(4, 2), "c");
  f.gd.SetRow(4);
  f.gd.SetColSel(2);
  f.gd.RemoveItem(4);  // the current row goes: the current cell moves up
  EXPECT_EQ(f.gd.Row(), 3);
  // The log is never cleared, so this list holds every event since the form was built.
  EXPECT_EQ(f.events, (Events{"RowColChange", "SelChange", "SelChange", "RowColChange", "SelChange"}));
  f.Show();
  // Row 2 is one of the empty rows from SetRows, so the clicked cell's Text is empty.
  EXPECT_TRUE(f.gd.SimulateClick(2, 0));
  EXPECT_FALSE(f.gd.SimulateClick(0, 0));  // a header cell
  EXPECT_EQ(f.gd.Text(), "");
  // Clear empties the cells but keeps the rows, so reading cell (1, 0) still works.
  f.gd.Clear();
  EXPECT_EQ(f.gd.TextMatrix(1, 0), "");
  struct Row {
    const char* what;
    std::function<void()> call;
    std::int32_t error;
  };
  forms::Grid& gd = f.gd;
  // A cell out of range gives 381, while a header or row count that breaks the grid's shape gives
  // 30009.
  const Row rows[] = {
      {"cell outside", [&] { gd.TextMatrix(5, 0); }, 381},
      {"current row in the header", [&] { gd.SetRow(0); }, 30009},
      {"too few rows", [&] { gd.SetRows(1); }, 30009},
      {"item past the end", [&] { gd.AddItem("z", 9); }, 381},
      {"removing the header", [&] { gd.RemoveItem(0); }, 30009},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(com::ErrorNumberOf(row.call), row.error);
  }
  gd.SetRows(2);
  // With only the header and one row left, removing that row gives 30015 rather than 30009.
  EXPECT_EQ(com::ErrorNumberOf([&] { gd.RemoveItem(1); }), 30015);  // the last row under the header
}

std::shared_ptr<win::Picture> SmallIcon() {
  // A 16 by 16 picture of 4 bytes a pixel, every byte 0x80.
  return std::make_shared<win::Picture>(16, 16, std::vector<std::uint8_t>(16 * 16 * 4, 0x80));
}

// The image list holds one picture, under the key "@115", so image 1 exists and image 2 does not.
struct TreeForm : forms::Form {
  forms::ImageList iml;
  forms::TreeView tv{*this, "tv"};
  Events events;
  com::Subscription a =
      tv.NodeCheck.Subscribe([this](forms::Node* n) { events.push_back("NodeCheck " + n->Key()); });
  com::Subscription b =
      tv.NodeClick.Subscribe([this](forms::Node* n) { events.push_back("NodeClick " + n->Key()); });
  com::Subscription c =
      tv.Expand.Subscribe([this](forms::Node* n) { events.push_back("Expand " + n->Key()); });
  TreeForm() {
    iml.Add("@115", SmallIcon());
    tv.SetImageList(&iml);
    tv.SetCheckboxes(true);
  }
};

// Trace: c is a's child, and b is added as c's previous sibling, so a's children run b then c.
// root0 is added as first relative to a and becomes the first root. The key "@115" resolves to
// image 1.
TEST(ToolkitTest, TreeNodesAreKeyedAndPlacedByTheirRelationship) {
  TreeForm f;
  auto& tv = f.tv;
  auto& a = tv.Add(nullptr, forms::tvwLast, "a", "A", "@115");
  auto& c = tv.Add(&a, forms::tvwChild, "c", "C");
  tv.Add(&c, forms::tvwPrevious, "b", "B");
  tv.Add(&a, forms::tvwFirst, "root0", "R");
  EXPECT_EQ(tv.Roots().front()->Key(), "root0");
  EXPECT_EQ(a.Child()->Key(), "b");
  EXPECT_EQ(a.Child()->Next(), &c);
  EXPECT_EQ(c.Parent(), &a);
  EXPECT_EQ(a.Image(), 1);
  EXPECT_EQ(tv.Item("C").Index(), 2);  // keys without regard to case; index by addition
  struct Row {
    const char* what;
    std::function<void()> call;
    std::int32_t error;
  };
  const Row rows[] = {
      {"key taken", [&] { tv.Add(nullptr, forms::tvwLast, "A", "again"); }, 35602},
      {"image outside the list", [&] { tv.Add(nullptr, forms::tvwLast, "d", "D", 2); }, 35600},
      {"image key not in the list", [&] { tv.Add(nullptr, forms::tvwLast, "e", "E", "@999"); }, 35601},
      {"no such key", [&] { tv.Item("zz"); }, 35601},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(com::ErrorNumberOf(row.call), row.error);
  }
  // Removing a takes b and c with it, leaving root0 alone.
  tv.Remove(a);
  EXPECT_EQ(tv.Count(), 1);
  EXPECT_FALSE(tv.Exists("b"));
}

// Ticking and selecting from code stay silent. The user's check toggles the tick off and raises
// NodeCheck, then the click raises NodeClick.
TEST(ToolkitTest, TicksAndSelectionsFromCodeRaiseNothingAndTheUsersDo) {
  TreeForm f;
  auto& n = f.tv.Add(nullptr, forms::tvwLast, "n", "N");
  f.Show();
  n.SetChecked(true);
  f.tv.SetSelectedItem(&n);
  EXPECT_EQ(f.events, Events{});
  EXPECT_TRUE(f.tv.SimulateCheck(n));
  EXPECT_FALSE(n.Checked());
  EXPECT_TRUE(f.tv.SimulateNodeClick(n));
  EXPECT_EQ(f.events, (Events{"NodeCheck n", "NodeClick n"}));
}

TEST(ToolkitTest, ExpandingTheWholeSubtreeGoesLevelByLevelThroughChildrenAddedOnDemand) {
  TreeForm f;
  auto& root = f.tv.Add(nullptr, forms::tvwLast, "r", "R");
  f.tv.Add(&root, forms::tvwChild, "", "placeholder");
  // Each expansion replaces the placeholder by two children with placeholders, three levels deep.
  auto s = f.tv.Expand.Subscribe([&](forms::Node* n) {
    // The handler acts only on a node whose sole child is an empty-keyed placeholder, so a node
    // that already has real children is not rebuilt.
    if (n->Children() != 1 || n->Child()->Key() != "") return;
    f.tv.Remove(*n->Child());
    // Three-character keys such as "r11" are the last level: they lose their placeholder and get
    // no children.
    if (n->Key().size() >= 3) return;
    for (const char* tail : {"1", "2"}) {
      auto& child = f.tv.Add(n, forms::tvwChild, n->Key() + tail, "x");
      f.tv.Add(&child, forms::tvwChild, "", "placeholder");
    }
  });
  f.Show();
  EXPECT_TRUE(f.tv.SimulateExpandAll(root));
  // The expansions run level by level: r, then its two children, then the four grandchildren, each
  // added by the previous level's handler.
  EXPECT_EQ(f.events, (Events{"Expand r", "Expand r1", "Expand r2", "Expand r11", "Expand r12", "Expand r21",
                              "Expand r22"}));
  EXPECT_TRUE(f.tv.Item("r21").Expanded());
}

TEST(ToolkitTest, TheSliderReportsDraggingAndEveryChangeOfValue) {
  struct SliderForm : forms::Form {
    forms::Slider sld{*this, "sld"};
  } f;
  Events events;
  auto a = f.sld.Scroll.Subscribe([&] { events.push_back("Scroll " + std::to_string(f.sld.Value())); });
  auto b = f.sld.Change.Subscribe([&] { events.push_back("Change " + std::to_string(f.sld.Value())); });
  // Narrowing the range moves the value into it, which raises "Change 2". The SetValue(2) that
  // follows changes nothing and raises nothing.
  f.sld.SetRange(2, 30);  // the value comes into the range
  f.sld.SetValue(2);
  f.Show();
  // The drag past the maximum is held at 30. Each step raises Scroll, and Change comes once, when
  // the drag ends at 5.
  EXPECT_TRUE(f.sld.SimulateDrag({3, 40, 5}));
  EXPECT_EQ(com::ErrorNumberOf([&] { f.sld.SetValue(31); }), 380);
  EXPECT_EQ(events, (Events{"Change 2", "Scroll 3", "Scroll 30", "Scroll 5", "Change 5"}));
}

TEST(ToolkitTest, ALabelSizesItselfToItsCaptionAndAnImageToItsPicture) {
  forms::Form f;
  forms::Label lbl{f};
  forms::Image img{f};
  lbl.SetAutoSize(true);
  lbl.SetCaption("Tracked Contacts");
  // "Tracked Contacts" is 16 characters, so the test surface's fixed width gives 16 character
  // widths and one line's height.
  EXPECT_EQ(lbl.Width(), 16 * forms::TestSurface::kCharWidth);
  EXPECT_EQ(lbl.Height(), forms::TestSurface::kLineHeight);
  img.SetPicture(std::make_shared<win::Picture>(32, 20, std::vector<std::uint8_t>(32 * 20 * 4)));
  EXPECT_EQ(img.Width(), 32);
  EXPECT_EQ(img.Height(), 20);
}

}  // namespace
