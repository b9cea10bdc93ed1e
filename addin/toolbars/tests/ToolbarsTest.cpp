// The add-in's command bar: where it shows, switching its buttons on and
// off, the buttons on inspectors by setting, and what each button does for
// the contacts of the window.
#include <gtest/gtest.h>

#include <functional>

#include "addin/letters/WordLetterHandler.h"
#include "addin/toolbars/tests/ToolbarsFixture.h"
#include "host/office/CommandBarControls.h"
#include "host/outlook/Constants.h"
#include "host/outlook/Inspectors.h"
#include "host/outlook/JournalItem.h"
#include "host/outlook/Link.h"
#include "host/outlook/Links.h"
#include "host/win/MessageBox.h"
#include "host/word/Document.h"
#include "host/word/Documents.h"
#include "host/word/LetterContent.h"
#include "host/word/Variable.h"
#include "host/word/Variables.h"
#include "testsupport/ScopedClass.h"

namespace {

using ToolbarsTest = ToolbarsFixture;

const std::vector<std::string> kTags = {"PLH_PhoneCall", "PLH_Email",       "PLH_FileLink",
                                        "PLH_Note",      "PLH_Appointment", "PLH_Letter"};

// The journal entry a click opened for the user to complete.
std::shared_ptr<ol::JournalItem> OpenedEntry(ol::Application& app) {
  auto inspector = app.ActiveInspector();
  return inspector ? std::dynamic_pointer_cast<ol::JournalItem>(inspector->CurrentItem()) : nullptr;
}

std::vector<std::string> LinkNames(ol::Item& item) {
  std::vector<std::string> names;
  for (int i = 1; i <= item.Links()->Count(); ++i) names.push_back(item.Links()->Item(i)->Name());
  return names;
}

TEST_F(ToolbarsTest, TheBarShowsOnlyWhereTheWindowShowsATrackedFolderOrOneOfItsItems) {
  StartWithButtons();
  struct Row {
    const char* window;
    std::function<com::ObjectPtr()> open;
    bool shown;
  } rows[] = {
      {"explorer on a tracked folder", [&] { return ExplorerOn(clients); }, true},
      {"explorer on an empty tracked folder", [&] { return ExplorerOn(prospects); }, false},
      {"explorer on an untracked folder", [&] { return ExplorerOn(contacts); }, false},
      {"explorer whose selection starts with a tracked contact",
       [&] {
         auto e = ExplorerOn(inbox);
         Select(e, {ruth, olga});
         return e;
       },
       true},
      {"explorer on a tracked folder, its selection starting with an untracked contact",
       [&] {
         auto e = ExplorerOn(clients);
         Select(e, {olga, ruth});
         return e;
       },
       false},
      {"inspector of a tracked contact", [&] { return InspectorOf(ruth); }, true},
      {"inspector of an untracked contact", [&] { return InspectorOf(olga); }, false},
      {"inspector of a mail", [&] { return InspectorOf(b.AddItem(inbox, "IPM.Note", "Offer")); }, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.window);
    auto window = r.open();
    ASSERT_EQ(BarCount(window, "PLH"), 1);
    EXPECT_EQ(BarShown(window), r.shown);
  }
  EXPECT_TRUE(log.errors.empty());
}

TEST_F(ToolbarsTest, SwitchingTheButtonsOffAndOnLeavesExactlyOneBarAndOneManager) {
  auto explorer = ExplorerOn(clients);
  auto watchers = [&] { return app->Explorers()->NewExplorer.Count(); };
  StartToolbars();
  // Declared, not made: nothing shows until the user switches the buttons on.
  EXPECT_EQ(BarCount(explorer, "PLH"), 0);
  EXPECT_EQ(watchers(), 1u);

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    SwitchButtons(true);
    ASSERT_EQ(BarCount(explorer, "PLH"), 1);
    auto bar = BarsOf(explorer)->Item("PLH");
    EXPECT_TRUE(bar->Visible());
    EXPECT_EQ(bar->Position(), office::BarTop);
    std::vector<std::string> captions;
    for (int i = 1; i <= bar->Controls()->Count(); ++i)
      captions.push_back(bar->Controls()->Item(i)->Caption());
    EXPECT_EQ(captions, (std::vector<std::string>{"Phone Call", "Email", "File Link", "Note", "Appointment",
                                                  "Letter"}));
    // The manager that the start made is gone with its window watch.
    EXPECT_EQ(watchers(), 1u);

    SwitchButtons(false);
    EXPECT_EQ(BarCount(explorer, "PLH"), 0);
    for (const auto& tag : kTags) EXPECT_TRUE(Instances(explorer, tag).empty()) << tag;
    EXPECT_EQ(watchers(), 0u);
  }

