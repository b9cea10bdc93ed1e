// The grid and the tree when their rows do not fit: what is in view, the
// scroll bar, and the keys and clicks that move the view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/forms/Form.h"
#include "host/forms/Grid.h"
#include "host/forms/TestSurface.h"
#include "host/forms/TreeView.h"

namespace {

using Events = std::vector<std::string>;
constexpr float kBar = 17;

// The texts drawn on a test surface, in order.
std::vector<std::string> TextsDrawn(forms::Control& C) {
  forms::TestSurface s(static_cast<std::int32_t>(C.Width()), static_cast<std::int32_t>(C.Height()));
  C.Draw(s);
  std::vector<std::string> texts;
  for (const auto& op : s.Texts()) texts.push_back(op.text);
  return texts;
}

// Whether a fill as wide as the scroll bar was drawn at its place.
bool ScrollBarDrawn(forms::Control& C) {
  forms::TestSurface s(static_cast<std::int32_t>(C.Width()), static_cast<std::int32_t>(C.Height()));
  C.Draw(s);
  for (const auto& op : s.Ops())
    if (op.kind == forms::DrawOp::Kind::Fill && op.x == C.Width() - 2 - kBar && op.w == kBar &&
        op.h == C.Height() - 4)
      return true;
  return false;
}

// A grid 100 pixels high: its header row and four rows of 18 pixels show
// whole; rows "r1" to "r7" under the header.
struct GridForm : forms::Form {
  forms::Grid gd{*this, "gd"};
  Events events;
  com::Subscription a =
      gd.RowColChange.Subscribe([this] { events.push_back("row " + std::to_string(gd.Row())); });
  GridForm() {
    gd.Move(0, 0, 200, 100);
    gd.SetFixedCols(0);
    gd.SetCols(1);
    gd.SetTextMatrix(0, 0, "header");
    gd.SetTextMatrix(1, 0, "r1");
    for (int i = 2; i <= 7; ++i) gd.AddItem("r" + std::to_string(i));
    events.clear();
  }
};

TEST(ScrollingTest, AGridShowsTheRowsThatFitUnderItsHeaderWithAScrollBar) {
  GridForm f;
  EXPECT_EQ(f.gd.TopRow(), 1);
  EXPECT_TRUE(f.gd.RowIsVisible(0));
  EXPECT_TRUE(f.gd.RowIsVisible(4));
  EXPECT_FALSE(f.gd.RowIsVisible(5));
  EXPECT_TRUE(f.gd.ShowsVerticalScrollBar());
  EXPECT_TRUE(ScrollBarDrawn(f.gd));
  EXPECT_EQ(TextsDrawn(f.gd), (std::vector<std::string>{"header", "r1", "r2", "r3", "r4", "r5"}));

  // The current row is always in view: the rows scroll under the header.
  f.gd.SetRow(7);
  EXPECT_EQ(f.gd.TopRow(), 4);
  EXPECT_EQ(TextsDrawn(f.gd), (std::vector<std::string>{"header", "r4", "r5", "r6", "r7"}));
  f.gd.SetRow(2);
  EXPECT_EQ(f.gd.TopRow(), 2);
  f.gd.SetTopRow(99);  // held where the last rows still fill the grid
  EXPECT_EQ(f.gd.TopRow(), 4);

  // Rows that go scroll back; rows that fit need no bar.
  f.gd.SetRow(7);
  for (int row = 7; row > 4; --row) f.gd.RemoveItem(row);
  EXPECT_EQ(f.gd.TopRow(), 1);
  EXPECT_FALSE(f.gd.ShowsVerticalScrollBar());
  EXPECT_FALSE(ScrollBarDrawn(f.gd));
}

TEST(ScrollingTest, AGridWithoutAVerticalBarStillScrollsToItsCurrentRow) {
  GridForm f;
  f.gd.SetScrollBars(forms::flexScrollBarHorizontal);
  f.gd.SetRow(6);
  EXPECT_FALSE(f.gd.ShowsVerticalScrollBar());
  EXPECT_FALSE(ScrollBarDrawn(f.gd));
  EXPECT_TRUE(f.gd.RowIsVisible(6));
}

TEST(ScrollingTest, TheKeysMoveTheGridsCurrentRowAndTheViewFollows) {
  GridForm f;
  f.Show();
  f.gd.SetFocus();
  struct Row {
    std::int16_t key;
    std::int32_t row, top;
  } rows[] = {
      {forms::vbKeyDown, 2, 1}, {forms::vbKeyPageDown, 6, 3}, {forms::vbKeyEnd, 7, 4},
      {forms::vbKeyDown, 7, 4}, {forms::vbKeyPageUp, 3, 3},   {forms::vbKeyUp, 2, 2},
      {forms::vbKeyHome, 1, 1}, {forms::vbKeyUp, 1, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.key) + " to row " + std::to_string(r.row));
    f.SimulateKeyDown(r.key);
    EXPECT_EQ(f.gd.Row(), r.row);
    EXPECT_EQ(f.gd.TopRow(), r.top);
  }
  EXPECT_EQ(f.events, (Events{"row 2", "row 6", "row 7", "row 3", "row 2", "row 1"}));
}

TEST(ScrollingTest, ClicksOnTheGridsScrollBarMoveTheViewButNotTheCurrentRow) {
  GridForm f;
  f.Show();
  const float x = f.gd.Width() - 2 - kBar / 2;
  struct Row {
    const char* where;
    float y;
    std::int32_t top;
  } rows[] = {
      {"arrow down", f.gd.Height() - 4, 2},
      {"track below the thumb", f.gd.Height() - 25, 4},
      {"arrow down at the end", f.gd.Height() - 4, 4},
      {"arrow up", 4, 3},
      {"track above the thumb", 22, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.where);
    f.gd.SimulateMouseDown(x, r.y);
    f.gd.SimulateMouseUp(x, r.y);
    EXPECT_EQ(f.gd.TopRow(), r.top);
  }
  EXPECT_EQ(f.gd.Row(), 1);
  EXPECT_EQ(f.events, Events{});
}

