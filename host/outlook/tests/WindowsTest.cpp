/*
 * Tests the client's windows: explorers and inspectors open, activate and close in the order their
 * events promise. Opening and closing windows, and getting command bars, can be made to fail
 * through fault injectors. WindowWatcher is hooked onto an inspector's window through the
 * subclasser to record show messages. NotingPage journals every call the options dialog makes on a
 * property page. Window handles come from the shared window manager, so tests check that explorer,
 * inspector and other windows get distinct handles and that their handles stop being windows on
 * close.
 */
#include <functional>
#include <iterator>
#include <set>
#include <vector>

#include "OutlookFixture.h"
#include "host/mapi/FaultInjector.h"
#include "host/office/Faults.h"
#include "host/outlook/Constants.h"
#include "host/outlook/Explorer.h"
#include "host/outlook/Explorers.h"
#include "host/outlook/Inspector.h"
#include "host/outlook/Inspectors.h"
#include "host/outlook/Item.h"
#include "host/outlook/Items.h"
#include "host/outlook/OptionsDialog.h"
#include "host/outlook/Pages.h"
#include "host/subclass/TVLSubclasser.h"
#include "host/subclass/WindowMessages.h"
#include "host/win/WindowManager.h"

namespace {

class WindowsTest : public OutlookFixture {};

TEST_F(WindowsTest, AClosingExplorerLeavesTheCollectionBeforeItsCloseEvent) {
  std::vector<std::shared_ptr<ol::Explorer>> opened;
  auto s0 = app->Explorers()->NewExplorer.Subscribe(
      [&](const std::shared_ptr<ol::Explorer>& e) { opened.push_back(e); });
  // Both ways of opening raise NewExplorer.
  auto first = app->OpenExplorer(Default(ol::olFolderInbox));
  auto second = Default(ol::olFolderCalendar)->GetExplorer(1);
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_EQ(app->Explorers()->Item(2), second);
  // The second explorer is Item(2) in the collection, which is indexed from 1, yet the first stays
  // the active one.
  EXPECT_EQ(app->ActiveExplorer(), first);

  std::int32_t countInClose = -1;
  bool stillListed = true;
  // Records the collection as it stands during CloseEvent. A count of 1, with Item(1) no longer
  // first, shows that removal happens before the event.
  auto s = first->CloseEvent.Subscribe([&] {
    countInClose = app->Explorers()->Count();
    stillListed = app->Explorers()->Item(1) == first;
  });
  first->Close();
  EXPECT_EQ(countInClose, 1);
  EXPECT_FALSE(stillListed);
  EXPECT_FALSE(app->ActiveExplorer());  // the active one has gone; none was activated since
  first->Close();                       // a second close does nothing
  EXPECT_EQ(app->Explorers()->Count(), 1);
}

// Closing the active window brings the one activated before it that is
// still open to the front, with its Activate; a window closed behind the
// active one, or a hidden one, activates nothing.
TEST_F(WindowsTest, ClosingTheActiveWindowActivatesTheOneBeforeIt) {
  auto inbox = app->OpenExplorer(Default(ol::olFolderInbox));
  auto calendar = app->OpenExplorer(Default(ol::olFolderCalendar));
  // Opened through GetExplorer and never shown, so it is the hidden window that closing must never
  // activate.
  auto hidden = Default(ol::olFolderTasks)->GetExplorer(1);
  auto item = ns->GetItemFromID(b.AddItem(Store(ol::olFolderInbox), "IPM.Note", "x")->EntryID());
  // Display makes the inspector the active window.
  item->Display();
  auto inspector = item->GetInspector();
  std::vector<std::string> activated;
  auto s1 = inbox->Activate.Subscribe([&] { activated.push_back("Inbox"); });
  auto s2 = calendar->Activate.Subscribe([&] { activated.push_back("Calendar"); });
  auto s3 = hidden->Activate.Subscribe([&] { activated.push_back("Tasks"); });
  auto s4 = inspector->Activate.Subscribe([&] { activated.push_back("inspector"); });
  std::vector<std::string> closed;
  auto s5 = inspector->CloseEvent.Subscribe(
      [&] { closed.push_back("inspector, " + std::to_string(activated.size())); });

  // Each step closes one window and gives the Activate events expected and the active window left
  // afterwards.
  struct Step {
    std::function<void()> close;
    std::vector<std::string> activated;
    com::ObjectPtr active;
  } steps[] = {
      {[&] { inspector->Close(ol::olDiscard); }, {"Calendar"}, calendar},
      {[&] { inbox->Close(); }, {}, calendar},
      {[&] { calendar->Close(); }, {}, nullptr},
  };
  // Closing the inspector activates Calendar, the most recently activated window still open.
  // Closing Inbox, behind the active window, activates nothing. Closing Calendar leaves no active
  // window, since hidden Tasks is skipped.
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    activated.clear();
    steps[i].close();
    EXPECT_EQ(activated, steps[i].activated);
    EXPECT_EQ(app->ActiveWindow(), steps[i].active);
  }
  // The inspector's CloseEvent saw 0 activations, so Calendar's Activate came after that event.
  EXPECT_EQ(closed, std::vector<std::string>{"inspector, 0"})
      << "the next window comes after the Close event";
}