  SwitchButtons(true);
  // Other settings change nothing of the bar.
  ChangeSettings([](RegSettings& s) { s.SetShowPLH2ButtonsOnInspectors(true); });
  auto later = ExplorerOn(clients);
  for (const auto& window : {com::ObjectPtr(explorer), com::ObjectPtr(later)}) {
    EXPECT_EQ(BarCount(window, "PLH"), 1);
    for (const auto& tag : kTags) EXPECT_TRUE(Button(window, tag)) << tag;
  }
  EXPECT_EQ(watchers(), 1u);
  EXPECT_TRUE(log.errors.empty());

  // The add-in stops: its manager goes, the bar stays for the next start.
  addin->KillStep();
  EXPECT_EQ(watchers(), 0u);
  EXPECT_EQ(BarCount(later, "PLH"), 1);
}

TEST_F(ToolbarsTest, ABarMadeInAnEarlierSessionIsFoundAndStaysHiddenWhileTheButtonsAreOff) {
  StartWithButtons();
  NextSession();
  StartToolbars(false);
  auto explorer = ExplorerOn(clients);
  ASSERT_EQ(BarCount(explorer, "PLH"), 1);
  EXPECT_FALSE(BarsOf(explorer)->Item("PLH")->Visible());

  // On again at the next start: the manager finds the buttons and hears them.
  NextSession();
  StartToolbars(true);
  auto next = ExplorerOn(clients);
  EXPECT_TRUE(BarShown(next));
  Select(next, {ruth});
  Click(next, "PLH_Note");
  ASSERT_TRUE(app->ActiveInspector());
  EXPECT_EQ(std::dynamic_pointer_cast<ol::JournalItem>(app->ActiveInspector()->CurrentItem())->Type(),
            "Note");
}

// Buttons switched on where the options page did not install them are made
// as the command bar starts; found as declared, nothing is installed again.
TEST_F(ToolbarsTest, AtTheStartButtonsSwitchedOnButMissingFromTheWindowsAreInstalled) {
  struct Row {
    const char* what;
    std::function<void()> earlier;  // what earlier sessions left
    bool onInspectors;
    bool installs;
  } rows[] = {
      {"switched on before the first start", [] {}, false, true},
      {"installed in an earlier session",
       [&] {
         StartWithButtons();
         NextSession();
       },
       false, false},
      {"the saved layout lost",
       [&] {
         StartWithButtons();
         NextSession();
         office::SavedLayout::Instance().Reset();
       },
       false, true},
      {"buttons on inspectors asked for outside the options page",
       [&] {
         StartWithButtons();
         NextSession();
       },
       true, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    r.earlier();
    Configure([&](RegSettings& s) { s.SetShowPLH2ButtonsOnInspectors(r.onInspectors); });
    // The user's windows: as the client opens them, from the saved layout.
    auto explorer = ExplorerOn(clients);
    auto inspector = InspectorOf(ruth);
    // An installation replaces the bar with a new one.
    const auto found = BarCount(explorer, "PLH") == 1 ? BarsOf(explorer)->Item("PLH") : nullptr;
    StartToolbars(true);
    ASSERT_EQ(BarCount(explorer, "PLH"), 1);
    EXPECT_EQ(BarsOf(explorer)->Item("PLH") != found, r.installs);

    inspector->Display();
    EXPECT_TRUE(BarShown(inspector));
    Select(explorer, {ruth});
    EXPECT_TRUE(BarShown(explorer));
    for (const auto& tag : kTags) {
      EXPECT_EQ(Instances(explorer, tag).size(), 1u) << tag;
      EXPECT_EQ(Instances(inspector, tag).size(), r.onInspectors ? 1u : 0u) << tag;
    }
    Click(explorer, "PLH_PhoneCall");
    ASSERT_TRUE(app->ActiveInspector());
    auto entry = std::dynamic_pointer_cast<ol::JournalItem>(app->ActiveInspector()->CurrentItem());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Type(), "Phone Call");
    entry->GetInspector()->Close(ol::olDiscard);
    EXPECT_TRUE(log.errors.empty());

    // The next row starts on a client with no window and no saved bar.
    NextSession();
    inspector->Close(ol::olDiscard);
    explorer->Close();
    office::SavedLayout::Instance().Reset();
  }
}

