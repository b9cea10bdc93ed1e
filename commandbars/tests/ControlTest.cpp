// Declared controls in live windows: creation and deletion, the change
// bracket, hooks on the active window's instances, updates, and the item
// context menu.
#include <gtest/gtest.h>

#include "WardenFixture.h"
#include "host/office/CommandBarComboBox.h"
#include "host/office/CommandBarPopup.h"

namespace {

class ControlTest : public WardenFixture {
 protected:
  // How often a control's own action ran in the window (a click nobody cancelled).
  int ActionsRun(const com::ObjectPtr& window) {
    auto count = std::make_shared<int>(0);
    m_Subscriptions.push_back(BarsOf(window)->ActionRun.Subscribe([count](const auto&) { ++*count; }));
    m_Counts.push_back(count);
    return static_cast<int>(m_Counts.size() - 1);
  }
  int Ran(int counter) const { return *m_Counts[static_cast<std::size_t>(counter)]; }

  std::vector<com::Subscription> m_Subscriptions;
  std::vector<std::shared_ptr<int>> m_Counts;
};

TEST_F(ControlTest, OnlyTheActiveWindowsClicksReachTheClientWhichMayCancelTheDefault) {
  auto first = Explorer();
  auto second = Explorer(ol::olFolderContacts);
  auto inspector = Inspector();
  dw->Initialize(app, "Client.Connect", false);
  DeclareBarWithButtons({"A"});
  bool cancel = false;
  events->onEvent = [&](std::string_view event, com::Args& args) {
    if (event == "ButtonClicked") args[1] = cancel;
  };
  dw->Install();
  EXPECT_EQ(Button(first, "A")->OnAction(), "<!Client.Connect>");
  const int inFirst = ActionsRun(first), inSecond = ActionsRun(second);

  // Created in the active window, it is hooked at once; in the others only created.
  Button(second, "A")->Execute();
  EXPECT_EQ(events->Count("ButtonClicked A"), 0u);
  EXPECT_EQ(Ran(inSecond), 1);
  inspector->Display();  // another class: the hooks go
  second->Display();
  Button(second, "A")->Execute();
  cancel = true;
  Button(second, "A")->Execute();
  Button(first, "A")->Execute();
  EXPECT_EQ(events->Count("ButtonClicked A"), 2u);
  EXPECT_EQ(Ran(inSecond), 2);  // the second click was cancelled by the client
  EXPECT_EQ(Ran(inFirst), 1);
}

TEST_F(ControlTest, ASwitchRefreshesEachInstanceOfTheWindowAndASelectionChangeTheHookedOnes) {
  auto explorer = Explorer();
  auto other = Explorer(ol::olFolderContacts);
  dw->Initialize(app, "X.Connect", false);
  DeclareBarWithButtons({"A"});
  dw->SpecifyControl("Combo", office::ControlComboBox, dwkExplorer, "PLH");
  dw->SpecifyControl("Menu", office::ControlPopup, dwkExplorer, "PLH");
  dw->Install();
  // A second instance of "A", on another bar of the same window.
  auto extra = BarsOf(explorer)->Item("Standard")->Controls()->Add(office::ControlButton);
  extra->SetTag("A");
  events->calls.clear();

  explorer->Display();
  EXPECT_EQ(events->calls, (std::vector<std::string>{"UpdateBar PLH", "UpdateControl A", "UpdateControl A",
                                                     "UpdateControl Combo", "UpdateControl Menu"}));
  events->calls.clear();
  explorer->SetSelection({});
  EXPECT_EQ(events->calls,
            (std::vector<std::string>{"UpdateControl A", "UpdateControl A", "UpdateControl Combo"}));
  std::dynamic_pointer_cast<office::CommandBarComboBox>(Instances(explorer, "Combo").front())
      ->SimulateChange("x");
  EXPECT_EQ(events->Count("ComboSelChanged Combo"), 1u);
  other->SetSelection({});  // the hooks are still those of the active window
  EXPECT_EQ(events->Count("UpdateControl A"), 4u);
}

TEST_F(ControlTest, AnItemTypeControlBelongsOnlyWhereTheItemFits) {
  struct Row {
    const char* version;
    bool inMailInspector;  // created there by Install
  };
  for (const Row& row : {Row{"12.0.0.6423", false}, Row{"9.0.0.2711", true}}) {
    SCOPED_TRACE(row.version);
    app->SetVersion(row.version);
    auto contact = Inspector("IPM.Contact", ol::olFolderContacts);
    auto mail = Inspector("IPM.Note");
    auto d = DeckWarden::Create();
    auto log = std::make_shared<EventLog>();
    auto connection = com::Advise(d, log);
    d->Initialize(app, "X.Connect", false);
    d->SpecifyControl("C", office::ControlButton, dwkInspector, "Standard", 0, 1, ol::olContactItem);
    d->Install();
    EXPECT_EQ(Instances(contact, "C").size(), 1u);
    EXPECT_EQ(Instances(mail, "C").size(), row.inMailInspector ? 1u : 0u);

    // A mail inspector opened later gets the permanent control, hidden when it becomes active.
    auto later = Inspector("IPM.Note");
    later->Display();
    ASSERT_EQ(Instances(later, "C").size(), 1u);
    EXPECT_FALSE(Instances(later, "C").front()->Visible());
    EXPECT_EQ(log->Count("UpdateControl C"), 0u);
    Button(later, "C")->Execute();
    EXPECT_EQ(log->Count("ButtonClicked C"), 0u);

    contact->Display();
    EXPECT_EQ(log->Count("UpdateControl C"), 1u);
    Button(contact, "C")->Execute();
    EXPECT_EQ(log->Count("ButtonClicked C"), 1u);
    d->Uninstall();
    d->Kill();
    for (const auto& w : {contact, mail, later}) w->Close(ol::olDiscard);
  }
}

TEST_F(ControlTest, AControlGoesOnItsBarOrInsideItsPopupOrNowhere) {
  auto explorer = Explorer();
  dw->Initialize(app, "X.Connect", false);
  dw->SpecifyControl("InActions", office::ControlButton, dwkExplorer, "Menu Bar", 31003);
  dw->SpecifyControl("NoSuchPopup", office::ControlButton, dwkExplorer, "Menu Bar", 999);
  dw->SpecifyControl("NoSuchBar", office::ControlButton, dwkExplorer, "Nowhere");
  dw->Install();
  ASSERT_EQ(Instances(explorer, "InActions").size(), 1u);
  EXPECT_EQ(Instances(explorer, "InActions").front()->Parent()->Name(), "Actions");
  EXPECT_TRUE(Instances(explorer, "NoSuchPopup").empty());
  EXPECT_TRUE(Instances(explorer, "NoSuchBar").empty());
  // A control of another type that carries the tag stays, and none is added beside it.
  auto combo = BarsOf(explorer)->Item("Standard")->Controls()->Add(office::ControlComboBox);
  combo->SetTag("Taken");
  dw->SpecifyControl("Taken", office::ControlButton, dwkExplorer, "Standard");
  dw->Install();
  EXPECT_EQ(Instances(explorer, "Taken").size(), 1u);
  EXPECT_EQ(Instances(explorer, "InActions").size(), 1u);
}

// A refresh that fails in a window switch (its bar's protection cannot be
// read) ends its bracket, and keeps no other control of the window from its
// hooks and refresh, the context menu's item among them.
TEST_F(ControlTest, AFailedRefreshLeavesTheOtherControlsHookedAndTheUpdateEnded) {
  auto explorer = Explorer();
  auto other = Explorer(ol::olFolderContacts);
  dw->Initialize(app, "X.Connect", false);
  DeclareBarWithButtons({"A", "B", "C"});
  dw->SpecifyControl("Item", office::ControlButton, dwkExplorer, dw->ContextMenuName());
  dw->Install();
  other->Display();  // the hooks are the other window's
  events->calls.clear();

  office::Faults::Instance().FailNext(office::Op::Protection, 5);
  explorer->Display();
  EXPECT_FALSE(dw->InUpdate());
  EXPECT_EQ(events->calls, (std::vector<std::string>{"UpdateBar PLH", "UpdateControl B", "UpdateControl C"}));
  for (const char* tag : {"A", "B", "C"}) {
    Button(explorer, tag)->Execute();
    EXPECT_EQ(events->Count(std::string("ButtonClicked ") + tag), 1u) << tag;
  }
  BarsOf(explorer)->ShowContextMenu();
  EXPECT_EQ(Instances(explorer, "Item").size(), 1u);
}

TEST_F(ControlTest, TheBracketLiftsOnlyTheNoCustomizingFlagAndRestoresWhateverFails) {
  auto explorer = Explorer();
  dw->Initialize(app, "X.Connect", false);
  DeclareBarWithButtons({"A", "B"});
  events->onEvent = [&](std::string_view event, com::Args& args) {
    if (event == "BarCreated")
      std::dynamic_pointer_cast<office::CommandBar>(args[0].AsObject())
          ->SetProtection(office::BarNoCustomize | office::BarNoMove);
    if (event == "ControlCreated") {
      EXPECT_TRUE(dw->InUpdate());
      EXPECT_EQ(BarsOf(explorer)->Item("PLH")->Protection(), office::BarNoMove);
    }
  };
  office::Faults::Instance().FailWhen(
      office::Op::ControlAdd, [](const office::Operation&) { return true; }, 5, 1);
  dw->Install();
  auto bar = BarsOf(explorer)->Item("PLH");
  EXPECT_TRUE(Instances(explorer, "A").empty());  // its addition failed
  EXPECT_EQ(Instances(explorer, "B").size(), 1u);
  EXPECT_EQ(bar->Protection(), office::BarNoCustomize | office::BarNoMove);
  EXPECT_FALSE(dw->InUpdate());

  office::Faults::Instance().FailNext(office::Op::ControlDelete, 5);
  dw->Uninstall();  // the bar goes, with "B" on it
  EXPECT_EQ(BarCount(explorer, "PLH"), 0);
  EXPECT_FALSE(dw->InUpdate());
}

TEST_F(ControlTest, ABracketThatCannotReadTheProtectionLeavesTheBarAsItWas) {
  auto first = Explorer();
  auto second = Explorer(ol::olFolderContacts);
  dw->Initialize(app, "X.Connect", false);
  DeclareBarWithButtons({"A"});
  events->onEvent = [&](std::string_view event, com::Args& args) {
    auto bar = std::dynamic_pointer_cast<office::CommandBar>(args[0].AsObject());
    if (event == "BarCreated" && bar->Parent() == first) bar->SetProtection(office::BarNoCustomize);
  };
  // The client protects the first window's bar, whose bracket then reads and
  // writes the protection twice; the second window's first reading fails.
  int protectionCalls = 0;
  office::Faults::Instance().FailWhen(
      office::Op::Protection, [&](const office::Operation&) { return ++protectionCalls == 6; }, 5);
  dw->Install();
  EXPECT_EQ(BarsOf(first)->Item("PLH")->Protection(), office::BarNoCustomize);
  EXPECT_EQ(BarsOf(second)->Item("PLH")->Protection(), office::BarNoProtection);
  EXPECT_EQ(Instances(second, "A").size(), 1u);
}

TEST_F(ControlTest, DeletionRemovesEveryInstanceOnAnyBarAndARefusedOneStaysAlone) {
  auto explorer = Explorer();
  dw->Initialize(app, "X.Connect", false);
  dw->SpecifyControl("A", office::ControlButton, dwkExplorer, "Standard");
  dw->Install();
  for (const char* barName : {"Menu Bar", "Context Menu"}) {
    auto extra = BarsOf(explorer)->Item(barName)->Controls()->Add(office::ControlButton);
    extra->SetTag("A");
  }
  ASSERT_EQ(Instances(explorer, "A").size(), 3u);
  office::Faults::Instance().FailWhen(
      office::Op::ControlDelete, [](const office::Operation&) { return true; }, 5, 1);
  dw->Uninstall();
  EXPECT_EQ(Instances(explorer, "A").size(), 1u);
  EXPECT_FALSE(dw->InUpdate());
  dw->Uninstall();
  EXPECT_TRUE(Instances(explorer, "A").empty());
}

TEST_F(ControlTest, TheContextMenuItemAppearsOnlyWhereItsItemTypeMatches) {
  auto contacts = Explorer(ol::olFolderContacts);
  auto inbox = Explorer(ol::olFolderInbox);
  dw->Initialize(app, "X.Connect", false);
  dw->SpecifyControl("Ctx", office::ControlButton, dwkExplorer, "Context Menu", 0, 1, ol::olContactItem);
  dw->SpecifyControl("A", office::ControlButton, dwkExplorer, "Standard");
  auto itemOn = [&](const std::shared_ptr<ol::Explorer>& w) {
    return BarsOf(w)->Item("Context Menu")->FindControl(office::ControlCriteria{{}, {}, "Ctx", false});
  };

  contacts->Display();
  BarsOf(contacts)->ShowContextMenu();
  EXPECT_FALSE(itemOn(contacts));  // nothing before Install

  dw->Install();
  EXPECT_EQ(events->Count("ControlCreated Ctx"), 0u);  // only when the menu is shown
  BarsOf(contacts)->ShowContextMenu();
  auto item = itemOn(contacts);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->Priority(), 1);
  EXPECT_TRUE(item->IsTemporary());
  EXPECT_EQ(events->Count("ControlCreated Ctx"), 1u);
  std::dynamic_pointer_cast<office::CommandBarButton>(item)->Execute();
  EXPECT_EQ(events->Count("ButtonClicked Ctx"), 1u);

  // Another notice while the menu is up refreshes the item; a new showing adds it again.
  BarsOf(contacts)->OnUpdate.Raise();
  EXPECT_EQ(events->Count("UpdateControl Ctx"), 1u);
  BarsOf(contacts)->ShowContextMenu();
  EXPECT_EQ(events->Count("ControlCreated Ctx"), 2u);
  EXPECT_EQ(Instances(contacts, "Ctx").size(), 1u);

  // Notices while the manager changes controls itself are not acted on.
  events->onEvent = [&](std::string_view event, com::Args&) {
    if (event == "UpdateControl") BarsOf(contacts)->ShowContextMenu();
  };
  contacts->SetSelection({});
  EXPECT_EQ(events->Count("ControlCreated Ctx"), 2u);
  events->onEvent = nullptr;

  inbox->Display();
  BarsOf(inbox)->ShowContextMenu();
  EXPECT_FALSE(itemOn(inbox));
  EXPECT_EQ(events->Count("UpdateControl Ctx"), 1u);  // never on a selection change
}

}  // namespace
