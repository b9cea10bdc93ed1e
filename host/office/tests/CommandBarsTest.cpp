/*
 * Tests the command bars of one Explorer window: the host's own bars and their refusals, controls
 * added at chosen places, protection, searches by one bar or across all, click handling, the
 * context menu and injected faults. Each test gets its own window and bar collection. The saved
 * layout and the fault table are process-wide singletons, so the fixture resets both for each
 * test. That way bars or faults from one test never reach the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/com/Error.h"
#include "host/com/ErrorNumberOf.h"
#include "host/office/BuiltInBars.h"
#include "host/office/CommandBar.h"
#include "host/office/CommandBarButton.h"
#include "host/office/CommandBarComboBox.h"
#include "host/office/CommandBarControls.h"
#include "host/office/CommandBarPopup.h"
#include "host/office/CommandBars.h"
#include "host/office/Faults.h"
#include "host/office/SavedLayout.h"
#include "testsupport/HostState.h"

namespace {

using office::ControlCriteria;

class CommandBarsTest : public ::testing::Test {
 protected:
  // Declared before `bars`, so these are constructed before CommandBars::Create runs and destroyed
  // after the bars are.
  testsupport::ScopedReset m_Layout{[] { office::SavedLayout::Instance().Reset(); }};
  testsupport::ScopedReset m_Faults{[] { office::Faults::Instance().Clear(); }};

  // A bare object as the bars' parent; the first test checks that a built-in bar reports it as
  // Parent.
  std::shared_ptr<com::Object> window = std::make_shared<com::Object>();
  std::shared_ptr<office::CommandBars> bars =
      office::CommandBars::Create(window, office::WindowKind::Explorer);

  // Add's arguments in order are type, id, parameter, the 1-based position to insert before (none:
  // at the end) and the temporary flag.
  std::shared_ptr<office::CommandBarControl> AddTo(const std::string& barName, const std::string& tag,
                                                   bool temporary = false) {
    auto c = bars->Item(barName)->Controls()->Add(office::ControlButton, std::nullopt, {}, std::nullopt,
                                                  temporary);
    c->SetTag(tag);
    return c;
  }
};

TEST_F(CommandBarsTest, TheHostsOwnBarsAreThereAndStay) {
  // Item matches names without regard to case: "menu bar" finds the bar named "Menu Bar".
  EXPECT_EQ(bars->Item("menu bar")->Name(), "Menu Bar");
  EXPECT_EQ(bars->Item(office::BuiltInBars::kContextMenu)->Parent(), window);
  EXPECT_EQ(com::ErrorNumberOf([&] { bars->Item("PLH"); }), 5);
  // A new bar may not take a built-in bar's name, in any case.
  EXPECT_EQ(com::ErrorNumberOf([&] { bars->Add("standard"); }), 5);
  EXPECT_EQ(com::ErrorNumberOf([&] { bars->Item("Standard")->Delete(); }), office::errMethodFailed);

  // The commands a client runs by id sit in a menu: only a recursive search finds them.
  auto menuBar = bars->Item("Menu Bar");
  // Without the recursive flag FindControl looks only at the bar's own controls, so id 1978 inside
  // a popup is missed.
  EXPECT_FALSE(menuBar->FindControl(ControlCriteria{{}, 1978, {}, false}));
  auto command = menuBar->FindControl(ControlCriteria{{}, 1978, {}, false}, true);
  ASSERT_TRUE(command);
  EXPECT_TRUE(command->BuiltIn());
  EXPECT_EQ(com::ErrorNumberOf([&] { command->Delete(); }), office::errMethodFailed);
  com::ObjectPtr actions = menuBar->FindControl(ControlCriteria{office::ControlPopup, 31003, {}, false});
  // Two Parent steps up from the command lies the popup with id 31003.
  EXPECT_EQ(command->Parent()->Parent(), actions);
}

// Execute raises Click first, and a handler that sets the flag stops the action. Here the first
// Execute reaches ActionRun and the second, cancelled, does not, so only one 5433 is recorded.
TEST_F(CommandBarsTest, AClickRunsTheControlsOwnActionUnlessAHandlerCancels) {
  auto command = std::dynamic_pointer_cast<office::CommandBarButton>(
      bars->Item("Menu Bar")->FindControl(ControlCriteria{{}, 5433, {}, false}, true));
  ASSERT_TRUE(command);
  std::vector<std::int32_t> ran;
  auto s1 = bars->ActionRun.Subscribe([&](const auto& c) { ran.push_back(c->Id()); });
  bool cancel = false;
  auto s2 = command->Click.Subscribe([&](const auto&, bool* c) { *c = cancel; });
  command->Execute();
  cancel = true;
  command->Execute();
  EXPECT_EQ(ran, std::vector<std::int32_t>{5433});
}

TEST_F(CommandBarsTest, ControlsGoWhereTheyAreAskedAndAProtectedBarRefusesChanges) {
  auto bar = bars->Add("PLH");
  EXPECT_FALSE(bar->Visible());
  auto controls = bar->Controls();
  auto last = controls->Add(office::ControlButton);
  // Inserting before position 1 puts the combo box ahead of the button added first.
  auto first = controls->Add(office::ControlComboBox, 1, {}, 1);
  EXPECT_EQ(controls->Item(1), first);
  EXPECT_TRUE(std::dynamic_pointer_cast<office::CommandBarComboBox>(first));
  EXPECT_EQ(controls->Parent(), bar);
  // Both calls fail with 5: id 1978 belongs to a built-in command, and position 4 is past the end
  // of a bar holding two controls.
  EXPECT_EQ(com::ErrorNumberOf([&] { controls->Add(office::ControlButton, 1978); }), 5);
  EXPECT_EQ(com::ErrorNumberOf([&] { controls->Add(office::ControlButton, 1, {}, 4); }), 5);

  // BarNoCustomize refuses both adding and deleting; BarNoMove alone allows them.
  bar->SetProtection(office::BarNoCustomize | office::BarNoMove);
  EXPECT_EQ(com::ErrorNumberOf([&] { controls->Add(office::ControlButton); }), office::errMethodFailed);
  EXPECT_EQ(com::ErrorNumberOf([&] { last->Delete(); }), office::errMethodFailed);
  bar->SetProtection(office::BarNoMove);
  last->Delete();
  EXPECT_EQ(controls->Count(), 1);
  EXPECT_EQ(com::ErrorNumberOf([&] { last->Caption(); }), office::errMethodFailed);

  // Deleting a bar marks the controls still on it as deleted and frees its name.
  bar->Delete();
  EXPECT_TRUE(first->IsDeleted());
  EXPECT_EQ(com::ErrorNumberOf([&] { bars->Item("PLH"); }), 5);
}

TEST_F(CommandBarsTest, FindControlsSearchesEveryBarAndKeepsWhatItFound) {
  auto onBar = AddTo("Standard", "x");
  auto actions = std::dynamic_pointer_cast<office::CommandBarPopup>(
      bars->Item("Menu Bar")->FindControl(ControlCriteria{office::ControlPopup, 31003, {}, false}));
  auto inMenu = actions->Controls()->Add(office::ControlButton);
  inMenu->SetTag("x");
  inMenu->SetVisible(false);

  // Criteria fields are type, id, tag and visible-only; with the last false, the hidden control
  // inside the Actions popup is found too.
  auto found = bars->FindControls(ControlCriteria{office::ControlButton, 1, "x", false});
  ASSERT_TRUE(found);
  ASSERT_EQ(found->Count(), 2);
  onBar->Delete();
  EXPECT_EQ(found->Count(), 2);       // fixed when the search ran
  EXPECT_EQ(found->Item(1), inMenu);  // "Menu Bar" comes before "Standard"
  EXPECT_EQ(bars->FindControls(ControlCriteria{{}, {}, "x", true}), nullptr);  // visible ones only
  EXPECT_EQ(bars->FindControls(ControlCriteria{{}, {}, "y", false}), nullptr);
}

// ShowContextMenu removes the temporary control before OnUpdate is raised, so the handler already
// sees none. The permanent one and the menu's own control 41004 stay.
TEST_F(CommandBarsTest, TheContextMenuDropsItsTemporaryControlsEachTimeItIsShown) {
  AddTo(office::BuiltInBars::kContextMenu, "temporary", true);
  AddTo(office::BuiltInBars::kContextMenu, "permanent");
  int updates = 0;
  auto s = bars->OnUpdate.Subscribe([&] {
    ++updates;
    EXPECT_EQ(bars->FindControls(ControlCriteria{{}, {}, "temporary", false}), nullptr);
  });
  auto menu = bars->ShowContextMenu();
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(menu->Name(), office::BuiltInBars::kContextMenu);
  EXPECT_TRUE(menu->FindControl(ControlCriteria{{}, {}, "permanent", false}));
  EXPECT_TRUE(menu->FindControl(ControlCriteria{{}, 41004, {}, false}));
}

TEST_F(CommandBarsTest, InjectedFaultsFailTheOperationsTheyName) {
  auto& faults = office::Faults::Instance();
  // FailNext fails only the next BarAdd, with error 7; the second Add goes through.
  faults.FailNext(office::Op::BarAdd, 7);
  EXPECT_EQ(com::ErrorNumberOf([&] { bars->Add("PLH"); }), 7);
  auto bar = bars->Add("PLH");
  // For b's deletion op.name is "b", its tag, so deleting a is untouched; the last argument limits
  // the fault to one failure.
  faults.FailWhen(
      office::Op::ControlDelete, [](const office::Operation& op) { return op.name == "b"; }, 5, 1);
  auto a = AddTo("PLH", "a");
  auto b = AddTo("PLH", "b");
  a->Delete();
  EXPECT_EQ(com::ErrorNumberOf([&] { b->Delete(); }), 5);
  b->Delete();  // the fault was for once
  EXPECT_EQ(bar->Controls()->Count(), 0);
}

}  // namespace
