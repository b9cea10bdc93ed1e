// The manager follows every explorer and inspector, passes window switches
// on, matches windows by class and item type, and ends itself with the last
// window.
#include <gtest/gtest.h>

#include "WardenFixture.h"
#include "host/outlook/Selection.h"

namespace {

class WindowTrackingTest : public WardenFixture {};

// Windows opened before Initialize count too: the explorer and inspector here already make two.
TEST_F(WindowTrackingTest, EveryOpenWindowIsTrackedUntilItCloses) {
  auto explorer = Explorer();
  auto inspector = Inspector();
  dw->Initialize(app, "X.Connect", false);
  EXPECT_EQ(dw->TrackedWindows().Count(), 2);
  auto second = Explorer(ol::olFolderCalendar);
  EXPECT_EQ(dw->TrackedWindows().Count(), 3);
  // A NewInspector raised with no inspector adds nothing, so the count stays at three.
  app->Inspectors()->NewInspector.Raise(nullptr);  // an event that brings no inspector
  EXPECT_EQ(dw->TrackedWindows().Count(), 3);
  second->Close();
  inspector->Close(ol::olDiscard);
  // Only the first explorer is left, so the count falls from three to one.
  EXPECT_EQ(dw->TrackedWindows().Count(), 1);
}

TEST_F(WindowTrackingTest, ASwitchTellsTheClientOfTheBarInTheNewWindowOfItsClass) {
  auto explorer = Explorer();
  auto inspector = Inspector();
  dw->Initialize(app, "X.Connect", false);
  dw->SpecifyBar("Mine", dwkExplorer);
  dw->SpecifyBar("Other", 2);  // keyed and created like an inspector's, but no window matches class 2
  dw->Install();
  // Install puts a class-2 bar on the inspector even though the switch below reports nothing for
  // it.
  EXPECT_EQ(BarCount(inspector, "Other"), 1);
  // Cleared so that only the events raised by the switches below are compared.
  events->calls.clear();

  explorer->Display();
  explorer->SetCurrentFolder(Default(ol::olFolderCalendar));  // a folder switch is a switch too
  inspector->Display();
  // Showing the explorer and changing its folder each give one UpdateBar for Mine; showing the
  // inspector gives none, since Other's class matches no window.
  EXPECT_EQ(events->calls, (std::vector<std::string>{"UpdateBar Mine", "UpdateBar Mine"}));
  // The active window follows the window shown last.
  EXPECT_EQ(dw->ActiveWindow(), inspector);

  BarsOf(explorer)->Item("Mine")->Delete();
  explorer->Display();  // the bar is gone from this window: nothing to update
  EXPECT_EQ(events->calls.size(), 2u);
}

TEST_F(WindowTrackingTest, TheLastWindowsCloseEndsTheManagerUnlessTheClientKeepsItAlive) {
  struct Row {
    const char* last;  // the kind of the window that closes last
    bool keepAlive;
  };
  // Each kind of window is closed last, once with the client letting the manager end and once with
  // the client keeping it alive.
  const Row rows[] = {{"inspector", false}, {"inspector", true}, {"explorer", false}, {"explorer", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.last) + (row.keepAlive ? " kept alive" : ""));
    auto d = DeckWarden::Create();
    auto log = std::make_shared<EventLog>();
    // The sink answers through the first argument; setting it to true keeps the manager alive. The
    // handler reads row by reference, so it follows the loop.
    log->onEvent = [&](std::string_view event, com::Args& args) {
      if (event == "OutlookClosed") args[0] = row.keepAlive;
    };
    auto connection = com::Advise(d, log);
    auto explorer = Explorer();
    auto inspector = Inspector();
    d->Initialize(app, "X.Connect", false);

    if (std::string(row.last) == "inspector") {
      explorer->Close();
      // Closing a window while another is still open raises no OutlookClosed.
      EXPECT_EQ(log->Count("OutlookClosed"), 0u);
      inspector->Close(ol::olDiscard);  // its item closes first, while it is still listed
    } else {
      inspector->Close(ol::olDiscard);
      EXPECT_EQ(log->Count("OutlookClosed"), 0u);
      explorer->Close();
    }
    EXPECT_EQ(log->Count("OutlookClosed"), 1u);
    EXPECT_EQ(d->TrackedWindows().Count(), 0);
    // An ended manager refuses further calls with error 5; a manager kept alive takes them with no
    // error.
    EXPECT_EQ(com::ErrorNumberOf([&] { d->SpecifyBar("PLH", dwkExplorer); }), row.keepAlive ? 0 : 5);
    if (row.keepAlive) {
      auto later = Explorer();
      EXPECT_EQ(d->TrackedWindows().Count(), 1);  // still following new windows
      later->Close();
    }
    // Wrapped in IgnoreErrors so that a failing Kill on any row does not stop the loop before the
    // later rows run.
    IgnoreErrors([&] { d->Kill(); });
  }
}