TEST_F(WindowsTest, ClosingAnInspectorClosesItsItemFirstAndAnItemCanCancel) {
  auto item = ns->GetItemFromID(b.AddItem(Store(ol::olFolderInbox), "IPM.Note", "x")->EntryID());
  item->Display();
  auto insp = app->Inspectors()->Item(1);
  EXPECT_EQ(item->GetInspector(), insp);  // one inspector per item
  EXPECT_EQ(app->ActiveWindow(), insp);

  std::vector<std::string> order;
  bool cancel = true;
  // The item's Close event takes a flag; setting it cancels the close of the inspector showing the
  // item.
  auto s1 = item->CloseEvent.Subscribe([&](bool* c) {
    order.push_back("item");
    *c = cancel;
  });
  auto s2 = insp->CloseEvent.Subscribe(
      [&] { order.push_back("inspector:" + std::to_string(app->Inspectors()->Count())); });
  // Cancelled by the item, the inspector's own event never fires and the inspector stays open.
  insp->Close(ol::olDiscard);
  EXPECT_EQ(order, std::vector<std::string>{"item"});
  EXPECT_TRUE(insp->IsOpen());

  cancel = false;
  insp->Close(ol::olDiscard);
  // Not cancelled, the item event fires again, and then the inspector's event fires with the
  // Inspectors collection already at 0.
  EXPECT_EQ(order, (std::vector<std::string>{"item", "item", "inspector:0"}));
  EXPECT_FALSE(app->ActiveWindow());
}

TEST_F(WindowsTest, EachWindowHasCommandBarsOfItsKindAndItsOpeningAndClosingCanFail) {
  auto explorer = app->OpenExplorer(Default(ol::olFolderInbox));
  auto inspector = app->CreateItem(ol::olMailItem)->GetInspector();
  EXPECT_EQ(explorer->CommandBars()->Parent(), explorer);
  EXPECT_EQ(explorer->CommandBars()->Kind(), office::WindowKind::Explorer);
  EXPECT_EQ(inspector->CommandBars()->Kind(), office::WindowKind::Inspector);
  // The late-bound CommandBars returns the same object as the direct call.
  EXPECT_EQ(com::CallByName(inspector, "CommandBars").AsObject(), inspector->CommandBars());

  // Makes the next open fail with number 5. The failed open adds no explorer, and the failed close
  // below leaves the inspector open.
  session->Faults().FailNext(mapi::Op::OpenWindow, 5);
  EXPECT_EQ(com::ErrorNumberOf([&] { Default(ol::olFolderCalendar)->GetExplorer(1); }), 5);
  EXPECT_EQ(app->Explorers()->Count(), 1);
  session->Faults().FailNext(mapi::Op::CloseWindow, 5);
  EXPECT_EQ(com::ErrorNumberOf([&] { inspector->Close(ol::olDiscard); }), 5);
  EXPECT_TRUE(inspector->IsOpen());
  // Command bar faults come from a separate injector reached through Instance(), not from the
  // session's.
  office::Faults::Instance().FailNext(office::Op::GetCommandBars, 5);
  EXPECT_EQ(com::ErrorNumberOf([&] { explorer->CommandBars(); }), 5);
  // Closes the inspector for real now that no fault is pending.
  inspector->Close(ol::olDiscard);
}

TEST_F(WindowsTest, DiscardingANewItemLeavesNothingBehind) {
  auto item = app->CreateItem(ol::olAppointmentItem);
  auto insp = item->GetInspector();
  EXPECT_EQ(app->Inspectors()->Count(), 1);
  // A discard through late-bound Close on a never-saved appointment removes its inspector and
  // stores nothing in the Calendar.
  com::CallByName(insp, "Close", {ol::olDiscard});
  EXPECT_EQ(app->Inspectors()->Count(), 0);
  EXPECT_EQ(Default(ol::olFolderCalendar)->Items()->Count(), 0);
}