// Buttons on inspectors switched on or off while the buttons are on are
// made or deleted at once, as switching all the buttons is: in the
// inspectors open now and in those of later sessions.
TEST_F(ToolbarsTest, ChangingTheButtonsOnInspectorsMakesOrDeletesThemAtOnce) {
  auto explorer = ExplorerOn(clients);
  for (const bool onInspectors : {true, false}) {
    SCOPED_TRACE(onInspectors ? "switched on" : "switched off");
    Configure([&](RegSettings& s) { s.SetShowPLH2ButtonsOnInspectors(!onInspectors); });
    StartWithButtons();
    auto open = InspectorOf(ruth);
    const std::size_t buttons = onInspectors ? 1 : 0;
    ASSERT_EQ(Instances(open, "PLH_Note").size(), 1 - buttons);
    ChangeSettings([&](RegSettings& s) { s.SetShowPLH2ButtonsOnInspectors(onInspectors); });
    for (const auto& tag : kTags) EXPECT_EQ(Instances(open, tag).size(), buttons) << tag;

    NextSession();
    StartToolbars(true);
    auto later = InspectorOf(sam);
    for (const auto& tag : kTags) EXPECT_EQ(Instances(later, tag).size(), buttons) << tag;
    if (onInspectors) {
      Click(later, "PLH_Note");
      ASSERT_TRUE(app->ActiveInspector());
      auto entry = std::dynamic_pointer_cast<ol::JournalItem>(app->ActiveInspector()->CurrentItem());
      ASSERT_TRUE(entry);
      EXPECT_EQ(LinkNames(*entry), std::vector<std::string>{"Sam Okafor"});
      entry->GetInspector()->Close(ol::olDiscard);
    }
    EXPECT_EQ(BarCount(later, "PLH"), 1);
    for (const auto& tag : kTags) EXPECT_EQ(Instances(explorer, tag).size(), 1u) << tag;
    later->Close(ol::olDiscard);
    open->Close(ol::olDiscard);
    NextSession();
  }
  EXPECT_TRUE(log.errors.empty());
}

TEST_F(ToolbarsTest, InspectorsGetTheButtonsOnlyWhenAskedAndNotOnThe2000Release) {
  StartToolbars();
  struct Row {
    bool onInspectors;
    const char* version;
    std::size_t buttons;
  } rows[] = {{false, "11.0.0.8169", 0}, {true, "11.0.0.8169", 1}, {true, "9.0.0.2711", 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.version) + (r.onInspectors ? ", asked" : ", not asked"));
    SwitchButtons(false);
    app->SetVersion(r.version);
    ChangeSettings([&](RegSettings& s) {
      s.SetShowPLH2ButtonsOnInspectors(r.onInspectors);
      s.SetShowPLH2Buttons(true);
    });
    auto inspector = InspectorOf(ruth);
    EXPECT_EQ(BarCount(inspector, "PLH"), 1);  // the bar itself is for every window
    for (const auto& tag : kTags) EXPECT_EQ(Instances(inspector, tag).size(), r.buttons) << tag;
    inspector->Close(ol::olDiscard);
  }
}

