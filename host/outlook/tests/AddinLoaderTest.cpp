// The client's add-in loader and the add-in contract, played with a test-only
// add-in library that notes every call it receives.
#include <string>
#include <vector>

#include "OutlookFixture.h"
#include "fake/FakeAddin.h"
#include "host/outlook/COMAddIn.h"
#include "host/outlook/COMAddIns.h"
#include "host/outlook/Constants.h"
#include "host/outlook/Explorer.h"
#include "host/outlook/Explorers.h"
#include "host/outlook/IDTExtensibility2.h"
#include "host/outlook/Inspectors.h"
#include "host/outlook/Item.h"
#include "host/registry/Registry.h"
#include "testsupport/HostState.h"
#include "testsupport/ScopedClass.h"

namespace {

using fake::Calls;
using fake::Journal;
using fake::LoadKey;
using fake::TheCalls;

// Each test gets its own registry scope and the fake add-in's catalogue, and the fake's call
// journal is emptied after the test.
class AddinLoaderTest : public OutlookFixture {
 protected:
  testsupport::ScopedRegistry m_Registry;
  // Startup is given this catalogue, and an add-in whose ProgID is missing from it is listed but
  // does not connect.
  ol::AddinCatalogue catalogue = fake::Catalogue();

  void TearDown() override { fake::ClearJournal(); }
  // The lower-case ProgID still finds the add-in listed as Fake.Connect, so the lookup is shown
  // ignoring case.
  std::shared_ptr<ol::COMAddIn> Fake() const { return app->COMAddIns()->Item("fake.connect"); }
};

// Per the expected notes, a start-up connection (mode=1) sees no explorer and a window opened
// later shows only in OnStartupComplete, while an after-start-up connection (mode=0) sees the
// window already open and gets no OnStartupComplete.
TEST_F(AddinLoaderTest, TheConnectModeDecidesWhetherTheWindowComesBeforeOrAfterTheConnection) {
  struct Row {
    std::int32_t mode;
    bool window;
    Calls calls;
  } rows[] = {
      {ol::cmStartup,
       true,
       {"OnConnection mode=1 progid=Fake.Connect explorers=0", "OnAddInsUpdate",
        "OnStartupComplete explorers=1"}},
      {ol::cmStartup,
       false,
       {"OnConnection mode=1 progid=Fake.Connect explorers=0", "OnAddInsUpdate",
        "OnStartupComplete explorers=0"}},
      {ol::cmAfterStartup, true, {"OnConnection mode=0 progid=Fake.Connect explorers=1", "OnAddInsUpdate"}},
      {ol::cmAfterStartup, false, {"OnConnection mode=0 progid=Fake.Connect explorers=0", "OnAddInsUpdate"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << (r.window ? " with" : " without") << " a window");
    // Each row builds its own client, so no row inherits windows or add-ins from another.
    auto client = ol::Application::Create(session);
    // Per the rows of the load-key test below, a load value of 3 loads at start-up and 2 does not.
    LoadKey(reg::HKEY_CURRENT_USER, "Fake.Connect", 3);
    client->SimulateStartup(catalogue, r.mode, r.window);
    EXPECT_EQ(TheCalls(), r.calls);
    EXPECT_TRUE(client->COMAddIns()->Item("Fake.Connect")->Connect());
    EXPECT_EQ(client->Explorers()->Count(), r.window ? 1 : 0);
    client->SimulateExit();
    // Clearing the journal gives the next row an empty list of calls.
    Journal("Clear");
  }
}

// The expected notes count the explorers still open: the first of the two windows closes leaving
// 1, then 0. Quit, OnBeginShutdown and the disconnection follow, and any open inspector is gone by
// the end.
TEST_F(AddinLoaderTest, ClosingTheClientClosesTheLastWindowThenQuitsThenDisconnects) {
  LoadKey(reg::HKEY_CURRENT_USER, "Fake.Connect", 3);
  app->SimulateStartup(catalogue, ol::cmStartup, true);
  app->OpenExplorer(Default(ol::olFolderSentMail));
  auto item = app->CreateItem(ol::olMailItem);
  item->Display();
  Journal("Clear");

  app->SimulateExit();
  EXPECT_EQ(TheCalls(), (Calls{"Explorer.Close explorers=1", "Explorer.Close explorers=0", "Application.Quit",
                               "OnBeginShutdown", "OnDisconnection mode=0"}));
  EXPECT_EQ(app->Inspectors()->Count(), 0);
  EXPECT_FALSE(Fake()->Connect());
  EXPECT_TRUE(Fake()->Errors().empty());
}

// Setting Connect to false disconnects with mode=1, unlike the mode=0 of exit, and setting it to
// true reconnects at once.
TEST_F(AddinLoaderTest, TheUserUnloadsAndReloadsAnAddinWhileTheClientRuns) {
  LoadKey(reg::HKEY_CURRENT_USER, "Fake.Connect", 3);
  app->SimulateStartup(catalogue, ol::cmStartup, true);
  Journal("Clear");

  com::CallByName(Fake(), "Connect", {false});
  EXPECT_EQ(TheCalls(), (Calls{"OnDisconnection mode=1"}));
  EXPECT_FALSE(com::CallByName(Fake(), "Connect").AsBool());
  // Once disconnected, the add-in hears nothing of this close: the journal still holds the single
  // disconnection.
  app->Explorers()->Item(1)->Close();  // no longer heard
  EXPECT_EQ(TheCalls().size(), 1u);

  Journal("Clear");
  Fake()->SetConnect(true);
  app->SimulateExit();
  // The only explorer was closed above, so the reconnection notes explorers=0.
  EXPECT_EQ(TheCalls(), (Calls{"OnConnection mode=0 progid=Fake.Connect explorers=0", "OnAddInsUpdate",
                               "Application.Quit", "OnBeginShutdown", "OnDisconnection mode=0"}));
}

// An add-in's library stays loaded, once, until it is unloaded as the end of
// its process would: its classes leave the class table (one it replaced
// comes back), and loaded again it starts afresh, its module state new.
TEST_F(AddinLoaderTest, AnUnloadedLibraryLeavesNothingAndLoadsAfresh) {
  const std::string library = catalogue.LibraryFor("Fake.Connect");
  std::string why;
  // The result is ignored; this call only makes sure the library starts unloaded, and the next
  // line checks that it is.
  ol::UnloadAddinLibrary(library, why);  // as an earlier test may have left it
  EXPECT_FALSE(ol::UnloadAddinLibrary(library, why));
  EXPECT_EQ(why, "it is not loaded");
  int standIns = 0;
  testsupport::ScopedClass standIn("Fake.Connect", [&] {
    ++standIns;
    return std::make_shared<com::Object>();
  });
  LoadKey(reg::HKEY_CURRENT_USER, "Fake.Connect", 3);
  // Starts a fresh client without a window, reports whether the first add-in connected, and always
  // exits the client.
  const auto connects = [&] {
    auto client = ol::Application::Create(session);
    client->SimulateStartup(catalogue, ol::cmStartup, false);
    const bool connected = client->COMAddIns()->Item(1)->Connect();
    client->SimulateExit();
    return connected;
  };

  ASSERT_TRUE(ol::LoadAddinLibrary(library, why)) << why;
  ASSERT_TRUE(ol::LoadAddinLibrary(library, why)) << why;  // once only
  // The journal lives in the library, so it can be told to fail only after the library is loaded.
  Journal("FailIn", {"OnConnection"});
  EXPECT_FALSE(connects());
  // The failed connection leaves its OnConnection note alone, with nothing noted after it.
  EXPECT_EQ(TheCalls().size(), 1u);
  ASSERT_TRUE(ol::UnloadAddinLibrary(library, why)) << why;
  EXPECT_FALSE(com::IsClassRegistered("Fake.Journal"));
  com::CreateObject("Fake.Connect");
  EXPECT_EQ(standIns, 1);

  // Loaded again, its journal is new: nothing noted, no failure asked for.
  ASSERT_TRUE(ol::LoadAddinLibrary(library, why)) << why;
  EXPECT_TRUE(TheCalls().empty());
  EXPECT_TRUE(connects());
  ASSERT_TRUE(ol::UnloadAddinLibrary(library, why)) << why;
  EXPECT_EQ(standIns, 1);
}

// Machine keys load too; a ProgID in both hives is listed once with the user's description; a load
// value of 2 is not listed; an unknown ProgID and a missing library are listed with a failure but
// not connected.
TEST_F(AddinLoaderTest, OnlyLoadKeysThatAskForStartupLoadAnAddinAndOnlyFromTheCatalogue) {
  struct Row {
    const char* what;
    std::function<void()> keys;
    bool listed;
    bool connected;
    std::string failure;
    std::string description;
  } rows[] = {
      {"machine's key", [] { LoadKey(reg::HKEY_LOCAL_MACHINE, "Fake.Connect", 3); }, true, true, "",
       "A fake add-in"},
      {"in both hives, once",
       [] {
         LoadKey(reg::HKEY_CURRENT_USER, "Fake.Connect", 3, "the user's");
         LoadKey(reg::HKEY_LOCAL_MACHINE, "Fake.Connect", 3, "the machine's");
       },
       true, true, "", "the user's"},
      {"not at start-up", [] { LoadKey(reg::HKEY_CURRENT_USER, "Fake.Connect", 2); }, false, false, "", ""},
      {"unknown ProgID", [] { LoadKey(reg::HKEY_CURRENT_USER, "Fake.Other", 3); }, true, false,
       "not an add-in this client knows", "A fake add-in"},
      {"library missing", [] { LoadKey(reg::HKEY_CURRENT_USER, "Fake.Missing", 3); }, true, false,
       "its library cannot be loaded", "A fake add-in"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // The registry is reset so that keys from one row do not carry into the next.
    reg::Registry::Instance().Reset();
    r.keys();
    auto client = ol::Application::Create(session);
    client->SimulateStartup(catalogue, ol::cmStartup, false);
    auto addins = client->COMAddIns();
    ASSERT_EQ(addins->Count(), r.listed ? 1 : 0);
    // An unlisted add-in has nothing left to check, and its client is never exited.
    if (!r.listed) continue;
    auto addin = addins->Item(1);
    EXPECT_EQ(addin->Connect(), r.connected);
    EXPECT_NE(addin->Failure().find(r.failure), std::string::npos) << addin->Failure();
    EXPECT_EQ(addin->Description(), r.description);
    client->SimulateExit();
  }
}

TEST_F(AddinLoaderTest, AnAddinsErrorStaysWithTheAddin) {
  LoadKey(reg::HKEY_CURRENT_USER, "Fake.Connect", 3);
  // The library is loaded by the first start; the journal can then be told.
  {
    auto first = ol::Application::Create(session);
    first->SimulateStartup(catalogue, ol::cmStartup, false);
    first->SimulateExit();
  }

  Journal("Clear");
  // The failure makes OnConnection raise error 5, which the add-in keeps as its Failure.
  Journal("FailIn", {"OnConnection"});
  app->SimulateStartup(catalogue, ol::cmStartup, true);
  EXPECT_FALSE(Fake()->Connect());
  EXPECT_EQ(Fake()->Failure(), "its OnConnection: error 5: Failing as told");
  app->SimulateExit();
  // Not connected: told nothing more.
  EXPECT_EQ(TheCalls(), (Calls{"OnConnection mode=1 progid=Fake.Connect explorers=0"}));

  Journal("Clear");
  Journal("FailIn", {"OnBeginShutdown"});
  // The second client's add-in connects, and its OnBeginShutdown is told to fail.
  auto client = ol::Application::Create(session);
  client->SimulateStartup(catalogue, ol::cmStartup, true);
  client->SimulateExit();
  // The add-in is looked up after exit and still reports its Connect state and errors.
  auto addin = client->COMAddIns()->Item("Fake.Connect");
  EXPECT_FALSE(addin->Connect());
  EXPECT_EQ(addin->Errors(), (Calls{"OnBeginShutdown: error 5: Failing as told"}));
  // A failure in OnBeginShutdown is kept in Errors, and the disconnection still comes last.
  EXPECT_EQ(TheCalls().back(), "OnDisconnection mode=0");
}

}  // namespace