// Hears window message 24 of one window.
class WindowWatcher : public subclass::ISubclass {
 public:
  // Called with each show message's wParam.
  explicit WindowWatcher(std::function<void(std::int32_t)> onShow) : m_OnShow(std::move(onShow)) {}
  // The response is fixed at 0 and any value set is ignored.
  std::int32_t MsgResponse() override { return 0; }
  void SetMsgResponse(std::int32_t) override {}
  // Passes on only show messages, where wParam is nonzero for shown and 0 for hidden; every other
  // message is ignored, and each call returns 0.
  std::int32_t WindowProc(std::int32_t, std::int32_t iMsg, std::int32_t wParam, std::int32_t) override {
    if (iMsg == subclass::WindowMessages::WM_SHOWWINDOW) m_OnShow(wParam);
    return 0;
  }

 private:
  std::function<void(std::int32_t)> m_OnShow;
};

TEST_F(WindowsTest, AShownInspectorsWindowIsHiddenAfterItsCloseEvent) {
  // Resets the static WindowMessages state before and after, so hooks from this test do not reach
  // others.
  subclass::WindowMessages::Reset();
  std::vector<std::string> order;
  auto watcher = std::make_shared<WindowWatcher>([&](std::int32_t wParam) {
    order.push_back("shown " + std::to_string(wParam) + ", open " +
                    std::to_string(app->Inspectors()->Count()));
  });
  // Runs once with the inspector displayed and once with it never shown.
  for (bool shown : {true, false}) {
    SCOPED_TRACE(shown);
    order.clear();
    auto item = app->CreateItem(ol::olNoteItem);
    if (shown) item->Display();
    auto insp = item->GetInspector();
    subclass::TVLSubclasser().HookMessage(watcher, insp->GetWindow(), subclass::WindowMessages::WM_SHOWWINDOW,
                                          true);
    auto s = insp->CloseEvent.Subscribe([&] { order.push_back("close"); });
    insp->Close(ol::olDiscard);
    insp->Close(ol::olDiscard);  // closed already: nothing more
    // A window never shown is not hidden either.
    auto expected =
        shown ? std::vector<std::string>{"close", "shown 0, open 0"} : std::vector<std::string>{"close"};
    // When displayed, the hide message comes after CloseEvent, with the Inspectors collection
    // already empty.
    EXPECT_EQ(order, expected);
  }
  subclass::WindowMessages::Reset();
}

TEST_F(WindowsTest, AnInspectorsWindowHandleCanBeRefused) {
  auto insp = app->CreateItem(ol::olNoteItem)->GetInspector();
  EXPECT_NE(insp->GetWindow(), 0);
  // Handles are nonzero and differ from one inspector to the next.
  EXPECT_NE(insp->GetWindow(), app->CreateItem(ol::olNoteItem)->GetInspector()->GetWindow());
  // While the window is marked unavailable, GetWindow fails with errFail.
  insp->SetWindowUnavailable(true);
  EXPECT_EQ(com::ErrorNumberOf([&] { insp->GetWindow(); }), mapi::errFail);
  insp->SetWindowUnavailable(false);
  // A handle set to 0 is returned as 0 rather than raising an error.
  insp->SetWindowHandle(0);
  EXPECT_EQ(insp->GetWindow(), 0);
}

TEST_F(WindowsTest, TheClientsWindowsShareOneHandleSpaceWithEveryOtherWindow) {
  const win::HWND form = win::WindowManager::Instance().Create(nullptr);  // a form's window, say
  auto explorer = app->OpenExplorer(Default(ol::olFolderInbox));
  auto insp = app->CreateItem(ol::olNoteItem)->GetInspector();
  // A set built from the three handles must hold 3 entries, so all three are distinct.
  const std::int32_t handles[] = {form, explorer->HWnd(), insp->GetWindow()};
  EXPECT_EQ(std::set<std::int32_t>(std::begin(handles), std::end(handles)).size(), 3u);
  EXPECT_TRUE(win::IsWindow(explorer->HWnd()));
  EXPECT_TRUE(win::IsWindow(insp->GetWindow()));
  // Kept before the close, so the closed inspector's handle can be checked without asking it
  // again.
  const auto inspectorWindow = insp->GetWindow();
  explorer->Close();
  insp->Close(ol::olDiscard);
  EXPECT_FALSE(win::IsWindow(explorer->HWnd()));  // a closed window is gone
  EXPECT_FALSE(win::IsWindow(inspectorWindow));
  // The form window was made directly through WindowManager, so the test destroys it itself.
  win::WindowManager::Instance().Destroy(form);
}