TEST_F(ToolbarsTest, PhoneCallAndNoteOpenAJournalEntryOfTheirTypeLinkedToTheWindowsContacts) {
  Configure([](RegSettings& s) { s.SetShowPLH2ButtonsOnInspectors(true); });
  StartWithButtons();
  auto explorer = ExplorerOn(clients);
  struct Row {
    const char* tag;
    bool inInspector;
    const char* type;
    std::vector<std::string> links;
  } rows[] = {
      {"PLH_PhoneCall", false, "Phone Call", {"Ruth Ames", "Sam Okafor"}},
      {"PLH_Note", false, "Note", {"Ruth Ames", "Sam Okafor"}},
      // In an inspector, only the contact it shows.
      {"PLH_PhoneCall", true, "Phone Call", {"Ruth Ames"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.tag) + (r.inInspector ? " in an inspector" : " in an explorer"));
    com::ObjectPtr window = explorer;
    if (r.inInspector) {
      window = InspectorOf(ruth);
    } else {
      Select(explorer, {ruth, b.AddItem(clients, "IPM.Note", "A mail among the contacts"), sam});
    }
    Click(window, r.tag);
    auto entry = OpenedEntry(*app);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Type(), r.type);
    EXPECT_EQ(LinkNames(*entry), r.links);
    EXPECT_EQ(entry->Companies(), "Ames Ltd");
    EXPECT_EQ(entry->Categories(), "Key customers");
    // The user completes and saves it; nothing is saved for them.
    EXPECT_FALSE(entry->HeldMessage()->IsSaved());
    entry->GetInspector()->Close(ol::olDiscard);
    if (r.inInspector) std::dynamic_pointer_cast<ol::Inspector>(window)->Close(ol::olDiscard);
  }
  EXPECT_TRUE(log.errors.empty());
}

TEST_F(ToolbarsTest, EmailFileLinkAndAppointmentRunTheClientsOwnCommands) {
  StartWithButtons();
  auto explorer = ExplorerOn(clients);
  std::vector<std::int32_t> ran;
  auto sink = BarsOf(explorer)->ActionRun.Subscribe([&](const std::shared_ptr<office::CommandBarControl>& c) {
    if (c->BuiltIn()) ran.push_back(c->Id());
  });
  Select(explorer, {ruth});
  for (const auto& [tag, id] :
       {std::pair{"PLH_Email", 1978}, std::pair{"PLH_FileLink", 5418}, std::pair{"PLH_Appointment", 5433}}) {
    SCOPED_TRACE(tag);
    ran.clear();
    Click(explorer, tag);
    EXPECT_EQ(ran, std::vector<std::int32_t>{id});
  }
  EXPECT_FALSE(app->ActiveInspector());
}

TEST_F(ToolbarsTest, AClickWithoutAContactInTheWindowDoesNothing) {
  StartWithButtons();
  auto explorer = ExplorerOn(clients);
  std::vector<std::int32_t> ran;
  auto sink = BarsOf(explorer)->ActionRun.Subscribe([&](const std::shared_ptr<office::CommandBarControl>& c) {
    if (c->BuiltIn()) ran.push_back(c->Id());
  });
  for (const auto& selection : {std::vector<std::shared_ptr<mapi::Message>>{},
                                std::vector{b.AddItem(clients, "IPM.Note", "Offer"), ruth}}) {
    Select(explorer, selection);
    for (const auto& tag : kTags) Click(explorer, tag);
  }
  EXPECT_FALSE(app->ActiveInspector());
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(word::Application::Running().empty());
  EXPECT_TRUE(log.errors.empty());
}

