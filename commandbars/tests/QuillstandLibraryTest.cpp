// The command-bar manager library, loaded as a client loads it: its classes
// come from the class table, its members are called by name and its events
// reach a sink, a by-reference answer included. It exports nothing of its
// support library.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <optional>

#include "WardenFixture.h"
#include "testsupport/LoadedLibrary.h"

namespace {

// The library, loaded by the test as a client loads it, is unloaded once the
// fixture's client has gone: a base made before the fixture goes after it.
struct WithTheLibrary {
  std::optional<testsupport::LoadedLibrary> library;
};

class QuillstandLibraryTest : public WithTheLibrary, public WardenFixture {};

TEST_F(QuillstandLibraryTest, AClientDrivesTheManagerByNameAndHearsItsEvents) {
  // This program's own copy of the manager enters nothing in the class table.
  ASSERT_FALSE(com::IsClassRegistered(DeckWarden::kProgID));
  library.emplace(QUILLSTAND_LIBRARY);
  ASSERT_TRUE(library->Loaded()) << library->Why();
  void* lib = dlopen(QUILLSTAND_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  ASSERT_NE(lib, nullptr) << dlerror();
  EXPECT_EQ(dlsym(lib, "_ZN12KeyGenerator11GenerateKeyEv"), nullptr);
  dlclose(lib);
  ASSERT_TRUE(com::IsClassRegistered("{C89486F9-8264-4CB7-B8B2-35288948EC46}"));

  auto explorer = Explorer();
  auto manager = com::CreateObject("{983756E3-F439-4990-899D-74397FBCFACC}");
  auto log = std::make_shared<EventLog>();
  log->onEvent = [](std::string_view event, com::Args& args) {
    if (event == "ButtonClicked") args[1] = true;
  };
  auto connection = com::Advise(manager, log);

  com::CallByName(manager, "Initialize", {app, "Parleyhold.Connect", false});
  com::CallByName(manager, "SpecifyBar", {"PLH", dwkExplorer});
  com::CallByName(manager, "SpecifyControl", {"PLH_Note", office::ControlButton, dwkExplorer, "PLH"});
  EXPECT_EQ(com::ErrorNumberOf([&] { com::CallByName(manager, "SpecifyBar", {"plh", dwkExplorer}); }), 457);
  com::CallByName(manager, "Install");
  EXPECT_EQ(com::CallByName(manager, "ContextMenuName").AsString(), "Context Menu");

  explorer->Display();
  auto button = Button(explorer, "PLH_Note");
  ASSERT_TRUE(button);
  EXPECT_EQ(button->OnAction(), "<!Parleyhold.Connect>");
  int actions = 0;
  auto ran = BarsOf(explorer)->ActionRun.Subscribe([&](const auto&) { ++actions; });
  button->Execute();
  EXPECT_EQ(log->Count("ButtonClicked PLH_Note"), 1u);
  EXPECT_EQ(actions, 0);  // the sink's CancelDefault reached the host

  com::CallByName(manager, "Kill");
  EXPECT_EQ(com::ErrorNumberOf([&] { com::CallByName(manager, "Install"); }), 5);
}

}  // namespace