TEST_F(WindowsTest, OptionsDialogHandsPagesToItsHandlers) {
  auto s = app->OptionsPagesAdd.Subscribe(
      [](const std::shared_ptr<ol::Pages>& pages) { pages->Add(std::make_shared<com::Object>(), "Add-in"); });
  auto first = app->ShowOptionsDialog();
  auto second = app->ShowOptionsDialog();
  EXPECT_EQ(first->Count(), 1);
  EXPECT_EQ(first->Caption(1), "Add-in");
  EXPECT_NE(first->Item(1), second->Item(1));
}

// A page that notes what the dialog asks of it.
class NotingPage : public ol::PropertyPage {
 public:
  // Holds the journal by reference, so the journal must outlive the page.
  explicit NotingPage(std::vector<std::string>& journal) : m_Journal(journal) {}
  void GetPageInfo(std::string&, std::int32_t&) override { m_Journal.push_back("GetPageInfo"); }
  bool Dirty() override {
    m_Journal.push_back("Dirty");
    return dirty;
  }
  void Apply() override { m_Journal.push_back("Apply"); }
  // The dialog detaches the page by passing a null site, which is journaled as NoSite.
  void SetPageSite(ol::PropertyPageSite* Site) override {
    site = Site;
    m_Journal.push_back(Site ? "Site" : "NoSite");
  }
  void ShowPage() override { m_Journal.push_back("Show"); }
  void HidePage() override { m_Journal.push_back("Hide"); }
  // The answer Dirty gives, set by each case before the dialog asks.
  bool dirty = false;
  ol::PropertyPageSite* site = nullptr;

 private:
  std::vector<std::string>& m_Journal;
};

TEST_F(WindowsTest, OptionsDialogShowsItsPagesAppliesThemAndHidesThemAsItCloses) {
  std::vector<std::string> journal;
  std::shared_ptr<NotingPage> page;
  auto s = app->OptionsPagesAdd.Subscribe([&](const std::shared_ptr<ol::Pages>& pages) {
    page = std::make_shared<NotingPage>(journal);
    pages->Add(page, "Add-in");
    pages->Add(std::make_shared<com::Object>(), "Other");  // not a property page: left alone
  });
  struct Case {
    const char* name;
    bool changed;
    std::function<void(ol::OptionsDialog&)> user;
    // OK applies and closes even when the page is not dirty. Cancel and the client exiting close
    // without Apply. Apply with nothing changed does nothing and leaves the dialog open.
    std::vector<std::string> asked;  // after showing
  } cases[] = {
      {"OK", false, [](ol::OptionsDialog& d) { d.SimulateOK(); }, {"Dirty", "Apply", "Hide", "NoSite"}},
      {"Cancel", true, [](ol::OptionsDialog& d) { d.SimulateCancel(); }, {"Dirty", "Hide", "NoSite"}},
      {"Apply, then OK",
       true,
       [](ol::OptionsDialog& d) {
         d.SimulateApply();
         d.SimulateOK();
       },
       {"Dirty", "Apply", "Apply", "Hide", "NoSite"}},
      {"Apply unchanged", false, [](ol::OptionsDialog& d) { d.SimulateApply(); }, {"Dirty"}},
      {"the client exits",
       false,
       [this](ol::OptionsDialog&) { app->SimulateExit(); },
       {"Dirty", "Hide", "NoSite"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    journal.clear();
    app->ShowOptionsDialog();
    auto dialog = app->OptionsDialogShown();
    ASSERT_NE(dialog, nullptr);
    // Showing the dialog gives the page its site and then shows it.
    EXPECT_EQ(journal, (std::vector<std::string>{"Site", "Show"}));
    ASSERT_EQ(page->site, dialog.get());
    journal.clear();
    page->dirty = c.changed;
    // OnStatusChange makes the dialog ask Dirty once, which journals the leading "Dirty", and sets
    // ApplyEnabled from the answer.
    page->site->OnStatusChange();
    EXPECT_EQ(dialog->ApplyEnabled(), c.changed);
    c.user(*dialog);
    EXPECT_EQ(journal, c.asked);
    // Only "Apply unchanged" leaves the dialog open, and the next line cancels it so the next case
    // starts with none shown.
    EXPECT_EQ(app->OptionsDialogShown() == nullptr, c.name != std::string("Apply unchanged"));
    if (auto open = app->OptionsDialogShown()) open->SimulateCancel();
  }
}

}  // namespace