TEST_F(ToolbarsTest, ThirtyOrMoreSelectedItemsAreLinkedOnlyOnceTheUserAgrees) {
  StartWithButtons();
  auto explorer = ExplorerOn(clients);
  std::vector<std::shared_ptr<mapi::Message>> many = {ruth, sam};
  while (many.size() < 31) many.push_back(Contact("Client " + std::to_string(many.size()), ""));
  struct Row {
    std::size_t selected;
    std::int32_t answer;  // 0: no question
    std::size_t linked;
  } rows[] = {{29, 0, 29}, {30, win::vbOK, 30}, {31, win::vbCancel, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.selected);
    win::MessageBoxes::Instance().Reset();
    if (r.answer) win::MessageBoxes::Instance().QueueAnswer(r.answer);
    Select(explorer, std::vector(many.begin(), many.begin() + static_cast<std::ptrdiff_t>(r.selected)));
    Click(explorer, "PLH_PhoneCall");
    const auto& shown = win::MessageBoxes::Instance().Shown();
    ASSERT_EQ(shown.size(), r.answer ? 1u : 0u);
    if (r.answer) {
      EXPECT_EQ(
          shown[0].prompt,
          "Are you sure you want to link all these items?  Note that due to an Outlook limitation, selecting "
          "too many items can cause the action to fail.");
      EXPECT_EQ(shown[0].title, "Tallyweave");
      EXPECT_EQ(shown[0].style & 7, win::vbOKCancel);
    }
    // Refused or not, the entry opens.
    auto entry = OpenedEntry(*app);
    ASSERT_TRUE(entry);
    EXPECT_EQ(static_cast<std::size_t>(entry->Links()->Count()), r.linked);
    entry->GetInspector()->Close(ol::olDiscard);
  }
}

TEST_F(ToolbarsTest, TheLetterButtonOpensALetterToTheContactNamingItsJournalAndSubject) {
  StartWithButtons();
  auto explorer = ExplorerOn(clients);
  Select(explorer, {ruth});
  Click(explorer, "PLH_Letter");

  auto running = word::Application::Running();
  ASSERT_EQ(running.size(), 1u);
  EXPECT_TRUE(running[0]->Visible());
  ASSERT_EQ(running[0]->Documents()->Count(), 1);
  auto doc = running[0]->Documents()->Item(1);
  EXPECT_TRUE(doc->AttachedTemplate().ends_with("/PLH Letter.dot")) << doc->AttachedTemplate();
  auto variable = [&](const char* name) { return doc->Variables()->Item(name)->Value(); };
  EXPECT_EQ(variable(WordLetterHandler::kLogTo), clientsJournal->EntryID());
  EXPECT_EQ(variable(WordLetterHandler::kLinkTo), ruth->EntryID());
  EXPECT_EQ(variable(WordLetterHandler::kSubject), "Letter to Ruth Ames on 2024-03-05");
  ASSERT_TRUE(doc->LetterWizardOpen());
  auto letter = doc->WizardContent();
  EXPECT_EQ(letter->RecipientName(), "Ruth Ames");
  EXPECT_EQ(letter->RecipientAddress(), "4 Mill Lane");
  EXPECT_EQ(letter->SalutationType(), word::wdSalutationBusiness);
  EXPECT_EQ(letter->SenderName(), "Ann Baker");
  EXPECT_TRUE(log.errors.empty());

  // A contact whose folderset names no journal gets no letter; the failure is logged.
  word::Application::QuitAll();
  Select(explorer, {});
  auto prospectsExplorer = ExplorerOn(prospects);
  Select(prospectsExplorer, {b.AddContact(prospects, "Pat Lee", "pat@lee.example")});
  win::MessageBoxes::Instance().Reset();
  Click(prospectsExplorer, "PLH_Letter");
  EXPECT_TRUE(word::Application::Running().empty());
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0].Module, "Toolbars");
  EXPECT_EQ(log.errors[0].Procedure, "DeckWarden_ButtonClicked");
  // The user who clicked is told, as after any action of theirs that fails.
  const auto& shown = win::MessageBoxes::Instance().Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Tallyweave");
  EXPECT_EQ(shown[0].style & win::vbCritical, win::vbCritical);
  EXPECT_NE(shown[0].prompt.find(log.errors[0].Message), std::string::npos) << shown[0].prompt;
}