TEST_F(WindowTrackingTest, WindowsMatchByClassAndByTheirFolderOrItem) {
  // A folder whose default item type is post, so that an explorer on it matches post items.
  auto posts = ns->GetFolderFromID(b.AddFolder(box->RootFolder(), "Posts", ol::olPostItem)->EntryID());
  auto inbox = Explorer();
  auto postFolder = app->OpenExplorer(posts);
  auto mail = Inspector("IPM.Note");
  auto post = Inspector("IPM.Post");
  auto request = Inspector("IPM.TaskRequest", ol::olFolderTasks);
  auto list = Inspector("IPM.DistList", ol::olFolderContacts);
  dw->Initialize(app, "X.Connect", false);
  struct Row {
    const char* name;
    com::ObjectPtr window;
    std::int32_t windowClass, itemType;
    bool matches;
  };
  // An item type of -1 matches any item. An inspector row matches through related types: mail and
  // post match each other, a task request matches a task, and a distribution list matches both a
  // contact and a list.
  const Row rows[] = {
      {"inbox, any item", inbox, dwkExplorer, -1, true},
      {"inbox as mail", inbox, dwkExplorer, ol::olMailItem, true},
      {"inbox as posts", inbox, dwkExplorer, ol::olPostItem, false},
      {"post folder as posts", postFolder, dwkExplorer, ol::olPostItem, true},
      {"post folder as mail", postFolder, dwkExplorer, ol::olMailItem, false},
      {"inbox as an inspector", inbox, dwkInspector, -1, false},
      {"mail as posts", mail, dwkInspector, ol::olPostItem, true},
      {"post as mail", post, dwkInspector, ol::olMailItem, true},
      {"post as contact", post, dwkInspector, ol::olContactItem, false},
      {"task request as task", request, dwkInspector, ol::olTaskItem, true},
      {"list as contact", list, dwkInspector, ol::olContactItem, true},
      {"list as list", list, dwkInspector, ol::olDistributionListItem, true},
      {"mail as an explorer", mail, dwkExplorer, -1, false},
      {"class 2", mail, 2, -1, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(dw->WindowMatches(row.window, row.windowClass, row.itemType), row.matches);
  }
  // None of the four inspectors' items is of type 8.
  for (const auto& window : {mail, post, request, list})
    EXPECT_FALSE(
        DeckWarden::IsItemOfType(std::dynamic_pointer_cast<ol::Inspector>(window)->CurrentItem(), 8));
  EXPECT_EQ(dw->GetMatchingWindows(2, -1).size(), 4u);
  // No window of class 2 matches mail items.
  EXPECT_TRUE(dw->GetMatchingWindows(2, ol::olMailItem).empty());
  // Only the explorer on the post folder matches post items.
  EXPECT_EQ(dw->GetMatchingWindows(dwkExplorer, ol::olPostItem), std::vector<com::ObjectPtr>{postFolder});
}

}  // namespace
