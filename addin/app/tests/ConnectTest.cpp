// The connection: when the add-in starts, which window it keeps in view as
// windows close, and when it quits.
#include <gtest/gtest.h>

#include "addin/app/Connect.h"
#include "addin/app/tests/AppFixture.h"
#include "host/mapi/TVLMAPIUtils.h"
#include "host/outlook/COMAddIn.h"
#include "host/outlook/Explorers.h"
#include "host/outlook/IDTExtensibility2.h"
#include "host/outlook/Inspectors.h"

namespace {

class ConnectTest : public AppFixture {
 protected:
  // A test that leaves the connection up ends with the user's unload, so the add-in the connection
  // started quits before the fixture's own teardown. Tests that reset connect skip this.
  ~ConnectTest() override {
    if (connect) Disconnect(ol::dmUserClosed);
  }

  // Each call builds a fresh connection and hands it the client, the mode and the fixture's add-in
  // entry, with no custom arguments.
  void ConnectWith(std::int32_t mode) {
    connect = std::make_shared<Connect>();
    com::Args custom;
    connect->OnConnection(client, mode, entry, custom);
  }
  void StartupComplete() {
    com::Args custom;
    connect->OnStartupComplete(custom);
  }
  void Disconnect(std::int32_t mode) {
    com::Args custom;
    connect->OnDisconnection(mode, custom);
  }
  // True only when a started add-in answers the options dialog by handing the page an application
  // object. An idle or quit add-in hands none.
  bool Started() { return AppAsThePageSeesIt() != nullptr; }
  // Counts the "Shutting down" lines, which the tests treat as the add-in's stop. Each case
  // expects one, or none while it still runs.
  int ShutDowns() const { return Logged("Shutting down"); }

  // The new mail is displayed, and the client's active inspector is taken as the window that
  // display opened.
  std::shared_ptr<ol::Inspector> OpenInspector(const std::string& subject) {
    auto item = NewMail(subject);
    item->Display();
    return client->ActiveInspector();
  }