// A folderset's journal that the user deleted lies in Deleted Items, where a
// letter filed would go when that is emptied: the click is refused before
// the user writes a word, and the user is told why and what to do, with no
// word of a fault in the client. Once the folder is restored, the button
// works again.
TEST_F(ToolbarsTest, TheLetterButtonRefusesAJournalInDeletedItems) {
  auto projects = b.AddFolder(box->RootFolder(), "Projects", mapi::olMailItem);
  auto projectsJournal = b.AddFolder(projects, "Projects Journal", mapi::olJournalItem);
  Configure([&](RegSettings& s) {
    s.JournalFolderEntryIDs()->Item(1) = projectsJournal->EntryID();
    s.JournalFolderStoreIDs()->Item(1) = box->StoreID();
  });
  StartWithButtons();
  projects->MoveTo(box->DefaultFolder(mapi::olFolderDeletedItems));
  auto explorer = ExplorerOn(clients);
  Select(explorer, {ruth});
  Click(explorer, "PLH_Letter");

  EXPECT_TRUE(word::Application::Running().empty());
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0].Number, mapi::errMovedOrDeleted);
  const auto& shown = win::MessageBoxes::Instance().Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Tallyweave");
  EXPECT_EQ(shown[0].style, win::vbOKOnly | win::vbExclamation);
  EXPECT_EQ(
      shown[0].prompt,
      "The letter cannot be filed: the journal folder Projects Journal of the contact folder Clients lies "
      "in Deleted Items, and what is filed there is lost when Deleted Items is emptied. Restore the folder "
      "from Deleted Items, or choose another journal folder for Clients in the PLH options.");

  projects->MoveTo(box->RootFolder());
  Click(explorer, "PLH_Letter");
  ASSERT_EQ(word::Application::Running().size(), 1u);
  EXPECT_EQ(word::Application::Running()[0]->Documents()->Count(), 1);
  EXPECT_EQ(shown.size(), 1u);
}

// A letter that cannot be made once the word processor has started leaves
// nothing running unseen: the word processor started for it quits with the
// half-made letter; one the user had open goes on as it was.
TEST_F(ToolbarsTest, ALetterThatFailsClosesTheWordProcessorItStarted) {
  StartWithButtons();
  auto users = word::Application::Create();
  auto own = users->Documents()->Add();
  own->TypeText("Minutes");
  auto explorer = ExplorerOn(clients);
  Select(explorer, {ruth});
  {
    testsupport::ScopedClass noUser("TVLRedemption.TVLCurrentUser",
                                    []() -> com::ObjectPtr { com::Raise(com::errCantCreateObject); });
    Click(explorer, "PLH_Letter");
  }
  EXPECT_EQ(word::Application::Running(), std::vector<std::shared_ptr<word::Application>>{users});
  EXPECT_TRUE(own->IsOpen());
  EXPECT_EQ(own->Text(), "Minutes");
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0].Number, com::errCantCreateObject);

  // The next letter is made as usual.
  Click(explorer, "PLH_Letter");
  ASSERT_EQ(word::Application::Running().size(), 2u);
  EXPECT_EQ(word::Application::Running()[1]->Documents()->Count(), 1);
}

}  // namespace
