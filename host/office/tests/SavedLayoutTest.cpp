/*
 * Tests SavedLayout through windows and through its text form. Windows opened after a change get
 * the permanent bars and controls saved for their kind, but none of the temporary ones. A control
 * added twice with the same tag is kept once, as last changed. A file written and read back gives
 * equal states, escaped text and controls nested under a built-in anchor included. Parse refuses
 * malformed text as a whole and leaves the layouts untouched.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/office/BuiltInBars.h"
#include "host/office/CommandBar.h"
#include "host/office/CommandBarControls.h"
#include "host/office/CommandBarPopup.h"
#include "host/office/CommandBars.h"
#include "host/office/SavedLayout.h"
#include "testsupport/HostState.h"
#include "testsupport/ScratchFolder.h"

namespace {

using office::ControlCriteria;
using office::WindowKind;

class SavedLayoutTest : public testsupport::ScratchFolderTest {
 protected:
  testsupport::ScopedReset m_Layout{[] { office::SavedLayout::Instance().Reset(); }};
  // The singleton that CommandBars::Create reads, so changes made through windows show up here and
  // in later windows.
  office::SavedLayout& layout = office::SavedLayout::Instance();
  std::shared_ptr<com::Object> window = std::make_shared<com::Object>();

  // Every window shares one parent object; only the kind decides which saved layout the new bars
  // start from.
  std::shared_ptr<office::CommandBars> Open(WindowKind kind) {
    return office::CommandBars::Create(window, kind);
  }
  // Finds the control only when exactly one matches across all bars, hidden ones included, so a
  // control saved twice counts as not found.
  static std::shared_ptr<office::CommandBarControl> Find(const std::shared_ptr<office::CommandBars>& bars,
                                                         const std::string& tag) {
    auto found = bars->FindControls(ControlCriteria{{}, {}, tag, false});
    return found && found->Count() == 1 ? found->Item(1) : nullptr;
  }
};

TEST_F(SavedLayoutTest, PermanentBarsAndControlsReachLaterWindowsOfTheirKindOnly) {
  auto first = Open(WindowKind::Explorer);
  auto bar = first->Add("PLH");
  bar->SetVisible(true);
  auto button = bar->Controls()->Add(office::ControlButton);
  button->SetTag("PLH_Note");
  button->SetCaption("Note");
  // Temporary, so never saved: the later window must not find "gone".
  bar->Controls()->Add(office::ControlButton, 1, {}, std::nullopt, true)->SetTag("gone");
  // The fourth argument makes the bar temporary; the later count of four shows it was not saved.
  first->Add("Scratch", std::nullopt, false, true);
  auto actions = std::dynamic_pointer_cast<office::CommandBarPopup>(
      first->Item("Menu Bar")->FindControl(ControlCriteria{office::ControlPopup, 31003, {}, false}));
  // A control added inside a built-in popup is saved under that popup and shows up there in later
  // windows.
  actions->Controls()->Add(office::ControlButton)->SetTag("in-menu");

  // Another window adds to the same bar: its own control, and one like the
  // first's, which is saved once, as it was changed last.
  auto other = Open(WindowKind::Explorer);
  ASSERT_EQ(Find(other, "PLH_Note")->Caption(), "Note");
  other->Item("PLH")->Controls()->Add(office::ControlButton)->SetTag("Other");
  // Same type, id and tag on the same bar as the first window's control, so it replaces the saved
  // one rather than being added beside it.
  auto again = other->Item("PLH")->Controls()->Add(office::ControlButton);
  again->SetTag("PLH_Note");
  again->SetCaption("Note again");

  auto later = Open(WindowKind::Explorer);
  ASSERT_TRUE(Find(later, "PLH_Note"));  // once
  EXPECT_EQ(Find(later, "PLH_Note")->Caption(), "Note again");
  EXPECT_TRUE(Find(later, "Other"));
  EXPECT_TRUE(later->Item("PLH")->Visible());
  EXPECT_FALSE(Find(later, "gone"));
  EXPECT_EQ(later->Count(), 4);  // the host's three and "PLH"; not the temporary "Scratch"
  auto inMenu = Find(later, "in-menu");
  ASSERT_TRUE(inMenu);
  EXPECT_EQ(inMenu->Parent()->Name(), "Actions");

  // An Inspector keeps a layout of its own, so the Explorer's bar never reaches it.
  EXPECT_FALSE(Find(Open(WindowKind::Inspector), "PLH_Note"));

  // Deleted in one window, the bar is gone from the windows that open later.
  later->Item("PLH")->Delete();
  EXPECT_FALSE(Find(Open(WindowKind::Explorer), "PLH_Note"));
}

TEST_F(SavedLayoutTest, TheFileGivesBackWhatWasSaved) {
  office::ControlState menuItem;
  // A quote, a backslash and a newline check escaping, as each entry must fit on one line of the
  // file.
  menuItem.Tag = "quote \" and \\ and\nline";
  menuItem.Priority = 1;
  menuItem.Visible = false;
  // A built-in popup carries only the custom controls saved inside it, matched by type and id.
  office::ControlState anchor;
  anchor.Type = office::ControlPopup;
  anchor.Id = 31003;
  anchor.BuiltIn = true;
  anchor.Controls = {menuItem};
  office::BarState custom;
  custom.Name = "PLH";
  custom.Protection = office::BarNoCustomize;
  custom.Controls = {office::ControlState{}, office::ControlState{}};
  custom.Controls[1].Type = office::ControlComboBox;
  office::BarState builtIn;
  builtIn.Name = "Menu Bar";
  builtIn.BuiltIn = true;
  builtIn.Controls = {anchor};
  layout.Set(WindowKind::Explorer, {custom, builtIn});
  layout.Set(WindowKind::Inspector, {custom});

  ASSERT_TRUE(layout.SaveFile(Path("bars.layout")));
  layout.Reset();
  ASSERT_TRUE(layout.LoadFile(Path("bars.layout")));
  // The defaulted operator== compares every field, nested Controls included, so any value lost in
  // the file fails here.
  EXPECT_EQ(layout.Of(WindowKind::Explorer), (office::Layout{custom, builtIn}));
  EXPECT_EQ(layout.Of(WindowKind::Inspector), office::Layout{custom});
}

// A bar whose controls nest `depth` levels below it, each a popup holding the next.
std::string Nested(std::size_t depth) {
  std::string text = "Command bar layout 1\n[Explorer]\nbar name=\"x\"\n";
  // Level n is indented 2n blanks; Nested(2) adds "  control type=10" and then "    control
  // type=10".
  for (std::size_t level = 1; level <= depth; ++level)
    text += std::string(level * 2, ' ') + "control type=10\n";
  return text;
}

TEST_F(SavedLayoutTest, ATextThatIsNotALayoutChangesNothing) {
  office::BarState kept;
  kept.Name = "kept";
  layout.Set(WindowKind::Explorer, {kept});
  // Nested deeper than anything that walks a layout can follow.
  const std::string tooDeep = Nested(office::SavedLayout::kMaxDepth + 1), farTooDeep = Nested(8000);
  // Besides the commented cases, visible=2 is not 0 or 1, the third bar name has no closing quote,
  // and position must be a number.
  const char* bad[] = {
      tooDeep.c_str(),
      farTooDeep.c_str(),
      "",
      "Some other file\n",
      "Command bar layout 1\nbar name=\"x\"\n",                                    // no section
      "Command bar layout 1\n[Explorer]\n  control type=1\n",                      // a control without a bar
      "Command bar layout 1\n[Explorer]\nbar name=\"x\"\n      control type=1\n",  // too deep
      "Command bar layout 1\n[Explorer]\nbar name=\"x\" visible=2\n",
      "Command bar layout 1\n[Explorer]\nbar name=\"x\n",
      "Command bar layout 1\n[Explorer]\nbar position=top\n",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    // A refused text must leave the bar set before it in place, so Parse may change nothing until
    // the whole text has been read.
    EXPECT_FALSE(layout.Parse(text));
    EXPECT_EQ(layout.Of(WindowKind::Explorer), office::Layout{kept});
  }
  // A control of a type the host has not: the reason names its line and the control.
  std::string why;
  EXPECT_FALSE(
      layout.Parse("Command bar layout 1\n[Explorer]\nbar name=\"x\"\n  control type=1\n"
                   "  control type=10 tag=\"menu\"\n    control type=99 tag=\"PLH_Note\"\n",
                   &why));
  EXPECT_EQ(why, "line 6: the control type=99 tag=\"PLH_Note\" is of no type the client has");
  EXPECT_EQ(layout.Of(WindowKind::Explorer), office::Layout{kept});
  EXPECT_FALSE(layout.LoadFile(Path("missing")));
  // kMaxDepth levels are accepted while one more is refused, and Format's output of that deepest
  // layout parses again.
  ASSERT_TRUE(layout.Parse(Nested(office::SavedLayout::kMaxDepth)));
  EXPECT_TRUE(layout.Parse(layout.Format()));
  // CRLF endings are read. The text names no bars, and Parse replaces both layouts, so the deep
  // Explorer bar is dropped and both layouts are left empty.
  EXPECT_TRUE(layout.Parse("Command bar layout 1\r\n[Inspector]\r\n"));
  EXPECT_TRUE(layout.Empty());
}

}  // namespace
