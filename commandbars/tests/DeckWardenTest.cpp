// The manager's states, its registry of declarations and its own end.
#include <gtest/gtest.h>

#include "WardenFixture.h"
#include "commandbars/bar.h"

namespace {

// The fixture's members used below (app, dw, session, events) and its helpers, such as ErrorOf,
// which returns a number and description pair, come from WardenFixture.
class DeckWardenTest : public WardenFixture {};

// The exact descriptions a refused call carries. Each one goes with error number 5, and each names
// one of three states: never initialized, initialized twice, or killed.
constexpr const char* kNew = "DeckWarden must first be initialized";
constexpr const char* kTwice = "DeckWarden object has already been initialized";
constexpr const char* kDestroyed = "DeckWarden has been destroyed";

// Each row builds a fresh manager, brings it to its state and makes one call. It then checks the
// error number and description, so one row's refusal cannot leak into the next.
TEST_F(DeckWardenTest, EachStateAllowsOrRefusesEachMemberWithItsOwnText) {
  // KilledBeforeInitialize separates a Kill on a never-initialized manager from one on an
  // initialized manager. Both must refuse later calls as destroyed, not as uninitialized.
  enum class State { New, Initialized, Killed, KilledBeforeInitialize };
  struct Row {
    State state;
    const char* member;
    std::function<void(DeckWarden&, const std::shared_ptr<ol::Application>&)> call;
    // A null refusal makes the row expect error number 0 and an empty description.
    const char* refusal;  // null: allowed
  };
  using App = const std::shared_ptr<ol::Application>&;
  const auto initialize = [](DeckWarden& d, App a) { d.Initialize(a, "X.Connect", false); };
  const auto install = [](DeckWarden& d, App) { d.Install(); };
  const auto uninstall = [](DeckWarden& d, App) { d.Uninstall(); };
  const auto specifyBar = [](DeckWarden& d, App) { d.SpecifyBar("PLH", dwkExplorer); };
  const auto specifyControl = [](DeckWarden& d, App) { d.SpecifyControl("T", 1, dwkExplorer, "PLH"); };
  const auto temporary = [](DeckWarden& d, App) { d.Temporary(); };
  const auto progId = [](DeckWarden& d, App) { d.ProgID(); };
  const auto kill = [](DeckWarden& d, App) { d.Kill(); };
  // The name is checked inside the call, so the rows also prove ContextMenuName gives the same
  // text in the New and Killed states.
  const auto menuName = [](DeckWarden& d, App) { EXPECT_EQ(d.ContextMenuName(), "Context Menu"); };
  const Row rows[] = {
      {State::New, "Initialize", initialize, nullptr},
      {State::New, "Install", install, kNew},
      {State::New, "Uninstall", uninstall, kNew},
      {State::New, "SpecifyBar", specifyBar, kNew},
      {State::New, "SpecifyControl", specifyControl, kNew},
      {State::New, "Temporary", temporary, kNew},
      {State::New, "ProgID", progId, kNew},
      {State::New, "ContextMenuName", menuName, nullptr},
      {State::New, "Kill", kill, nullptr},
      {State::Initialized, "Initialize", initialize, kTwice},
      {State::Initialized, "Install", install, nullptr},
      {State::Initialized, "SpecifyBar", specifyBar, nullptr},
      {State::Initialized, "ContextMenuName", menuName, nullptr},
      {State::Killed, "Initialize", initialize, kDestroyed},
      {State::Killed, "Install", install, kDestroyed},
      {State::Killed, "Uninstall", uninstall, kDestroyed},
      {State::Killed, "SpecifyBar", specifyBar, kDestroyed},
      {State::Killed, "SpecifyControl", specifyControl, kDestroyed},
      {State::Killed, "Temporary", temporary, kDestroyed},
      {State::Killed, "ProgID", progId, kDestroyed},
      {State::Killed, "ContextMenuName", menuName, nullptr},
      {State::Killed, "Kill", kill, nullptr},
      {State::KilledBeforeInitialize, "Initialize", initialize, kDestroyed},
      {State::KilledBeforeInitialize, "SpecifyBar", specifyBar, kDestroyed},
  };
  for (const auto& row : rows) {
    // The state prints as its enum index, for example Killed as 2.
    SCOPED_TRACE(std::string(row.member) + " in state " + std::to_string(static_cast<int>(row.state)));
    auto d = DeckWarden::Create();
    // Only Initialized and Killed start from a real Initialize. Killed therefore tests destruction
    // after setup, and KilledBeforeInitialize tests it without setup.
    if (row.state == State::Initialized || row.state == State::Killed) d->Initialize(app, "X.Connect", true);
    if (row.state == State::Killed || row.state == State::KilledBeforeInitialize) d->Kill();
    const auto [number, description] = ErrorOf([&] { row.call(*d, app); });
    EXPECT_EQ(number, row.refusal ? 5 : 0);
    EXPECT_EQ(description, row.refusal ? row.refusal : "");
    // Ends every manager, whatever state the row left it in. Errors are ignored so cleanup cannot
    // fail the row.
    IgnoreErrors([&] { d->Kill(); });
  }
}

// A second Initialize is refused before it touches any field. The first application, ProgID and
// temporary flag all remain.
TEST_F(DeckWardenTest, ARefusedInitializeChangesNothing) {
  dw->Initialize(app, "First.Connect", true);
  auto other = ol::Application::Create(session);
  EXPECT_EQ(com::ErrorNumberOf([&] { dw->Initialize(other, "Second.Connect", false); }), 5);
  EXPECT_EQ(dw->Application(), app);
  EXPECT_EQ(dw->ProgID(), "First.Connect");
  EXPECT_TRUE(dw->Temporary());
}

// Names and tags are matched without regard to case within one window class. A control clashes
// whatever its type or target bar.
TEST_F(DeckWardenTest, OneNameOrTagIsDeclaredOncePerWindowClass) {
  dw->Initialize(app, "X.Connect", false);
  struct Row {
    std::function<void()> declare;
    std::int32_t number;
    const char* description;
  };
  const Row rows[] = {
      {[&] { dw->SpecifyBar("PLH", dwkExplorer); }, 0, ""},
      {[&] { dw->SpecifyBar("PLH", dwkExplorer); }, 457, "CommandBar 'PLH' already set up"},
      {[&] { dw->SpecifyBar("plh", dwkExplorer); }, 457, "CommandBar 'plh' already set up"},
      {[&] { dw->SpecifyBar("PLH", dwkInspector); }, 0, ""},
      {[&] { dw->SpecifyBar("PLH", 2); }, 457, "CommandBar 'PLH' already set up"},  // keyed as an inspector's
      {[&] { dw->SpecifyControl("PLH_Note", 1, dwkExplorer, "PLH"); }, 0, ""},
      {[&] { dw->SpecifyControl("PLH_Note", 1, dwkExplorer, "Other"); }, 457,
       "Control 'PLH_Note' already set up"},
      {[&] { dw->SpecifyControl("PLH_NOTE", 4, dwkExplorer, "PLH"); }, 457,
       "Control 'PLH_NOTE' already set up"},
      {[&] { dw->SpecifyControl("PLH_Note", 1, dwkInspector, "PLH"); }, 0, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.description);
    const auto [number, description] = ErrorOf(row.declare);
    EXPECT_EQ(number, row.number);
    EXPECT_EQ(description, row.description);
  }
  // Only the two accepted bars are kept. The inspector's copy of "PLH" is keyed with an inspector
  // suffix, so both fit in one collection.
  EXPECT_EQ(dw->Bars().Count(), 2);
  EXPECT_TRUE(dw->Bars().Exists("PLH_INSPECTOR"));
  EXPECT_EQ(dw->Controls().Count(), 2);
}

// The version set here makes context-menu controls refusable. The duplicate check runs first, so a
// clashing name reports 457 rather than 5.
TEST_F(DeckWardenTest, TheContextMenuIsRefusedOnThe2000ReleaseAfterTheDuplicateTest) {
  app->SetVersion("9.0.0.2711");
  dw->Initialize(app, "X.Connect", false);
  dw->SpecifyControl("Ctx", 1, dwkExplorer, "PLH");
  auto error = ErrorOf([&] { dw->SpecifyControl("Ctx", 1, dwkExplorer, "Context Menu"); });
  EXPECT_EQ(error, std::make_pair(457, std::string("Control 'Ctx' already set up")));
  error = ErrorOf([&] { dw->SpecifyControl("Other", 1, dwkExplorer, "Context Menu"); });
  EXPECT_EQ(error, std::make_pair(5, std::string("Context menu items not supported in Outlook 9")));
  // The refused context-menu control was not registered.
  EXPECT_EQ(dw->Controls().Count(), 1);
  // Matching the menu name is case-sensitive, so this lower-case bar name is accepted without
  // error.
  dw->SpecifyControl("Other", 1, dwkExplorer, "context menu");  // not the menu's name exactly
}

// Kill keeps clearing bars, controls, tracked windows and the application after one declaration's
// own Kill raises. It then reports that error.
TEST_F(DeckWardenTest, KillEndsTheManagerEvenWhenADeclarationCannotBeKilled) {
  // A declaration whose Kill fails and leaves it in the registry.
  class Stubborn : public com::Object {
   public:
    com::Variant Invoke(std::string_view, com::Args&) override {
      // Any call on this object raises, so its entry can only be removed by the manager's own
      // clearing.
      com::Raise(com::errInvalidCall, "Stubborn", "no");
    }
  };
  auto explorer = Explorer();
  dw->Initialize(app, "X.Connect", false);
  DeclareBarWithButtons({"A"});
  // Added straight into the registry under its own key, bypassing SpecifyBar.
  dw->Bars().Add(std::make_shared<Stubborn>(), "STUBBORN");
  // Declared after the stubborn entry, so an empty registry afterwards shows Kill went past the
  // failure.
  dw->SpecifyBar("Later", dwkExplorer);

  const auto [number, description] = ErrorOf([&] { dw->Kill(); });
  EXPECT_EQ(number, 5);
  EXPECT_EQ(description, "no");
  EXPECT_EQ(dw->Bars().Count(), 0);
  EXPECT_EQ(dw->Controls().Count(), 0);
  EXPECT_EQ(dw->TrackedWindows().Count(), 0);
  EXPECT_FALSE(dw->Application());
  EXPECT_EQ(ErrorOf([&] { dw->Install(); }).second, kDestroyed);
  dw->Kill();  // a second Kill finds nothing and changes nothing
}

// Calls by name map positional arguments onto the members. Empty variants stand for omitted
// optional arguments.
TEST_F(DeckWardenTest, CallsByNameTakeTheOptionalArgumentsOrTheirDefaults) {
  auto explorer = Explorer();
  com::CallByName(dw, "Initialize", {app, "X.Connect", true});
  EXPECT_TRUE(com::CallByName(dw, "Temporary").AsBool());
  com::CallByName(dw, "SpecifyBar", {"PLH", dwkExplorer});
  com::CallByName(dw, "SpecifyControl", {"A", 1, dwkExplorer, "PLH"});
  com::CallByName(dw, "SpecifyControl", {"B", 1, dwkExplorer, "PLH", com::Variant(), com::Variant(), 0});
  // A SpecifyBar without its window-class argument is refused with 450. An explorer given where
  // the application belongs is refused with 13.
  EXPECT_EQ(com::ErrorNumberOf([&] { com::CallByName(dw, "SpecifyBar", {"PLH"}); }), 450);
  EXPECT_EQ(com::ErrorNumberOf([&] { com::CallByName(dw, "Initialize", {explorer, "X", false}); }), 13);
  com::CallByName(dw, "Install");
  EXPECT_EQ(Instances(explorer, "A").size(), 1u);
  EXPECT_EQ(Instances(explorer, "B").size(), 1u);  // restricted to mail: the Inbox is a mail folder
  EXPECT_TRUE(Instances(explorer, "A").front()->IsTemporary());
  EXPECT_EQ(com::CallByName(dw, "GetCommandBars", {explorer}).AsObject(), BarsOf(explorer));
}

}  // namespace