  std::shared_ptr<ol::COMAddIn> entry =
      std::make_shared<ol::COMAddIn>(client, "Parleyhold.Connect", "PLH", "");
  std::shared_ptr<Connect> connect;
};

// After-startup starts at the connection, startup waits for the completion call, and external
// never starts. Only external logs the unknown-mode line, and every mode logs the reference to the
// client once.
TEST_F(ConnectTest, StartsAtOnceOrOnceTheClientHasStartedOrNever) {
  struct Row {
    std::int32_t mode;
    bool startedAtConnection;
    bool startedAtCompletion;
  } rows[] = {{ol::cmAfterStartup, true, true}, {ol::cmStartup, false, true}, {ol::cmExternal, false, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.mode);
    // Cleared per row, so each Logged count covers that row's connection alone.
    log.messages.clear();
    ConnectWith(r.mode);
    EXPECT_EQ(Started(), r.startedAtConnection);
    // The after-startup row gets no completion call. Its expected single "Creating the addin" line
    // therefore comes from the connection itself.
    if (r.mode != ol::cmAfterStartup) StartupComplete();
    EXPECT_EQ(Started(), r.startedAtCompletion);
    EXPECT_EQ(Logged("Unknown COM connect mode: 2"), r.mode == ol::cmExternal ? 1 : 0);
    EXPECT_EQ(Logged("Gaining reference to Outlook application"), 1);
    EXPECT_EQ(Logged("Creating the addin"), r.startedAtCompletion ? 1 : 0);
    Disconnect(ol::dmUserClosed);
    // The user's unload quits only an add-in that started, so the external row logs no quit line.
    EXPECT_EQ(Logged(kQuitLine), r.startedAtCompletion ? 1 : 0);
    // Dropped, so the fixture destructor does not disconnect a connection this row already closed.
    connect.reset();
  }
}

// With no explorer at connection the add-in logs that it opened with no windows and creates
// nothing.
TEST_F(ConnectTest, WithNoWindowTheAddinStaysIdle) {
  explorer->Close();
  ConnectWith(ol::cmAfterStartup);
  EXPECT_EQ(Logged("Outlook opened with no windows"), 1);
  EXPECT_EQ(Logged("Creating the addin"), 0);
  EXPECT_FALSE(Started());
  // A window that opens later is not watched; unloading quits nothing.
  client->OpenExplorer(client->Session()->GetDefaultFolder(ol::olFolderInbox))->Close();
  Disconnect(ol::dmUserClosed);
  EXPECT_EQ(Logged(kQuitLine), 0);
}

// Each row opens and closes windows in its own order. The add-in must stop exactly once, only when
// no explorer or inspector can take over, and the options page must then find no add-in.
TEST_F(ConnectTest, TheAddinQuitsWhenNoSuitableWindowIsLeft) {
  struct Row {
    const char* what;
    std::function<void()> play;
  } rows[] = {
      {"another explorer takes over, whichever closes first",
       [this] {
         auto second = client->OpenExplorer(client->Session()->GetDefaultFolder(ol::olFolderSentMail));
         ConnectWith(ol::cmAfterStartup);
         second->Close();
         EXPECT_EQ(ShutDowns(), 0);
         auto third = client->OpenExplorer(client->Session()->GetDefaultFolder(ol::olFolderSentMail));
         explorer->Close();
         EXPECT_EQ(ShutDowns(), 0);
         third->Close();
       }},
      {"the last explorer hands over to an inspector",
       [this] {
         auto inspector = OpenInspector("Site visit");
         ConnectWith(ol::cmAfterStartup);
         explorer->Close();
         EXPECT_EQ(ShutDowns(), 0);
         inspector->Close(ol::olDiscard);
       }},
      {"an inspector hands over to the active explorer",
       [this] {
         explorer->Close();
         auto inspector = OpenInspector("Site visit");
         ConnectWith(ol::cmAfterStartup);
         auto later = client->OpenExplorer(client->Session()->GetDefaultFolder(ol::olFolderInbox));
         inspector->Close(ol::olDiscard);
         EXPECT_EQ(ShutDowns(), 0);
         later->Close();
       }},
      {"an inspector closes while no explorer is active",
       [this] {
         explorer->Close();
         auto inspector = OpenInspector("Site visit");
         ConnectWith(ol::cmAfterStartup);
         client->OpenExplorer(client->Session()->GetDefaultFolder(ol::olFolderInbox));
         // With no active explorer, the open explorer cannot take over when the inspector closes,
         // so the add-in quits although a window remains.
         client->SetActiveExplorer(nullptr);
         inspector->Close(ol::olDiscard);
       }},
      {"the other inspector takes over",
       [this] {
         explorer->Close();
         auto first = OpenInspector("Site visit");
         auto second = OpenInspector("Budget");
         ConnectWith(ol::cmAfterStartup);
         first->Close(ol::olDiscard);
         EXPECT_EQ(ShutDowns(), 0);
         second->Close(ol::olDiscard);
       }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    log.messages.clear();
    while (client->Inspectors()->Count() > 0) client->Inspectors()->Item(1)->Close(ol::olDiscard);
    while (client->Explorers()->Count() > 0) client->Explorers()->Item(1)->Close();
    explorer = client->OpenExplorer(client->Session()->GetDefaultFolder(ol::olFolderInbox));
    r.play();
    EXPECT_EQ(ShutDowns(), 1);
    EXPECT_EQ(Logged(kQuitLine), 1);
    EXPECT_FALSE(Started());
    connect.reset();
  }
}

TEST_F(ConnectTest, OnlyTheUsersUnloadQuitsOfTheDisconnections) {
  ConnectWith(ol::cmAfterStartup);
  // A host-shutdown disconnection leaves the add-in running; only the user's unload stops it,
  // once.
  Disconnect(ol::dmHostShutdown);
  EXPECT_EQ(ShutDowns(), 0);
  EXPECT_TRUE(Started());
  Disconnect(ol::dmUserClosed);
  EXPECT_EQ(ShutDowns(), 1);
  EXPECT_EQ(Logged(kQuitLine), 1);
  EXPECT_FALSE(Started());
  // The client's windows close later without the add-in.
  explorer->Close();
  EXPECT_EQ(ShutDowns(), 1);
}

// The last window closes while the application object is still starting
// (the client's events run inside creating the MAPI library's objects): the
// add-in quits once its start returns, instead of living on unstopped.
TEST_F(ConnectTest, ALastWindowClosingDuringTheStartQuitsOnceStarted) {
  // Creating the library's utilities object closes the last explorer, so the window's close event
  // arrives while the add-in is still inside its start.
  testsupport::ScopedClass utils("TVLRedemption.TVLMAPIUtils", [&] {
    explorer->Close();
    return std::make_shared<mapi::TVLMAPIUtils>();
  });
  ConnectWith(ol::cmAfterStartup);
  const auto lines = Messages();
  const auto shuttingDown = std::find(lines.begin(), lines.end(), "Shutting down");
  const auto quit = std::find(lines.begin(), lines.end(), kQuitLine);
  ASSERT_NE(shuttingDown, lines.end());
  ASSERT_NE(quit, lines.end());
  // The stop's "Shutting down" must be logged before the quit line, and the start must log no
  // error.
  EXPECT_LT(shuttingDown, quit);
  EXPECT_FALSE(Started());
  EXPECT_TRUE(log.errors.empty());
}

}  // namespace