// A tree 100 pixels high shows five rows of 18 pixels whole; eight roots,
// the last with two children.
struct TreeForm : forms::Form {
  forms::TreeView tv{*this, "tv"};
  Events events;
  com::Subscription a =
      tv.NodeClick.Subscribe([this](forms::Node* n) { events.push_back("click " + n->Key()); });
  com::Subscription b =
      tv.NodeCheck.Subscribe([this](forms::Node* n) { events.push_back("check " + n->Key()); });
  TreeForm() {
    tv.Move(0, 0, 200, 100);
    tv.SetCheckboxes(true);
    for (int i = 1; i <= 8; ++i)
      tv.Add(nullptr, forms::tvwLast, "n" + std::to_string(i), "N" + std::to_string(i));
    for (const char* key : {"c1", "c2"}) tv.Add(&tv.Item("n8"), forms::tvwChild, key, key);
  }
};

TEST(ScrollingTest, ATreeShowsTheRowsThatFitWithAScrollBarAndScrollsToWhatIsSelected) {
  TreeForm f;
  auto& tv = f.tv;
  EXPECT_EQ(tv.TopNode(), &tv.Item("n1"));
  EXPECT_TRUE(tv.InView(tv.Item("n5")));
  EXPECT_FALSE(tv.InView(tv.Item("n6")));
  EXPECT_TRUE(tv.ShowsVerticalScrollBar());
  EXPECT_TRUE(ScrollBarDrawn(tv));
  EXPECT_EQ(TextsDrawn(tv), (std::vector<std::string>{"N1", "N2", "N3", "N4", "N5", "N6"}));

  // Selecting from code scrolls as little as shows the node.
  tv.SetSelectedItem(&tv.Item("n7"));
  EXPECT_EQ(tv.TopNode(), &tv.Item("n3"));
  // A node asked to show itself opens the nodes above it first; so does a
  // node selected.
  tv.Item("c2").EnsureVisible();
  EXPECT_TRUE(tv.Item("n8").Expanded());
  EXPECT_TRUE(tv.InView(tv.Item("c2")));
  EXPECT_EQ(tv.TopNode(), &tv.Item("n6"));
  EXPECT_EQ(f.events, Events{});
  tv.Item("n8").SetExpanded(false);
  tv.SetSelectedItem(&tv.Item("c1"));
  EXPECT_TRUE(tv.Item("n8").Expanded());
  EXPECT_TRUE(tv.InView(tv.Item("c1")));

  // Folding rows away scrolls back as far as the rest needs.
  tv.Item("n8").SetExpanded(false);
  EXPECT_EQ(tv.TopNode(), &tv.Item("n4"));
  tv.Remove(tv.Item("n1"));
  tv.Remove(tv.Item("n2"));
  tv.Remove(tv.Item("n3"));
  EXPECT_EQ(tv.TopNode(), &tv.Item("n4"));
  EXPECT_FALSE(tv.ShowsVerticalScrollBar());
}

TEST(ScrollingTest, TheKeysSelectAnotherRowOfTheTreeAndTheSpaceBarTicksIt) {
  TreeForm f;
  auto& tv = f.tv;
  tv.Item("n8").SetExpanded(true);
  f.Show();
  tv.SetFocus();
  struct Row {
    std::int16_t key;
    const char* selected;
    const char* top;
  } rows[] = {
      {forms::vbKeyDown, "n1", "n1"},  // nothing was selected: the first row
      {forms::vbKeyPageDown, "n6", "n2"}, {forms::vbKeyEnd, "c2", "n6"},  {forms::vbKeyUp, "c1", "n6"},
      {forms::vbKeyPageUp, "n4", "n4"},   {forms::vbKeyHome, "n1", "n1"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string("to ") + r.selected);
    f.SimulateKeyDown(r.key);
    ASSERT_NE(tv.SelectedItem(), nullptr);
    EXPECT_EQ(tv.SelectedItem()->Key(), r.selected);
    EXPECT_EQ(tv.TopNode()->Key(), r.top);
  }
  f.SimulateKeyDown(forms::vbKeySpace);
  EXPECT_TRUE(tv.Item("n1").Checked());
  EXPECT_EQ(f.events,
            (Events{"click n1", "click n6", "click c2", "click c1", "click n4", "click n1", "check n1"}));
}

TEST(ScrollingTest, ClicksOnTheTreesScrollBarMoveTheViewButNotTheSelection) {
  TreeForm f;
  auto& tv = f.tv;
  tv.SetSelectedItem(&tv.Item("n1"));
  f.Show();
  const float x = tv.Width() - 2 - kBar / 2;
  tv.SimulateMouseDown(x, tv.Height() - 4);  // arrow down
  EXPECT_EQ(tv.TopNode(), &tv.Item("n2"));
  tv.SimulateMouseDown(x, tv.Height() - 25);  // the track below the thumb: a page, as far as it goes
  EXPECT_EQ(tv.TopNode(), &tv.Item("n4"));
  tv.SimulateMouseDown(x, 4);  // arrow up
  EXPECT_EQ(tv.TopNode(), &tv.Item("n3"));
  EXPECT_EQ(tv.SelectedItem(), &tv.Item("n1"));
  EXPECT_EQ(f.events, Events{});
}

}  // namespace
