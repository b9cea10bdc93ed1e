// Sessions around the real add-in, played in process: its library loaded as
// the client loads it, its records sent through the error-log server and
// read back from the error database afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <tuple>

#include "host/com/Connection.h"
#include "host/com/Object.h"
#include "host/com/Text.h"
#include "host/forms/ModalDriver.h"
#include "host/mapi/FaultInjector.h"
#include "host/mapi/Folder.h"
#include "host/mapi/Message.h"
#include "host/mapi/Store.h"
#include "host/outlook/Application.h"
#include "host/outlook/COMAddIn.h"
#include "host/outlook/COMAddIns.h"
#include "host/outlook/Explorers.h"
#include "host/outlook/Inspector.h"
#include "host/outlook/Item.h"
#include "host/registry/Registry.h"
#include "host/win/MessageBox.h"
#include "host/word/Application.h"
#include "host/word/Document.h"
#include "host/word/Documents.h"
#include "host/word/Variable.h"
#include "host/word/Variables.h"
#include "sandbox/ErrorLog.h"
#include "sandbox/Script.h"
#include "sandbox/SessionRunner.h"
#include "sandbox/StoreFault.h"
#include "tests/JustifiedSwallows.h"
#include "testsupport/HostState.h"
#include "testsupport/MailboxFixture.h"
#include "testsupport/OptionsPageStandIn.h"
#include "testsupport/Pictures.h"
#include "testsupport/ScopedClass.h"
#include "testsupport/ScratchFolder.h"
#include "testsupport/SwallowWatch.h"

namespace {

using sandbox::SessionRunner;

const com::Date kStart = com::Date::FromParts(2024, 5, 6, 9, 0, 0);
constexpr char kSettings[] = "Software\\Tarvello\\PLH\\";

// Every record of the session, as "KIND text".
using Lines = std::vector<std::string>;

const Lines kStartLines = {"INFO Gaining reference to Outlook application", "INFO Startup() called",
                           "INFO Creating the addin", "INFO Initializing the addin"};
// Folder monitoring watches the default folders, as the settings have it by
// default (each folder's entry identifier shown as "{}").
const Lines kMonitorLines = {"INFO Initializing MonitoredFolder for EntryID {}",
                             "INFO Successfully initialized monitoring of folder Calendar",
                             "INFO Initializing MonitoredFolder for EntryID {}",
                             "INFO Successfully initialized monitoring of folder Inbox",
                             "INFO Initializing MonitoredFolder for EntryID {}",
                             "INFO Successfully initialized monitoring of folder Journal",
                             "INFO Initializing MonitoredFolder for EntryID {}",
                             "INFO Successfully initialized monitoring of folder Sent Items",
                             "INFO Initializing MonitoredFolder for EntryID {}",
                             "INFO Successfully initialized monitoring of folder Tasks"};
// After the user's first run, the start scans the Inbox.
const Lines kInboxScanLines = {"INFO Scanning Inbox",
                               "INFO Adding task Scanning folder for items to log: Inbox",
                               "INFO Completing scan for folder 'Inbox'; reached end of messages.",
                               "INFO Removing task Scanning folder for items to log: Inbox"};
const Lines kQuitLines = {"INFO Shutting down", "INFO ParleyholdApp Quit method called, pQuitting = False",
                          "INFO Initiating scanning on folders that were delayed for processing"};

// A script's step: a mail to Ann from the address given arrives in the Inbox.
std::string MailArrives(const std::string& subject, const std::string& senderName,
                        const std::string& address) {
  return "deliver Inbox {\"class\": \"IPM.Note\", \"fields\": {\"Subject\": \"" + subject +
         "\", \"SenderName\": \"" + senderName + "\", \"SenderEmailAddress\": \"" + address +
         "\", \"SenderAddressType\": \"SMTP\"}, \"recipients\": [{\"name\": \"Ann\", \"address\": "
         "\"ann@baker.example\", \"addressType\": \"SMTP\"}]}\n";
}
// A script's step: Ruth's mail to Ann arrives in the Inbox.
const std::string kRuthsMailArrives = MailArrives("Site visit", "Ruth", "ruth@ames.example");

Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The tests log into one folder for the program (unless a test moved the
// database, and then this names where to), and each reads back only the
// records stored since its client started.
std::string& LogFolder() {
  static const testsupport::ScratchFolder forTheProgram;
  static std::string folder = forTheProgram.Root();
  return folder;
}

class AddinSessionTest : public testsupport::MailboxFixture {
 protected:
  testsupport::ScopedRegistry m_Registry;
  testsupport::ScopedMessageBoxes m_Boxes;
  testsupport::ScopedMessageLoop m_Loop;
  testsupport::ScratchFolder m_Scratch;
  testsupport::SwallowWatch m_Swallowed;
  bool m_NormalRoad = false;
  std::unique_ptr<SessionRunner> runner;

  void SetUp() override {
    runner = std::make_unique<SessionRunner>(session, sandbox::InstalledAddins(), kStart);
    Set("SOFTWARE\\Microsoft\\Office\\Outlook\\Addins\\Parleyhold.Connect\\LoadBehavior", std::int32_t{3});
    Set(std::string(kSettings) + "Logging\\LogLevel", std::int32_t{3});
    Set(std::string(kSettings) + "Logging\\LogPath", com::Variant(LogFolder()));
  }
  void TearDown() override {
    runner.reset();
    if (m_NormalRoad) {
      EXPECT_EQ(m_Swallowed.Unjustified(kJustifiedSwallows), "") << "swallowed on the normal road";
    }
  }
  // The test plays the normal road: by its end (the client's included),
  // nothing may be swallowed but where the failure is an answer.
  void OnTheNormalRoad() { m_NormalRoad = true; }

  void Set(const std::string& path, const com::Variant& value) {
    runner->SetRegistryValue("HKCU\\" + path, value);
  }

  Lines Records() const {
    Lines out;
    for (const auto& r : runner->ErrorLogRecords())
      out.push_back(std::regex_replace(r.Kind + " " + r.Text, std::regex("\\{[0-9A-F]+\\}"), "{}"));
    return out;
  }
  std::string Account() const {
    std::ostringstream out;
    runner->PrintAccount(out);
    return out.str();
  }
  // The public folder "Clients" with Ruth Ames in it, tracked with its
  // journal and its mail folder.
  struct Clients {
    std::shared_ptr<mapi::Folder> contacts, journal, mail;
  };
  Clients TrackClients() {
    auto pub = b.AddStore("Public Folders");
    const Clients c{b.AddFolder(pub->RootFolder(), "Clients", mapi::olContactItem),
                    b.AddFolder(pub->RootFolder(), "Clients Journal", mapi::olJournalItem),
                    b.AddFolder(pub->RootFolder(), "Clients Mail", mapi::olMailItem)};
    b.AddContact(c.contacts, "Ruth Ames", "ruth@ames.example");
    Set(std::string(kSettings) + "Foldersets\\Count", std::int32_t{1});
    for (const auto& [kind, folder] :
         {std::pair{"Contact", c.contacts}, std::pair{"Journal", c.journal}, std::pair{"Email", c.mail}}) {
      Set(std::string(kSettings) + "Foldersets\\" + kind + "\\EntryID\\1", com::Variant(folder->EntryID()));
      Set(std::string(kSettings) + "Foldersets\\" + kind + "\\StoreID\\1", com::Variant(pub->StoreID()));
    }
    return c;
  }

  // A shared settings file, as a policy names one, with the clients' folderset.
  std::string SharedSettingsNaming(const Clients& clients) {
    std::string elements;
    auto element = [&](const std::string& name, const std::string& value) {
      const std::string tag = std::string(kSettings) + name;
      elements += "<" + tag + ">" + value + "</" + tag + ">\r\n";
    };
    element("Foldersets\\Count", "1");
    for (const auto& [kind, folder] :
         {std::pair{"Contact", clients.contacts}, std::pair{"Journal", clients.journal},
          std::pair{"Email", clients.mail}}) {
      element(std::string("Foldersets\\") + kind + "\\EntryID\\1", folder->EntryID());
      element(std::string("Foldersets\\") + kind + "\\StoreID\\1", folder->StoreID());
    }
    return m_Scratch.Make("settings.txt", "; PLH3.0.x Settings File\r\n" + elements);
  }

  // Each mail (subject, folder) is filed in the clients' mail folder, and
  // the account shows it marked logged where it lies; nothing else is filed.
  void ExpectFiled(const Clients& clients, std::vector<std::pair<std::string, std::string>> mails) {
    std::vector<std::string> filed, expected;
    for (const auto& m : clients.mail->Messages()) filed.push_back(m->Subject());
    for (const auto& [subject, folder] : mails) expected.push_back(subject);
    std::sort(filed.begin(), filed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filed, expected);
    const auto account = Account();
    for (const auto& [subject, folder] : mails) {
      const std::string part = "\"" + subject + "\" in " + folder + ": PLH Logged yes";
      EXPECT_NE(account.find(part), std::string::npos) << part << "\nin\n" << account;
    }
  }

  // A second folderset names a contact folder that is gone: the add-in says
  // so in its box as it starts.
  void TrackAGoneFolderToo(const Clients& clients) {
    Set(std::string(kSettings) + "Foldersets\\Count", std::int32_t{2});
    Set(std::string(kSettings) + "Foldersets\\Contact\\EntryID\\2",
        com::Variant("000000005055424C4943000000000001000000460000FFFF"));
    Set(std::string(kSettings) + "Foldersets\\Contact\\StoreID\\2",
        com::Variant(clients.contacts->GetStore()->StoreID()));
  }

  // The beginnings of the add-in's messages: an item it could not file, a
  // contact folder it lost while it ran, foldersets it could not start.
  static constexpr char kCannotFile[] = "PLH encountered an error while trying to log or route the message";
  static constexpr char kLostFolder[] = "PLH has lost its connection to the folder shown below.";
  static constexpr char kCannotReach[] = "PLH cannot reach the contact folders shown below for the moment.";
  static constexpr char kCannotConnect[] = "PLH cannot connect to one or more contact folders.";
  // The message boxes shown, in order: each begins with its text and names
  // what it concerns (when that is given).
  struct Box {
    std::string begins, names;
  };
  void ExpectBoxes(const std::vector<Box>& boxes) {
    const auto& shown = win::MessageBoxes::Instance().Shown();
    ASSERT_EQ(shown.size(), boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      EXPECT_EQ(shown[i].prompt.rfind(boxes[i].begins, 0), 0u) << shown[i].prompt;
      EXPECT_NE(shown[i].prompt.find(boxes[i].names), std::string::npos) << shown[i].prompt;
    }
  }

  // The script's play ends at the line given, which fails for the reason given.
  void ExpectPlayFails(const std::string& text, int line, const std::string& why) {
    // Held past the play: the failure names its step in it.
    const auto script = sandbox::SessionScript::Read(text);
    try {
      runner->Play(script);
      ADD_FAILURE() << "played";
    } catch (const SessionRunner::StepFailed& failed) {
      EXPECT_EQ(failed.Step.Line, line);
      try {
        std::rethrow_exception(failed.Error);
      } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), why);
      }
    }
  }
};

TEST_F(AddinSessionTest, TheAddinStartsAndStopsAsTheClientDoes) {
  OnTheNormalRoad();
  struct Row {
    const char* what;
    SessionRunner::StartOptions start;
    bool unload;
    Lines lines;
  } rows[] = {
      {"connected during the client's start-up, on the user's first run",
       {ol::cmStartup, true, ""},
       false,
       Lines{"INFO Gaining reference to Outlook application",
             "INFO IDTExtensibility2_OnStartupComplete fired", "INFO Startup() called",
             "INFO Creating the addin", "INFO Initializing the addin"} +
           kMonitorLines + kQuitLines},
      {"connected once the client had started",
       {ol::cmAfterStartup, true, ""},
       false,
       kStartLines + kMonitorLines + kInboxScanLines + kQuitLines},
      {"unloaded by the user",
       {ol::cmAfterStartup, true, ""},
       true,
       kStartLines + kMonitorLines + kInboxScanLines + kQuitLines},
      {"no window at the start",
       {ol::cmStartup, false, ""},
       false,
       {"INFO Gaining reference to Outlook application", "INFO IDTExtensibility2_OnStartupComplete fired",
        "INFO Startup() called", "WARNING Outlook opened with no windows"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    runner.reset();  // one runner at a time: each takes the clock over
    runner = std::make_unique<SessionRunner>(session, sandbox::InstalledAddins(), kStart);
    runner->Start(r.start);
    runner->Wait(30);
    if (r.unload) {
      runner->Unload("");
      runner->Wait(30);
    }
    runner->Quit();
    EXPECT_EQ(Records(), r.lines);
    const auto account = Account();
    EXPECT_NE(account.find("Message boxes: none"), std::string::npos) << account;
    EXPECT_NE(account.find("Keep-alive companion: did not run"), std::string::npos) << account;
  }
}

// The add-in has begun to fill the address cache of a folderset, one row a
// step, when the user closes the client: the quit shuts down at once, and the
// shutdown's flush lets the fill give way rather than read every contact.
TEST_F(AddinSessionTest, QuitWhileAJobIsUnderWayLetsItEndThroughTheShutdown) {
  OnTheNormalRoad();
  for (const char* name : {"Dana Whitlow", "Priya Vantongeren", "Sam Okafor"})
    b.AddItem(contacts, "IPM.Contact", name);
  Set(std::string(kSettings) + "Foldersets\\Count", std::int32_t{1});
  Set(std::string(kSettings) + "Foldersets\\Contact\\EntryID\\1", contacts->EntryID());
  Set(std::string(kSettings) + "Foldersets\\Contact\\StoreID\\1", box->StoreID());
  Set(std::string(kSettings) + "Foldersets\\GetRowChunkSize", std::int32_t{1});

  runner->Start({ol::cmAfterStartup, true, ""});
  runner->Quit();
  const Lines fill = {"INFO Adding task Fill cache for 'Contacts'",
                      "INFO Cache for folder 'Contacts' beginning refresh process."};
  const Lines gaveWay = {"INFO Cache for folder 'Contacts' switched to uncached mode for Outlook exit.",
                         "INFO Removing task Fill cache for 'Contacts'"};
  EXPECT_EQ(Records(), kStartLines + fill + kMonitorLines + kQuitLines + gaveWay);
}

TEST_F(AddinSessionTest, AClientOlderThan2000GetsTheMessageAndNothingStarts) {
  runner->Start({ol::cmAfterStartup, true, "8.5.0.1234"});
  runner->Quit();
  EXPECT_EQ(Records(), kStartLines + Lines{"INFO Shutting down"});
  const auto& shown = win::MessageBoxes::Instance().Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Tallyweave");
  EXPECT_EQ(shown[0].prompt, "You must be running Outlook 2000 or later to use this add-in.");
  // Its first run is still to come.
  EXPECT_TRUE(reg::Registry::Instance().ExportText().find("UserFirstRun") == std::string::npos)
      << reg::Registry::Instance().ExportText();
}

// The options page applies new settings that name another log folder: the
// add-in saves them, moves its error database there, and announces them
// once, to the page's sink too.
TEST_F(AddinSessionTest, ASettingsChangeIsAppliedAndAnnouncedOnce) {
  OnTheNormalRoad();
  runner->Start({ol::cmAfterStartup, true, ""});
  // In place of the control library's page, which the start loaded.
  testsupport::OptionsPageStandIn page;
  runner->App()->ShowOptionsDialog();
  ASSERT_EQ(page.handed.size(), 1u);
  const auto addin = page.handed[0];
  auto sink = std::make_shared<testsupport::NotingSink>();
  auto advised = com::Advise(addin, sink);
  const auto before = com::CallByName(addin, "RegSettings").AsObject();

  // Into a folder that stays for the rest of the program.
  static int moves = 0;
  const std::string from = LogFolder();
  const std::string moved = from + "/moved-" + std::to_string(++moves);
  std::filesystem::create_directories(moved);
  Set(std::string(kSettings) + "Logging\\LogPath", com::Variant(moved));
  auto applied = com::CreateObject("Parleyhold.RegSettings");
  com::CallByName(applied, "Read", {false, false, false});
  com::CallByName(addin, "RegSettings", {applied});
  LogFolder() = moved;

  EXPECT_EQ(sink->heard, (std::vector<std::string>{"RegSettingsChanged"}));
  EXPECT_EQ(sink->argument.AsObject(), before);
  EXPECT_FALSE(std::filesystem::exists(from + "/PLHERRORS.MDB"));
  EXPECT_TRUE(std::filesystem::exists(moved + "/PLHERRORS.MDB"));
  runner->Finish();  // the client's end closes the Options dialog
  // The records of the whole session, in the moved database: monitoring
  // rebuilt its monitors once, for the one announcement.
  EXPECT_EQ(Records(), kStartLines + kMonitorLines + kMonitorLines + kQuitLines);
  EXPECT_EQ(sink->heard, (std::vector<std::string>{"RegSettingsChanged", "Kill"}));
}

TEST_F(AddinSessionTest, TheUserSwitchesTheButtonsOnAndLogsAPhoneCallWithAContactSelected) {
  OnTheNormalRoad();
  const auto clientsJournal = TrackClients().journal;
  runner->Start({});
  runner->RunUntilIdle();
  // No bar yet: the buttons are off.
  runner->Select("Public Folders/Clients", {"Ruth Ames"});
  EXPECT_THROW(runner->Click("PLH_PhoneCall"), std::runtime_error);

  Set(std::string(kSettings) + "ShowPLH2Buttons", std::int32_t{1});
  runner->ApplySettings();
  runner->Select("Public Folders/Clients", {"Ruth Ames"});
  runner->Click("PLH_PhoneCall");
  runner->CloseInspector(true, R"({"Subject": "Ruth rang"})");
  runner->RunUntilIdle();

  auto journal = box->DefaultFolder(mapi::olFolderJournal);
  ASSERT_EQ(journal->Messages().size(), 1u);
  const auto& entry = *journal->Messages()[0];
  EXPECT_EQ(entry.Subject(), "Ruth rang");
  ASSERT_EQ(entry.Links().size(), 1u);
  EXPECT_EQ(entry.Links()[0].Name, "Ruth Ames");
  // Linked to a tracked contact, it is filed in the folderset's journal too.
  ASSERT_EQ(clientsJournal->Messages().size(), 1u);
  EXPECT_EQ(clientsJournal->Messages()[0]->Subject(), "Ruth rang");

  // What a person cannot do is refused: an item that is not there, a button
  // that is not shown (the Inbox is no tracked folder).
  EXPECT_THROW(runner->Select("Public Folders/Clients", {"Nobody"}), std::runtime_error);
  runner->Select("Inbox", {});
  try {
    runner->Click("PLH_Note");
    ADD_FAILURE() << "clicked";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "the button PLH_Note is not shown");
  }
  EXPECT_THROW(runner->Click("PLH_Nothing"), std::runtime_error);
}

// Buttons switched on before the add-in's first start, as an administrator
// would: the bar is there at once, and a call is logged from it.
TEST_F(AddinSessionTest, AScriptWithTheButtonsOnBeforeTheFirstStartLogsACallFromTheBar) {
  OnTheNormalRoad();
  const auto clients = TrackClients();
  runner->Play(sandbox::SessionScript::Read(R"(set HKCU\Software\Tarvello\PLH\ShowPLH2Buttons 1
start
idle
select "Public Folders/Clients" "Ruth Ames"
click PLH_PhoneCall
close inspector save {"Subject": "Ruth rang"}
idle
quit
)"));
  auto journal = box->DefaultFolder(mapi::olFolderJournal);
  ASSERT_EQ(journal->Messages().size(), 1u);
  EXPECT_EQ(journal->Messages()[0]->Subject(), "Ruth rang");
  ASSERT_EQ(journal->Messages()[0]->Links().size(), 1u);
  EXPECT_EQ(journal->Messages()[0]->Links()[0].Name, "Ruth Ames");
  ASSERT_EQ(clients.journal->Messages().size(), 1u);
  EXPECT_EQ(clients.journal->Messages()[0]->Subject(), "Ruth rang");
  const auto account = Account();
  EXPECT_NE(account.find("Message boxes: none"), std::string::npos) << account;
}

// Ann logs a client's call from the bar; its copy goes to Client Journal.
// She then points the folderset's journal at the partners' journal, and an
// hour later corrects her note of the call: the copy filed before still
// gains its line saying who changed the call, and when.
TEST_F(AddinSessionTest, ACopyInTheJournalAFoldersetHadBeforeGainsItsAuditLine) {
  OnTheNormalRoad();
  auto pub = b.AddStore("Public Folders");
  auto clientContacts = b.AddFolder(pub->RootFolder(), "Client Contacts", mapi::olContactItem);
  auto clientJournal = b.AddFolder(pub->RootFolder(), "Client Journal", mapi::olJournalItem);
  auto partnerJournal = b.AddFolder(pub->RootFolder(), "Partner Journal", mapi::olJournalItem);
  b.AddContact(clientContacts, "Ruth Ames", "ruth@ames.example");
  session->SetCurrentUser({"Ann Baker", "ann@baker.example", ""});
  const std::string at = std::string(kSettings) + "Foldersets\\";
  Set(at + "Count", std::int32_t{1});
  for (const auto& [kind, folder] :
       {std::pair{"Contact", clientContacts}, std::pair{"Journal", clientJournal}}) {
    Set(at + kind + "\\EntryID\\1", com::Variant(folder->EntryID()));
    Set(at + kind + "\\StoreID\\1", com::Variant(pub->StoreID()));
  }
  runner->Play(sandbox::SessionScript::Read(
      "set HKCU\\Software\\Tarvello\\PLH\\AuditTrail 1\n"
      "set HKCU\\Software\\Tarvello\\PLH\\ShowPLH2Buttons 1\n"
      "start\n"
      "idle\n"
      "select \"Public Folders/Client Contacts\" \"Ruth Ames\"\n"
      "click PLH_PhoneCall\n"
      "close inspector save {\"Subject\": \"Ruth rang\", \"Body\": \"She asks for the offer.\"}\n"
      "idle\n"
      "set HKCU\\Software\\Tarvello\\PLH\\Foldersets\\Journal\\EntryID\\1 \"" +
      partnerJournal->EntryID() +
      "\"\n"
      "apply settings\n"
      "wait 3600\n"
      "change Journal \"Ruth rang\" {\"Body\": \"She asks for two offers.\"}\n"
      "idle\n"
      "quit\n"));

  ASSERT_EQ(clientJournal->Messages().size(), 1u);
  EXPECT_EQ(clientJournal->Messages()[0]->Body(),
            "She asks for the offer.\r\n\r\nChanged by Ann Baker on 2024-05-06");
  EXPECT_TRUE(partnerJournal->Messages().empty());
  ExpectBoxes({});
}

// The command-bar manager cannot start: it cannot watch a note open in a
// window whose handle cannot be read. The user is told, and the add-in files
// an arriving mail all the same.
TEST_F(AddinSessionTest, AScriptWhoseCommandBarCannotStartStillFilesAnArrivingMail) {
  const auto clients = TrackClients();
  auto note =
      runner->App()->Wrap(b.AddItem(box->DefaultFolder(mapi::olFolderNotes), "IPM.StickyNote", "Call Ruth"));
  note->Display();
  note->GetInspector()->SetWindowUnavailable(true);
  runner->Play(
      sandbox::SessionScript::Read("start\n"
                                   "idle\n" +
                                   std::string(kRuthsMailArrives) +
                                   "idle\n"
                                   "quit\n"));
  ASSERT_EQ(clients.mail->Messages().size(), 1u);
  EXPECT_EQ(clients.mail->Messages()[0]->Subject(), "Site visit");
  const auto& shown = win::MessageBoxes::Instance().Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].prompt.find("Unable to get hWnd for Note window"), std::string::npos) << shown[0].prompt;
  const auto account = Account();
  EXPECT_NE(account.find("\"Site visit\" in Inbox: PLH Logged yes"), std::string::npos) << account;
}

// The user opens the Options dialog, looks at the page, opens the about
// box from it and asks for the system information there, closes it, and
// restores the hidden messages: each step faces the window the one before
// left in front.
TEST_F(AddinSessionTest, ScriptStepsDriveTheOptionsPageAndTheDialogsItOpens) {
  OnTheNormalRoad();
  testsupport::ScopedReset modal{[] { forms::ModalDriver::Instance().Reset(); }};
  const auto script = sandbox::SessionScript::Read(
      "start mode=0\n"
      "options\n"
      "picture \"" +
      m_Scratch.Path("page.png") +
      "\"\n"
      "click cmdAbout\n"
      "picture \"" +
      m_Scratch.Path("about.png") +
      "\"\n"
      "click cmdSysInfo\n"
      "click cmdOk\n"
      "answer 2\n"
      "click cmdRestoreDialogs\n"
      "press ok\n"
      "quit\n");
  std::vector<int> played;
  runner->Play(script, [&](const sandbox::ScriptStep& step) { played.push_back(step.Line); });
  EXPECT_EQ(played, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));

  const auto page = testsupport::ReadPng(m_Scratch.Path("page.png"));
  EXPECT_EQ(page->Width(), 412);
  EXPECT_EQ(page->Height(), 358);
  const auto about = testsupport::ReadPng(m_Scratch.Path("about.png"));
  EXPECT_EQ(about->Width(), 410);
  const auto& dialogs = forms::ModalDriver::Instance().ShownForms();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].caption, "About this Addin");
  EXPECT_FALSE(dialogs[0].closedByDriver);
  const auto& boxes = win::MessageBoxes::Instance().Shown();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].prompt, "System Information Is Unavailable At This Time");
  EXPECT_EQ(boxes[1].style, win::vbOKCancel);
  EXPECT_FALSE(runner->Running());
}

// The add-in cannot reach a tracked folder and says so at its start, in its
// suppressible box. Unless the script says it faces that box, the box takes
// its default button at once, as every box does, and the session goes on:
// mail that arrives afterwards is filed. The account says how it was closed.
TEST_F(AddinSessionTest, TheStartsBoxTakesItsDefaultButtonUnlessTheScriptFacesIt) {
  testsupport::ScopedReset modal{[] { forms::ModalDriver::Instance().Reset(); }};
  const auto clients = TrackClients();
  TrackAGoneFolderToo(clients);
  const std::string picture = m_Scratch.Path("box.png");
  struct Row {
    const char* what;
    std::string before, after;
    const char* closed;
    bool ticked;
  } rows[] = {
      {"nobody faces it", "", "", "closed by its default button, OK: nobody answered it", false},
      {"the script faces it", "face box\n", "picture \"" + picture + "\"\ntick chkDontShow\nclick cmdOk\n",
       "closed by the steps that faced it", true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    runner.reset();  // one runner at a time
    runner = std::make_unique<SessionRunner>(session, sandbox::InstalledAddins(), kStart);
    const std::string subject = std::string("Site visit, ") + r.what;
    runner->Play(sandbox::SessionScript::Read(r.before + "start mode=1\n" + r.after + "idle\n" +
                                              MailArrives(subject, "Ruth", "ruth@ames.example") +
                                              "idle\nquit\n"));
    ASSERT_FALSE(clients.mail->Messages().empty());
    EXPECT_EQ(clients.mail->Messages().back()->Subject(), subject);
    const auto& shown = win::MessageBoxes::Instance().Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].checked, r.ticked);
    const auto account = Account();
    EXPECT_NE(account.find(std::string("\n    ") + r.closed + "\n"), std::string::npos) << account;
  }
  EXPECT_GT(testsupport::ReadPng(picture)->Width(), 0);
}

// An answer is for the next box, and only a box that has its button takes
// it: one that has not refuses it and takes its default button, and the
// play fails at the answer's line. An answer no box came to is listed in
// the account.
TEST_F(AddinSessionTest, AnAnswerTheBoxCannotTakeFailsItsLineAndOneLeftUnusedIsListed) {
  testsupport::ScopedReset modal{[] { forms::ModalDriver::Instance().Reset(); }};
  TrackAGoneFolderToo(TrackClients());  // its start shows a box with OK only
  struct Row {
    const char* what;
    std::string script;
    int line;  // the line that fails; 0: none does
    std::string why;
    std::string account;
  } rows[] = {
      {"an answer the box has no button for", "answer 7\nstart mode=1\nidle\n", 1,
       "the box [Tallyweave] has no button No, only OK",
       "    refused the answer No (line 1): it has no such button\n"
       "    closed by its default button, OK: nobody answered it\n"},
      {"an answer for a box that never came", "answer 1 tick\nstart mode=1\nanswer 6\nidle\nquit\n", 0, "",
       "    \"Do not show this message again\" ticked\n    answered OK, as the script said\n\n"
       "Answers no box came to:\n  Yes (line 3)\n\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    runner.reset();  // one runner at a time
    runner = std::make_unique<SessionRunner>(session, sandbox::InstalledAddins(), kStart);
    if (r.line)
      ExpectPlayFails(r.script, r.line, r.why);
    else
      runner->Play(sandbox::SessionScript::Read(r.script));
    const auto account = Account();
    EXPECT_NE(account.find(r.account), std::string::npos) << account;
  }
}

// A restart is a new process for the deliverables: their libraries are
// loaded afresh. The add-in's logging client learns where its error database
// is when it first logs and keeps that while its library is loaded, so the
// restarted add-in logs into a folder set while the first client ran.
TEST_F(AddinSessionTest, ARestartedAddinStartsAfreshAsInANewProcess) {
  OnTheNormalRoad();
  const std::string moved = m_Scratch.Path("restarted");
  std::filesystem::create_directories(moved);
  runner->Start({ol::cmAfterStartup, true, ""});
  runner->Wait(30);
  Set(std::string(kSettings) + "Logging\\LogPath", com::Variant(moved));
  runner->Restart({ol::cmAfterStartup, true, ""});
  runner->Quit();
  Lines restarted;
  for (const auto& r : sandbox::ErrorLog::ReadAfter(moved + "/PLHERRORS.MDB", 0))
    restarted.push_back(r.Kind + " " + r.Text);
  ASSERT_GE(restarted.size(), kStartLines.size());
  EXPECT_EQ(Lines(restarted.begin(), restarted.begin() + 4), kStartLines);
  EXPECT_EQ(std::count(restarted.begin(), restarted.end(), "INFO Shutting down"), 1);
}

// A client cannot restart, quit or let an add-in go behind a window that
// waits for its user: with a box or a dialog in front, the step is refused
// with its line, and the session ends as for any failed step, the code that
// shows the window still loaded.
TEST_F(AddinSessionTest, ARestartQuitOrUnloadBehindABoxOrADialogIsRefused) {
  testsupport::ScopedReset modal{[] { forms::ModalDriver::Instance().Reset(); }};
  TrackAGoneFolderToo(TrackClients());
  struct Row {
    const char* what;
    std::string script;  // the steps that put the window in front
    std::string window;
    bool pageDialog = false;  // in front of the Options dialog
  } rows[] = {
      {"the add-in's box, faced", "face box\nstart mode=1\n", "\"Tallyweave\""},
      {"the Options dialog", "start mode=1\noptions\n", "the Options dialog"},
      {"a dialog its page opened", "start mode=1\noptions\nclick cmdAbout\n", "\"About this Addin\"", true},
      {"the Advanced Settings dialog", "start mode=1\noptions\nclick cmdAdvanced\n", "\"Advanced Settings\"",
       true},
  };
  b.AddItem(inbox, "IPM.Note", "Agenda");
  // Every step of the user in the client is refused so; the Options
  // dialog's own buttons only behind a dialog its page opened.
  struct Step {
    const char* line;
    const char* cannot;
    bool pageDialogOnly = false;
  } steps[] = {
      {"restart", "restart"},
      {"quit", "quit"},
      {"unload", "unload an add-in"},
      {"close explorer", "close an explorer"},
      {"options", "open its Options dialog"},
      {"move Inbox Agenda Drafts", "move an item"},
      {"apply settings", "apply settings"},
      {"send {\"class\": \"IPM.Note\", \"fields\": {\"Subject\": \"Hello\"}}", "send mail"},
      {"press ok", "take the Options dialog's buttons", true},
  };
  for (const auto& r : rows)
    for (const auto& s : steps) {
      if (s.pageDialogOnly && !r.pageDialog) continue;
      SCOPED_TRACE(std::string(r.what) + ", " + s.line);
      runner.reset();  // one runner at a time
      runner = std::make_unique<SessionRunner>(session, sandbox::InstalledAddins(), kStart);
      const std::string script = r.script + s.line + "\n";
      ExpectPlayFails(script, static_cast<int>(std::count(script.begin(), script.end(), '\n')),
                      r.window + " is in front, and the client cannot " + s.cannot + " behind it");
      EXPECT_TRUE(runner->Running());
      EXPECT_TRUE(runner->App()->COMAddIns()->Item(1)->Connect()) << "the add-in stays";
      EXPECT_EQ(runner->App()->Explorers()->Count(), 1) << "its window stays";
      EXPECT_EQ(inbox->Messages().size(), 1u) << "the item stays";
    }
}

// While the add-in works, the user removes a folderset on its page, picked
// from the list by its name, deletes and moves mail, deletes a contact and
// a folder, and restarts the client: the restarted add-in follows the
// settings the page stored, files the next mail, and the account tells of
// both clients.
TEST_F(AddinSessionTest, AScriptDeletesMovesRemovesAFoldersetAndRestartsTheClient) {
  OnTheNormalRoad();
  testsupport::ScopedReset modal{[] { forms::ModalDriver::Instance().Reset(); }};
  auto pub = b.AddStore("Public Folders");
  auto clients = b.AddFolder(pub->RootFolder(), "Clients", mapi::olContactItem);
  auto clientsMail = b.AddFolder(pub->RootFolder(), "Clients Mail", mapi::olMailItem);
  auto suppliers = b.AddFolder(pub->RootFolder(), "Suppliers", mapi::olContactItem);
  b.AddContact(clients, "Ruth Ames", "ruth@ames.example");
  b.AddContact(clients, "Sam Okafor", "sam@okafor.example");
  b.AddContact(suppliers, "Halvard Quist", "halvard@brennmoor.example");
  for (const char* subject : {"Agenda", "Minutes", "Offer"}) b.AddItem(inbox, "IPM.Note", subject);
  b.AddItem(b.AddFolder(inbox, "Projects", mapi::olMailItem), "IPM.Note", "Plan");
  Set(std::string(kSettings) + "Foldersets\\Count", std::int32_t{2});
  for (const auto& [kind, index, folder] :
       {std::tuple{"Contact", 1, clients}, std::tuple{"Email", 1, clientsMail},
        std::tuple{"Contact", 2, suppliers}}) {
    const std::string at = std::string(kSettings) + "Foldersets\\" + kind + "\\";
    Set(at + "EntryID\\" + std::to_string(index), com::Variant(folder->EntryID()));
    Set(at + "StoreID\\" + std::to_string(index), com::Variant(pub->StoreID()));
  }

  const auto script = sandbox::SessionScript::Read(
      "start mode=0\n"
      "idle\n"
      "options\n"
      "select gd Suppliers\n"
      "click cmdRemove\n"
      "press ok\n"
      "delete item Inbox Agenda\n"
      "delete item \"Deleted Items\" Agenda\n"
      "delete item Inbox Minutes for good\n"
      "move Inbox Offer Drafts\n"
      "delete contact \"Public Folders/Clients\" \"Sam Okafor\"\n"
      "delete folder Inbox/Projects for good\n"
      "wait 60\n"
      "restart\n"
      "idle\n" +
      std::string(kRuthsMailArrives) +
      "idle\n"
      "quit\n");
  runner->Play(script);

  auto names = [](const std::shared_ptr<mapi::Folder>& folder) {
    std::vector<std::string> out;
    for (const auto& m : folder->Messages()) out.push_back(m->Subject());
    for (const auto& f : folder->Folders()) out.push_back(f->Name() + "/");
    return out;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(names(inbox), Names{"Site visit"});
  EXPECT_EQ(names(box->DefaultFolder(mapi::olFolderDrafts)), Names{"Offer"});
  // The public folders keep no deleted items: the contact is gone for good.
  EXPECT_EQ(names(box->DefaultFolder(mapi::olFolderDeletedItems)), Names{});
  EXPECT_EQ(names(clients), Names{"Ruth Ames"});
  // The restarted add-in tracks only the clients, and files their mail.
  EXPECT_EQ(names(clientsMail), Names{"Site visit"});
  EXPECT_NE(reg::Registry::Instance().ExportText().find("\"Count\"=dword:00000001"), std::string::npos);

  const Lines records = Records();
  EXPECT_EQ(std::count(records.begin(), records.end(), "INFO Initializing the addin"), 2);
  EXPECT_EQ(std::count(records.begin(), records.end(), "INFO Shutting down"), 2);
  const auto account = Account();
  for (const char* part : {"Session from 2024-05-06 09:00:00 to 2024-05-06 09:01:",
                           "\nAdd-ins until the restart at 2024-05-06 09:01:00:\n  Parleyhold.Connect: "
                           "connected, then let go\n",
                           "\nAdd-ins:\n  Parleyhold.Connect: connected, then let go\n",
                           // A deleted contact stays in the cache of the client that saw it go.
                           "\nAddress caches of the tracked folders:\n"
                           "  as the client quit at 2024-05-06 09:01:00:\n    Clients: 2 addresses\n"
                           "  as the client quit at 2024-05-06 09:01:00:\n    Clients: 1 address\n",
                           "  \"Site visit\" in Inbox: PLH Logged yes"})
    EXPECT_NE(account.find(part), std::string::npos) << part << "\nin\n" << account;
}

// A client changes her address; mail she still sends from the old one is
// filed to her, as the cache knows her by both until its next fill. And a
// contact that has gone leaves the address to another who carries it.
TEST_F(AddinSessionTest, MailFromAContactsOldAddressIsFiledToThatContact) {
  OnTheNormalRoad();
  const auto clients = TrackClients();
  b.AddContact(clients.contacts, "Ames Office", "office@ames.example");
  b.AddContact(clients.contacts, "Sam Okafor", "office@ames.example");
  runner->Play(sandbox::SessionScript::Read(
      "start mode=0\n"
      "idle\n"
      "change \"Public Folders/Clients\" \"Ruth Ames\" {\"Email1Address\": \"ruth@newmail.example\"}\n"
      "delete contact \"Public Folders/Clients\" \"Sam Okafor\"\n"
      "idle\n" +
      MailArrives("Old habits", "Ruth", "ruth@ames.example") +
      MailArrives("New address", "Ruth", "ruth@newmail.example") +
      MailArrives("From the office", "Ames", "office@ames.example") +
      "idle\n"
      "quit\n"));

  const auto account = Account();
  for (const char* part :
       {"\"Old habits\" in Inbox: PLH Logged yes", "\"New address\" in Inbox: PLH Logged yes",
        "\"From the office\" in Inbox: PLH Logged yes"})
    EXPECT_NE(account.find(part), std::string::npos) << part << "\nin\n" << account;
  std::map<std::string, std::string> filed;
  for (const auto& m : clients.mail->Messages()) {
    std::string names;
    for (const auto& l : m->Links()) names += (names.empty() ? "" : ", ") + l.Name;
    filed[m->Subject()] = names;
  }
  EXPECT_EQ(filed, (std::map<std::string, std::string>{{"Old habits", "Ruth Ames"},
                                                       {"New address", "Ruth Ames"},
                                                       {"From the office", "Ames Office"}}));
}

// Mail arrives while the clients' address cache is being filled for the
// first time, and the user quits at once: the quit lets the fill finish, the
// waiting mail is filed then, and the restarted client files none again.
TEST_F(AddinSessionTest, AQuitWhileTheFirstFillRunsFilesEveryWaitingMailOnce) {
  OnTheNormalRoad();
  const auto clients = TrackClients();
  for (int i = 0; i < 30; ++i)
    b.AddContact(clients.contacts, "Client " + std::to_string(i), "c" + std::to_string(i) + "@ames.example");
  // Ten rows a step: the fill takes several.
  Set(std::string(kSettings) + "Foldersets\\GetRowChunkSize", std::int32_t{10});
  std::string script = "start mode=0\n";
  for (int i : {3, 17, 29})
    script += MailArrives("From " + std::to_string(i), "Client", "c" + std::to_string(i) + "@ames.example");
  script += "restart\nidle\nquit\n";
  session->Faults().ResetCounts();
  runner->Play(sandbox::SessionScript::Read(script));
  // The user quit before the fill had read a row; it then read 31 rows ten
  // a step, in this session and the next.
  const auto records = Records();
  const auto at = [&](const std::string& line) { return std::find(records.begin(), records.end(), line); };
  EXPECT_LT(at("INFO Shutting down"), at("INFO Cache for folder 'Clients' finished refresh process."));
  EXPECT_EQ(session->Faults().Count(mapi::Op::GetRows), 2 * 4);

  std::vector<std::string> filed;
  for (const auto& m : clients.mail->Messages()) filed.push_back(m->Subject());
  std::sort(filed.begin(), filed.end());
  EXPECT_EQ(filed, (std::vector<std::string>{"From 17", "From 29", "From 3"}));
  const auto account = Account();
  for (const char* subject : {"From 3", "From 17", "From 29"}) {
    const std::string part = "\"" + std::string(subject) + "\" in Inbox: PLH Logged yes";
    EXPECT_NE(account.find(part), std::string::npos) << part << "\nin\n" << account;
  }
}

// The account says what became of each mail as the add-in left it. While
// the shared settings file that the policy names cannot be read, a
// client's mail and a stranger's wait on the add-in's list, to be tried
// again, through the quit too. Once the file can be read, the next start
// files the client's and marks the stranger's, which concerns no contact,
// not to log.
TEST_F(AddinSessionTest, TheAccountSaysInWordsWhatBecameOfEachMail) {
  const auto clients = TrackClients();
  const std::string unreadable = m_Scratch.Path("unreadable.txt");
  std::filesystem::create_symlink(unreadable, unreadable);
  const std::string readable = SharedSettingsNaming(clients);
  const std::string policy = "set HKLM\\Software\\Policies\\Tarvello\\PLH\\EnterpriseSettingsPath \"";
  const auto fates = [&] {
    const auto account = Account();
    const auto from = account.find("\nFiled items");
    return account.substr(from, account.find("\nLetters") - from);
  };
  runner->Play(sandbox::SessionScript::Read(policy + unreadable + "\"\nstart mode=0\n" + kRuthsMailArrives +
                                            MailArrives("Lottery", "Stranger", "who@else.example") +
                                            "wait 5\n"));
  EXPECT_EQ(fates(),
            "\nFiled items (the add-in's marks and copies):\n"
            "  \"Site visit\" in Inbox: PLH Logged none, PLH Shared none, PLH Tag none\n"
            "    waiting to be tried again\n"
            "  \"Lottery\" in Inbox: PLH Logged none, PLH Shared none, PLH Tag none\n"
            "    waiting to be tried again\n");
  runner->Play(sandbox::SessionScript::Read(policy + readable + "\"\nrestart\nidle\nquit\n"));
  EXPECT_EQ(fates(),
            "\nFiled items (the add-in's marks and copies):\n"
            "  \"Site visit\" in Inbox: PLH Logged yes, PLH Shared no, PLH Tag \"\", PLH Last Audited "
            "2024-05-06 09:00:05\n"
            "    filed\n"
            "    logged copy in Clients Mail, linked to Ruth Ames\n"
            "  \"Lottery\" in Inbox: PLH Logged no, PLH Shared no, PLH Tag \"\", PLH Last Audited 2024-05-06 "
            "09:00:05\n"
            "    not filed: marked not to log\n");
}

// A folderset's journal or e-mail folder is deleted while the client runs:
// before a client's mail arrives, or while the mail's job waits in the
// queue. The client goes on; the mail is marked with its contact, and the
// user is told once that it could not be filed. At the next start the
// folderset, whose folder cannot be opened, is dropped, and the user is
// told that once too.
TEST_F(AddinSessionTest, AFoldersetsFolderDeletedWhileTheClientRunsIsReportedAndDroppedAtTheNextStart) {
  struct Row {
    const char* name;
    bool emailFolder;  // the folderset files mail in an e-mail folder, else in its journal
    bool whileQueued;  // deleted once the mail's job waits in the queue
  };
  const Row rows[] = {
      {"the journal, before the mail arrives", false, false},
      {"the journal, while the mail waits in the queue", false, true},
      {"the e-mail folder, before the mail arrives", true, false},
  };
  auto pub = b.AddStore("Public Folders");
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string suffix = " " + std::to_string(++n);
    auto contactFolder = b.AddFolder(pub->RootFolder(), "Clients" + suffix, mapi::olContactItem);
    auto journal = b.AddFolder(pub->RootFolder(), "Journal" + suffix, mapi::olJournalItem);
    auto mail = b.AddFolder(pub->RootFolder(), "Mail" + suffix, mapi::olMailItem);
    b.AddContact(contactFolder, "Ruth Ames", "ruth@ames.example");
    const auto gone = row.emailFolder ? mail : journal;
    const std::string at = std::string(kSettings) + "Foldersets\\";
    Set(at + "Count", std::int32_t{1});
    for (const auto& [kind, folder] : {std::pair{"Contact", contactFolder}, std::pair{"Journal", journal},
                                       std::pair{"Email", row.emailFolder ? mail : nullptr}}) {
      Set(at + kind + "\\EntryID\\1", com::Variant(folder ? folder->EntryID() : std::string()));
      Set(at + kind + "\\StoreID\\1", com::Variant(folder ? pub->StoreID() : std::string()));
    }
    const std::string subject = "Site visit" + suffix;
    const std::string deleteFolder = "delete folder \"Public Folders/" + gone->Name() + "\"\n";
    runner.reset();
    runner = std::make_unique<SessionRunner>(session, sandbox::InstalledAddins(), kStart);
    runner->Play(sandbox::SessionScript::Read("start mode=0\nidle\n" + (row.whileQueued ? "" : deleteFolder) +
                                              MailArrives(subject, "Ruth", "ruth@ames.example")));
    auto arrived = inbox->Messages().back();
    ASSERT_EQ(arrived->Subject(), subject);
    const int tag = arrived->FindUserProp("PLH Tag");
    ASSERT_GE(tag, 0);
    EXPECT_EQ(arrived->UserProps()[static_cast<std::size_t>(tag)].Value.AsString(), "Processing")
        << "the mail's job waits in the queue";
    // The two boxes to come, answered as they show.
    runner->Play(sandbox::SessionScript::Read((row.whileQueued ? deleteFolder : "") + "answer 1\n"
                                                                                      "answer 1\n"
                                                                                      "idle\n"
                                                                                      "restart\n"
                                                                                      "idle\n"
                                                                                      "quit\n"));

    ASSERT_EQ(arrived->Links().size(), 1u);
    EXPECT_EQ(arrived->Links()[0].Name, "Ruth Ames");
    EXPECT_TRUE(journal->Messages().empty());
    EXPECT_TRUE(mail->Messages().empty());
    ExpectBoxes({{kCannotFile, subject}, {kCannotConnect, ""}});
    const auto account = Account();
    EXPECT_NE(account.find("\"" + subject + "\" in Inbox: PLH Logged no, PLH Shared no, PLH Tag \"\""),
              std::string::npos)
        << account;
  }
}

// The clients' shared calendar is a calendar in Ann's mail folder
// "Projects", which she deletes: both now lie in Deleted Items. A meeting
// linked to Ruth is not routed there, where it would go with the folder
// when Deleted Items is emptied: it stays in the Calendar, linked to her and
// marked, and Ann is told that it could not be routed. At the next start the
// folderset, whose calendar lies in Deleted Items, is dropped, and Ann is
// told that too.
TEST_F(AddinSessionTest, ARoutedMeetingSurvivesItsSharedCalendarDeletedAndDeletedItemsEmptied) {
  const auto clients = TrackClients();
  auto projects = b.AddFolder(box->RootFolder(), "Projects", mapi::olMailItem);
  auto projectsCalendar = b.AddFolder(projects, "Projects Calendar", mapi::olAppointmentItem);
  Set(std::string(kSettings) + "Foldersets\\SharedCalendar\\EntryID\\1",
      com::Variant(projectsCalendar->EntryID()));
  Set(std::string(kSettings) + "Foldersets\\SharedCalendar\\StoreID\\1", com::Variant(box->StoreID()));
  const auto ruth = clients.contacts->Messages().front();
  runner->Play(sandbox::SessionScript::Read(
      "start mode=0\n"
      "idle\n"
      "delete folder Projects\n"
      "deliver Calendar {\"class\": \"IPM.Appointment\", \"fields\": {\"Subject\": \"Site meeting\"}, "
      "\"links\": [{\"name\": \"Ruth Ames\", \"entryId\": \"" +
      ruth->EntryID() + "\", \"storeId\": \"" + ruth->GetStore()->StoreID() +
      "\"}]}\n"
      "idle\n"
      "restart\n"
      "idle\n"
      "delete folder \"Deleted Items/Projects\"\n"
      "quit\n"));

  auto calendar = box->DefaultFolder(mapi::olFolderCalendar);
  ASSERT_EQ(calendar->Messages().size(), 1u);
  const auto meeting = calendar->Messages().front();
  EXPECT_EQ(meeting->Subject(), "Site meeting");
  ASSERT_EQ(meeting->Links().size(), 1u);
  EXPECT_EQ(meeting->Links()[0].Name, "Ruth Ames");
  EXPECT_TRUE(projectsCalendar->IsDeleted());
  EXPECT_TRUE(box->DefaultFolder(mapi::olFolderDeletedItems)->Folders().empty());
  ExpectBoxes({{kCannotFile, "Site meeting"}, {kCannotConnect, ""}});
  const auto account = Account();
  EXPECT_NE(account.find("\"Site meeting\" in Calendar: PLH Logged no, PLH Shared no, PLH Tag \"\""),
            std::string::npos)
      << account;
}

// The clients' journal is a folder of Ann's mailbox. She writes Ruth a
// letter from the bar and deletes the folder before she finishes it; then
// she asks for another letter. A letter filed there would go, the only copy
// of what she wrote, when Deleted Items is emptied. The letter she wrote is
// not filed: it stays open and unsaved in the word processor, and a box
// says why. The second click is refused, with a box that says why and what
// to do, before a word is written.
TEST_F(AddinSessionTest, ALetterIsNotFiledIntoAJournalInDeletedItemsAndIsKept) {
  testsupport::ScopedReset quitWord{&word::Application::QuitAll};
  const auto clients = TrackClients();
  auto projects = b.AddFolder(box->RootFolder(), "Projects", mapi::olMailItem);
  b.AddFolder(projects, "Projects Calendar", mapi::olAppointmentItem);
  b.AddFolder(projects, "Projects Mail", mapi::olMailItem);
  auto projectsJournal = b.AddFolder(projects, "Projects Journal", mapi::olJournalItem);
  Set(std::string(kSettings) + "Foldersets\\Journal\\EntryID\\1", com::Variant(projectsJournal->EntryID()));
  Set(std::string(kSettings) + "Foldersets\\Journal\\StoreID\\1", com::Variant(box->StoreID()));
  Set(std::string(kSettings) + "ShowPLH2Buttons", std::int32_t{1});
  runner->Play(
      sandbox::SessionScript::Read("start mode=0\n"
                                   "idle\n"
                                   "select \"Public Folders/Clients\" \"Ruth Ames\"\n"
                                   "click PLH_Letter\n"
                                   "delete folder Projects\n"
                                   "finish letter \"Thank you for your visit.\"\n"
                                   "idle\n"
                                   "select \"Public Folders/Clients\" \"Ruth Ames\"\n"
                                   "click PLH_Letter\n"
                                   "idle\n"
                                   "delete folder \"Deleted Items/Projects\"\n"
                                   "quit\n"));

  EXPECT_TRUE(projectsJournal->IsDeleted());
  EXPECT_TRUE(clients.journal->Messages().empty());
  std::vector<std::shared_ptr<word::Document>> letters;
  for (const auto& app : word::Application::Running())
    for (std::int32_t i = 1; i <= app->Documents()->Count(); ++i)
      letters.push_back(app->Documents()->Item(i));
  ASSERT_EQ(letters.size(), 1u);
  EXPECT_TRUE(letters[0]->IsOpen());
  EXPECT_FALSE(letters[0]->Saved());
  EXPECT_NE(letters[0]->Text().find("Thank you for your visit."), std::string::npos) << letters[0]->Text();
  EXPECT_EQ(letters[0]->Variables()->Item("PLH_Log_To")->Value(), projectsJournal->EntryID());
  ExpectBoxes({{"Could not log the document", "The folder 'Projects Journal' is in Deleted Items."},
               {"The letter cannot be filed",
                "journal folder Projects Journal of the contact folder Clients lies "
                "in Deleted Items"}});
  const auto account = Account();
  EXPECT_NE(account.find("Letters filed from the command bar: none"), std::string::npos) << account;
}

// Two foldersets without caches, the clients' and the suppliers': the
// clients' contact folder is deleted while the client runs. A supplier's
// mail is filed with the suppliers all the same. The clients' folderset,
// whose folder cannot be searched, is lost, and the user is told once; the
// mail whose search could not ask it is reported too. The next mail is
// filed without a word.
TEST_F(AddinSessionTest, WithoutCachesASuppliersMailIsFiledAfterTheClientsContactFolderIsDeleted) {
  auto pub = b.AddStore("Public Folders");
  auto clientContacts = b.AddFolder(pub->RootFolder(), "Client Contacts", mapi::olContactItem);
  auto clientMail = b.AddFolder(pub->RootFolder(), "Client Mail", mapi::olMailItem);
  auto supplierContacts = b.AddFolder(pub->RootFolder(), "Supplier Contacts", mapi::olContactItem);
  auto supplierMail = b.AddFolder(pub->RootFolder(), "Supplier Mail", mapi::olMailItem);
  b.AddContact(clientContacts, "Ruth Ames", "ruth@ames.example");
  b.AddContact(supplierContacts, "Halvard Quist", "halvard@brennmoor.example");
  const std::string at = std::string(kSettings) + "Foldersets\\";
  Set(at + "Count", std::int32_t{2});
  Set(at + "CacheContactFolders", std::int32_t{0});
  for (const auto& [kind, index, folder] :
       {std::tuple{"Contact", 1, clientContacts}, std::tuple{"Email", 1, clientMail},
        std::tuple{"Contact", 2, supplierContacts}, std::tuple{"Email", 2, supplierMail}}) {
    Set(at + kind + "\\EntryID\\" + std::to_string(index), com::Variant(folder->EntryID()));
    Set(at + kind + "\\StoreID\\" + std::to_string(index), com::Variant(pub->StoreID()));
  }
  runner->Play(sandbox::SessionScript::Read(
      "start mode=0\n"
      "idle\n"
      "delete folder \"Public Folders/Client Contacts\"\n" +
      MailArrives("Timber delivery", "Halvard", "halvard@brennmoor.example") + "idle\n" +
      MailArrives("Timber invoice", "Halvard", "halvard@brennmoor.example") +
      "idle\n"
      "quit\n"));

  std::vector<std::string> filed;
  for (const auto& m : supplierMail->Messages()) filed.push_back(m->Subject());
  EXPECT_EQ(filed, (std::vector<std::string>{"Timber delivery", "Timber invoice"}));
  EXPECT_TRUE(clientMail->Messages().empty());
  ExpectBoxes({{kLostFolder, "Client Contacts"}, {kCannotFile, "Timber delivery"}});
  const auto account = Account();
  for (const char* subject : {"Timber delivery", "Timber invoice"}) {
    const std::string part = "\"" + std::string(subject) + "\" in Inbox: PLH Logged yes";
    EXPECT_NE(account.find(part), std::string::npos) << part << "\nin\n" << account;
  }
}

// One failure of the clients' contact folder that passes, as the user of
// the example lives it: two mails of Ruth's, a restart, a third. The
// failure, armed by the script, is a row read of the first fill (the mails
// arrive while it runs, or wait in the Inbox for the start's scan) or of a
// refill (the cache far out of step with the folder), the folder's open as
// the client starts (which the user is told of once), without caches a
// search of the folder, or the read of a changed contact that the folder's
// event brings. Every mail is filed in the session. A folder deleted while
// the client runs still ends in the boxes that say so. The user may have
// hidden the boxes of a folder lost or out of reach: nothing is lost in
// silence all the same.
struct PassingFailure {
  const char* name;
  bool cached;
  bool waiting;            // the first two mails wait in the Inbox as the client starts
  const char* atStart;     // steps before the client starts
  const char* beforeMail;  // steps before the first mail
  std::vector<std::string> filed;
  std::vector<std::pair<const char*, const char*>> boxes;  // begins, names
  const char* from = "ruth@ames.example";                  // Ruth's mails come from
};

void PrintTo(const PassingFailure& row, std::ostream* os) {
  *os << row.name;
}

// Three contacts of three addresses each that leave the folder, and, ten
// minutes after the fill, a change that finds the cache far out of step.
const char kRefillAfterThreeLeave[] =
    "idle\n"
    "delete contact \"Public Folders/Clients\" \"Other 1\"\n"
    "delete contact \"Public Folders/Clients\" \"Other 2\"\n"
    "delete contact \"Public Folders/Clients\" \"Other 3\"\n"
    "wait 660\n"
    "fail getrows \"Public Folders/Clients\" fail\n"
    "change \"Public Folders/Clients\" \"Ruth Ames\" {\"Email2Address\": \"ruth@home.example\"}\n";

class PassingFailureTest : public AddinSessionTest,
                           public testing::WithParamInterface<std::tuple<PassingFailure, bool>> {
 public:
  static std::vector<PassingFailure> Rows() {
    const char* const rowRead = "fail getrows \"Public Folders/Clients\" fail\n";
    const char* const open = "fail openfolder \"Public Folders/Clients\"\n";
    return {
        {"RowReadOfTheFirstFill", true, false, rowRead, "", {"1", "2", "3"}, {}},
        {"RowReadOfTheFirstFillAtTheMorningScan", true, true, rowRead, "", {"1", "2", "3"}, {}},
        {"RowReadOfARefill", true, false, "", kRefillAfterThreeLeave, {"1", "2", "3"}, {}},
        {"OpenAtTheStart", true, false, open, "", {"1", "2", "3"}, {{kCannotReach, "\r\n\r\nClients"}}},
        {"OpenAtTheStartWithoutCaches",
         false,
         false,
         open,
         "",
         {"1", "2", "3"},
         {{kCannotReach, "\r\n\r\nClients"}}},
        {"SearchWithoutCaches",
         false,
         false,
         "fail find \"Public Folders/Clients\" fail\n",
         "",
         {"1", "2", "3"},
         {}},
        // Ruth moves to a new address, which the cache reads as the folder's
        // event tells of the change: the read fails once.
        {"ContactEventRead",
         true,
         false,
         "",
         "idle\nfail getprop \"Public Folders/Clients\"\n"
         "change \"Public Folders/Clients\" \"Ruth Ames\" {\"Email1Address\": \"ruth@newmail.example\"}\n",
         {"1", "2", "3"},
         {},
         "ruth@newmail.example"},
        {"FolderDeleted",
         true,
         false,
         "",
         "idle\ndelete folder \"Public Folders/Clients\"\n",
         {},
         {{kLostFolder, "Clients"}, {kCannotFile, "Site visit 1"}, {kCannotConnect, ""}}},
    };
  }
};

TEST_P(PassingFailureTest, EveryMailOfTheContactsIsFiledOrNamed) {
  const PassingFailure& row = std::get<0>(GetParam());
  const bool hidden = std::get<1>(GetParam());
  const auto clients = TrackClients();
  for (const char* n : {"1", "2", "3"})
    b.AddContact(clients.contacts, std::string("Other ") + n, std::string("a") + n + "@other.example",
                 std::string("b") + n + "@other.example", std::string("c") + n + "@other.example");
  Set(std::string(kSettings) + "Foldersets\\CacheContactFolders", std::int32_t{row.cached ? 1 : 0});
  if (hidden) Set(std::string(kSettings) + "SuppressDialogs\\1", std::int32_t{1});
  if (row.waiting) Set(std::string(kSettings) + "UserFirstRun", std::int32_t{0});
  std::string script = row.atStart;
  std::string mails;
  for (const char* n : {"1", "2"}) mails += MailArrives(std::string("Site visit ") + n, "Ruth", row.from);
  // The mail server delivers while the client is closed too.
  if (row.waiting) script += mails;
  script += "start mode=0\n" + std::string(row.beforeMail);
  if (!row.waiting) script += mails;
  script += "idle\nrestart\nidle\n" + MailArrives("Site visit 3", "Ruth", row.from) + "idle\nquit\n";
  runner->Play(sandbox::SessionScript::Read(script));

  std::vector<std::string> filed;
  for (const auto& m : clients.mail->Messages())
    filed.push_back(m->Subject().substr(std::strlen("Site visit ")));
  std::sort(filed.begin(), filed.end());
  EXPECT_EQ(filed, row.filed);
  std::vector<Box> boxes;
  for (const auto& [begins, names] : row.boxes)
    if (!(hidden && (std::string(begins) == kLostFolder || std::string(begins) == kCannotReach)))
      boxes.push_back({begins, names});
  ExpectBoxes(boxes);
  // What is not filed is marked so only when the user heard of it or it
  // concerns nobody the add-in can still see.
  const auto account = Account();
  for (const char* n : {"1", "2", "3"}) {
    const bool isFiled = std::find(filed.begin(), filed.end(), n) != filed.end();
    const std::string part =
        "\"Site visit " + std::string(n) + "\" in Inbox: PLH Logged " + (isFiled ? "yes" : "no");
    EXPECT_NE(account.find(part), std::string::npos) << part << "\nin\n" << account;
  }
}

INSTANTIATE_TEST_SUITE_P(Failures, PassingFailureTest,
                         testing::Combine(testing::ValuesIn(PassingFailureTest::Rows()), testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "LostFolderBoxHidden" : "");
                         });

// One failure that passes, anywhere on the road of a client's mail: each
// operation of each kind that the road of one of Ruth's mails asks of the
// store fails in turn, once, with a network error, as the script's fail
// step arms it; the box of an item that could not be filed may have been
// hidden. Every mail is filed once, with its copy and its marks: tried
// again in the session, a minute later, or at the next start. A box names
// only a mail whose copy was filed before its failure, and no other box
// shows.
class OneFailureAnywhereTest : public AddinSessionTest, public testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(Boxes, OneFailureAnywhereTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "Hidden" : "Shown"; });

TEST_P(OneFailureAnywhereTest, EveryMailOfAContactIsFiledOnce) {
  const bool hidden = GetParam();
  const auto clients = TrackClients();
  if (hidden) Set(std::string(kSettings) + "SuppressDialogs\\3", std::int32_t{1});
  runner->Play(sandbox::SessionScript::Read("start mode=0\nidle\n"));
  // A mail that meets no failure counts the operations its road asks for.
  auto& faults = session->Faults();
  faults.ResetCounts();
  runner->Play(sandbox::SessionScript::Read(MailArrives("Clean", "Ruth", "ruth@ames.example") + "idle\n"));
  std::vector<std::pair<const sandbox::StoreFault::Kind*, std::int32_t>> counts;
  for (const auto& kind : sandbox::StoreFault::kKinds) counts.emplace_back(&kind, faults.Count(kind.Op));
  std::vector<std::pair<std::string, std::string>> mails{{"Clean", "Inbox"}};
  for (const auto& [kind, count] : counts) {
    for (std::int32_t after = 0; after < count; ++after) {
      const std::string subject = std::string(kind->Name) + " " + std::to_string(after);
      mails.emplace_back(subject, "Inbox");
      runner->Play(sandbox::SessionScript::Read(
          "fail " + std::string(kind->Name) + " after=" + std::to_string(after) + "\n" +
          MailArrives(subject, "Ruth", "ruth@ames.example") + "idle\nfail clear\n"));
    }
  }
  ASSERT_GT(mails.size(), 20u) << "the road asks the store for more";
  runner->Play(sandbox::SessionScript::Read("restart mode=0\nidle\nquit\n"));
  ExpectFiled(clients, mails);
  for (const auto& box : win::MessageBoxes::Instance().Shown()) {
    EXPECT_FALSE(hidden) << box.prompt;
    EXPECT_EQ(box.prompt.rfind(kCannotFile, 0), 0u) << box.prompt;
  }
}

// The clients' contact folder does not answer for twenty minutes from the
// client's start: five of Ruth's mails and five newsletters come meanwhile,
// two minutes apart, and one more of hers once it answers; then the client
// starts again. The mails wait for it: each of Ruth's is filed once, the
// newsletters are marked as concerning nobody, and the user is told once
// that the folder does not answer (by its place in the list: not even its
// name can be read), never that a mail may not show up.
TEST_F(AddinSessionTest, AContactFolderThatDoesNotAnswerForAWhileCostsNoMailAndOneBox) {
  const auto clients = TrackClients();
  std::string script =
      "fail openfolder \"Public Folders/Clients\" network times=100000\nstart mode=0\nidle\n";
  std::vector<std::pair<std::string, std::string>> ruths;
  for (int i = 1; i <= 5; ++i) {
    const std::string n = std::to_string(i);
    ruths.emplace_back("Site visit " + n, "Inbox");
    script += MailArrives("Site visit " + n, "Ruth", "ruth@ames.example") + "wait 60\n" +
              MailArrives("Newsletter " + n, "News", "news@letters.example") + "wait 60\n";
  }
  ruths.emplace_back("Site visit 6", "Inbox");
  script += "fail clear\n" + MailArrives("Site visit 6", "Ruth", "ruth@ames.example") +
            "idle\nrestart mode=0\nidle\nquit\n";
  runner->Play(sandbox::SessionScript::Read(script));
  ExpectFiled(clients, ruths);
  const auto account = Account();
  for (int i = 1; i <= 5; ++i) {
    const std::string part = "\"Newsletter " + std::to_string(i) + "\" in Inbox: PLH Logged no";
    EXPECT_NE(account.find(part), std::string::npos) << part << "\nin\n" << account;
  }
  ExpectBoxes({{kCannotReach, "\r\n\r\ncontact folder 1 of the list of tracked folders"}});
}

// The clients' mail folder refuses every copy for good: Ruth's mail is
// tried again at growing intervals, with nothing said while tries are
// left; once they are used up, half an hour on, the box names it, once, and
// it is marked as its last job went.
TEST_F(AddinSessionTest, AMailWhoseFailureOutlastsItsTriesIsNamedOnceAtTheEnd) {
  const auto clients = TrackClients();
  runner->Play(
      sandbox::SessionScript::Read("fail save \"Public Folders/Clients Mail\" times=100000\nstart "
                                   "mode=0\nidle\n" +
                                   kRuthsMailArrives + "wait 1200\n"));
  EXPECT_TRUE(win::MessageBoxes::Instance().Shown().empty());
  EXPECT_NE(Account().find("\"Site visit\" in Inbox: PLH Logged none, PLH Shared none, PLH Tag \"\"\n"
                           "    waiting to be tried again\n"),
            std::string::npos)
      << Account();
  runner->Play(sandbox::SessionScript::Read("idle\nrestart mode=0\nidle\nquit\n"));
  ExpectBoxes({{kCannotFile, "Site visit"}});
  EXPECT_TRUE(clients.mail->Messages().empty());
  EXPECT_NE(Account().find("\"Site visit\" in Inbox: PLH Logged no"), std::string::npos) << Account();
}

// Without caches, a search of the clients' folder answers that something
// has gone, while the folder is there: the folderset stays, the mail that
// met it is filed a minute later, and the next mail at once, without a box.
TEST_F(AddinSessionTest, WithoutCachesASearchAnsweringNotFoundCostsTheFoldersetNothing) {
  const auto clients = TrackClients();
  Set(std::string(kSettings) + "Foldersets\\CacheContactFolders", std::int32_t{0});
  runner->Play(sandbox::SessionScript::Read(
      "start mode=0\nidle\nfail find \"Public Folders/Clients\" notfound\n" +
      MailArrives("Site visit 1", "Ruth", "ruth@ames.example") + "wait 10\n" +
      MailArrives("Site visit 2", "Ruth", "ruth@ames.example") + "idle\nquit\n"));
  ExpectFiled(clients, {{"Site visit 1", "Inbox"}, {"Site visit 2", "Inbox"}});
  EXPECT_TRUE(win::MessageBoxes::Instance().Shown().empty());
}

// The monitored-folders dialog's tree grows as the user expands it: a
// script reaches a folder below those shown at first by its path.
TEST_F(AddinSessionTest, SelectReachesAFolderOfTheMonitoredFoldersTreeByItsPath) {
  OnTheNormalRoad();
  testsupport::ScopedReset modal{[] { forms::ModalDriver::Instance().Reset(); }};
  b.AddFolder(b.AddFolder(inbox, "Projects", mapi::olMailItem), "Old", mapi::olMailItem);
  runner->Play(
      sandbox::SessionScript::Read("start mode=0\noptions\nclick cmdTracking\nclick optCustom\n"
                                   "select tvFolders \"Mailbox - Ann/Inbox/Projects/Old\"\nclick "
                                   "cmdCancel\nclick cmdCancel\npress cancel\n"));
  ExpectPlayFails(
      "options\nclick cmdTracking\nclick optCustom\nselect tvFolders \"Mailbox - Ann/Inbox/Archive\"\n", 4,
      "tvFolders has no node \"Mailbox - Ann/Inbox/Archive\"");
}

TEST_F(AddinSessionTest, AStepThatFailsInsideADialogEndsThePlay) {
  testsupport::ScopedReset modal{[] { forms::ModalDriver::Instance().Reset(); }};
  ExpectPlayFails("start mode=0\noptions\nclick cmdAbout\nclick cmdNothing\nclick cmdOk\nquit\n", 4,
                  "\"About this Addin\" has no such control: cmdNothing");
  // The dialog was closed under the failed step, and nothing after it ran.
  ASSERT_EQ(forms::ModalDriver::Instance().ShownForms().size(), 1u);
  EXPECT_TRUE(forms::ModalDriver::Instance().ShownForms()[0].closedByDriver);
  EXPECT_TRUE(runner->Running());
}

// Sent Items cannot be fetched for a whole session (the box that says so
// was asked never to show again): the mail Ann sends then has no
// event the add-in hears, and her next start's scan of the Inbox alone
// would never reach it. That start scans every folder, and files it once.
TEST_F(AddinSessionTest, MailSentWhileItsFolderWentUnwatchedAllSessionIsFiledOnceAtTheNextStart) {
  const auto clients = TrackClients();
  Set(std::string(kSettings) + "UserFirstRun", std::int32_t{0});
  Set(std::string(kSettings) + "SuppressDialogs\\2", std::int32_t{1});
  runner->Play(sandbox::SessionScript::Read(
      "fail openfolder \"Sent Items\" network times=1000\n"
      "start mode=0\nidle\n"
      "send {\"class\": \"IPM.Note\", \"fields\": {\"Subject\": \"Quote\"}, \"recipients\": [{\"name\": "
      "\"Ruth\", \"address\": \"ruth@ames.example\", \"addressType\": \"SMTP\"}]}\n"
      "wait 3600\nfail clear\nrestart mode=0\nidle\nrestart mode=0\nidle\nquit\n"));
  ASSERT_EQ(clients.mail->Messages().size(), 1u);
  EXPECT_EQ(clients.mail->Messages()[0]->Subject(), "Quote");
  const auto account = Account();
  EXPECT_NE(account.find("\"Quote\" in Sent Items: PLH Logged yes"), std::string::npos) << account;
  EXPECT_TRUE(win::MessageBoxes::Instance().Shown().empty());
}

// A script makes the store fail under the add-in: its fetch of the Inbox as
// it starts (armed before the start, which the client's own window does
// not take), a read of the rows of the tracked contact folder as its
// address cache fills. The account lists those faults, and one armed that
// never fired.
TEST_F(AddinSessionTest, AScriptsFailStepsFailTheAddinsReadsAndTheAccountListsThem) {
  TrackClients();
  const auto script = sandbox::SessionScript::Read(
      "fail openfolder Inbox notfound\n"
      "fail getrows \"Public Folders/Clients\" network times=1\n"
      "fail delete \"Public Folders/Clients\" noaccess\n"
      "start\n"
      "idle\n" +
      kRuthsMailArrives + "idle\nquit\n");
  runner->Play(script);
  const auto account = Account();
  const std::string faults =
      "\nStore faults that fired (fail steps):\n"
      "  line 1: openfolder on \"Inbox\", notfound (0x8004010F), 1 time: failed 1\n"
      "  line 2: getrows on \"Public Folders/Clients\", network (0x80040115), 1 time: failed 1\n"
      "\nStore faults armed that never fired:\n"
      "  line 3: delete on \"Public Folders/Clients\", noaccess (0x80070005), 1 time\n";
  EXPECT_NE(account.find(faults), std::string::npos) << account;
}

// Ann's mail to Ruth, filed in Sent Items as the client files what it sent.
const std::string kAnnsMailIsSent =
    "deliver \"Sent Items\" {\"class\": \"IPM.Note\", \"fields\": {\"Subject\": \"Quote\", \"SenderName\": "
    "\"Ann\", \"SenderEmailAddress\": \"ann@baker.example\", \"SenderAddressType\": \"SMTP\"}, "
    "\"recipients\": [{\"name\": \"Ruth\", \"address\": \"ruth@ames.example\", \"addressType\": "
    "\"SMTP\"}]}\n";

// A mail's tries come at growing intervals from its own first failure,
// whatever waited before it. The Inbox refuses every save for the client's
// first 25 minutes, so Ruth's mail waits for the tries of half an hour;
// half a minute before its last, Sent Items starts refusing every save for
// 20 minutes, as Ann's mail to Ruth is filed there. That mail waits for it
// as for any failure of 20 minutes: both are filed, and no box says a mail
// may not show up.
TEST_F(AddinSessionTest, AMailThatFailsLateInAnotherMailsTriesWaitsItsOwn) {
  const auto clients = TrackClients();
  runner->Play(sandbox::SessionScript::Read(
      "start mode=0\nidle\nfail save Inbox times=100000\n" + kRuthsMailArrives +
      "wait 1500\nfail clear\nwait 330\nfail save \"Sent Items\" times=100000\n" + kAnnsMailIsSent +
      "wait 1200\nfail clear\nidle\nquit\n"));
  ExpectFiled(clients, {{"Site visit", "Inbox"}, {"Quote", "Sent Items"}});
  EXPECT_TRUE(win::MessageBoxes::Instance().Shown().empty());
}

// Sent Items cannot be fetched as the add-in starts, for a while. The other
// folders compare with it, and are watched all the same: the box names Sent
// Items alone. A minute after the store answers again it is watched too,
// and the mail that went meanwhile is filed.
TEST_F(AddinSessionTest, DefaultFoldersThatCannotBeFetchedAtTheStartAreNamedAndWatchedOnceTheyCanBe) {
  const auto clients = TrackClients();
  runner->Play(
      sandbox::SessionScript::Read("fail openfolder \"Sent Items\" network times=1000\n"
                                   "start mode=0\n" +
                                   kRuthsMailArrives + kAnnsMailIsSent +
                                   "fail clear\n"
                                   "wait 61\n"
                                   "idle\n"
                                   "quit\n"));
  ExpectBoxes({{"PLH cannot connect to one or more folders that it needs to monitor.",
                "The folders concerned: Sent Items. Those that could not be reached for the moment are tried "
                "again during this session."}});
  ExpectFiled(clients, {{"Site visit", "Inbox"}, {"Quote", "Sent Items"}});
}

// The shared settings file that the policy names cannot be read as the
// add-in starts (a link to itself, as a share that does not answer): the
// user is told which file, and Ruth's mail is marked neither way. Once the
// policy names a file that can be read, the mail is filed: in the session,
// as the add-in reads the settings again, or at the next start.
TEST_F(AddinSessionTest, MailThatComesWhileTheSharedSettingsCannotBeReadIsFiledOnceTheyCan) {
  const auto clients = TrackClients();
  const std::string unreadable = m_Scratch.Path("unreadable.txt");
  std::filesystem::create_symlink(unreadable, unreadable);
  const std::string readable = SharedSettingsNaming(clients);
  const std::string setUnreadable =
      "set HKLM\\Software\\Policies\\Tarvello\\PLH\\EnterpriseSettingsPath \"" + unreadable + "\"\n";
  const std::string setReadable =
      "set HKLM\\Software\\Policies\\Tarvello\\PLH\\EnterpriseSettingsPath \"" + readable + "\"\n";
  runner->Play(sandbox::SessionScript::Read(
      setUnreadable + "start mode=0\n" + MailArrives("Filed at the next start", "Ruth", "ruth@ames.example") +
      "wait 5\n" + setReadable + "restart\nidle\n" + setUnreadable + "restart\n" +
      MailArrives("Filed in the session", "Ruth", "ruth@ames.example") + "wait 5\n" + setReadable +
      "wait 61\nidle\nquit\n"));
  const std::string told = "The shared settings file " + unreadable + " cannot be read now.";
  ExpectBoxes({{told, ""}, {told, ""}});
  ExpectFiled(clients, {{"Filed at the next start", "Inbox"}, {"Filed in the session", "Inbox"}});
}

// A read in the Inbox fails once as Ruth's mail arrives: where new mail is
// taken at once, and where it waits for a delayed scan (an older client),
// whose hand-over to it is what fails then. Each mail is filed in the
// session all the same.
TEST_F(AddinSessionTest, AMailArrivingAsAReadInItsFolderFailsIsFiledAllTheSame) {
  const auto clients = TrackClients();
  runner->Play(sandbox::SessionScript::Read(
      "start mode=0\nidle\nfail getprop Inbox\n" + MailArrives("Taken at once", "Ruth", "ruth@ames.example") +
      "idle\nrestart version=11.0.0.0\nidle\nwait 1\nfail getprop Inbox\n" +
      MailArrives("Taken by a scan", "Ruth", "ruth@ames.example") + "wait 3\nidle\nquit\n"));
  ExpectFiled(clients, {{"Taken at once", "Inbox"}, {"Taken by a scan", "Inbox"}});
  const auto account = Account();
  EXPECT_NE(account.find("getprop on \"Inbox\", network (0x80040115), 1 time: failed 1"), std::string::npos);
}

// Mail waits in the Inbox as the client starts, and Ann applies the
// settings, unchanged, while the start's scan of the Inbox is under way. The
// scan is carried on under the new settings: every mail is filed, once, and
// so is the next one, also across a restart.
struct WaitingMail {
  int mails;
  const char* wait;  // from the start to the apply
};

void PrintTo(const WaitingMail& row, std::ostream* os) {
  *os << row.mails << " mails, applied after " << row.wait << " s";
}

class SettingsAppliedDuringTheStartsScanTest : public AddinSessionTest,
                                               public testing::WithParamInterface<WaitingMail> {};

TEST_P(SettingsAppliedDuringTheStartsScanTest, LeaveNoWaitingMailUnfiled) {
  const auto clients = TrackClients();
  Set(std::string(kSettings) + "UserFirstRun", std::int32_t{0});
  // Warnings and errors only: a line per step of 300 mails takes long to store.
  Set(std::string(kSettings) + "Logging\\LogLevel", std::int32_t{2});
  std::string script;
  std::vector<std::pair<std::string, std::string>> filed;
  for (int i = 1; i <= GetParam().mails; ++i) {
    const std::string subject = "Overnight " + std::to_string(i);
    script += MailArrives(subject, "Ruth", "ruth@ames.example");
    filed.emplace_back(subject, "Inbox");
  }
  filed.emplace_back("Next morning", "Inbox");
  runner->Play(sandbox::SessionScript::Read(
      script + "start mode=1\nwait " + GetParam().wait + "\napply settings\nwait 600\n" +
      MailArrives("Next morning", "Ruth", "ruth@ames.example") + "restart\nidle\nquit\n"));
  ExpectFiled(clients, filed);
}

INSTANTIATE_TEST_SUITE_P(WaitingMail, SettingsAppliedDuringTheStartsScanTest,
                         testing::Values(WaitingMail{8, "0.05"}, WaitingMail{300, "0.5"}),
                         [](const auto& info) { return std::to_string(info.param.mails) + "Mails"; });

// A mail Ann sent to Ruth before the add-in's first start.
const std::string kAnnsEarlierMailIsSent =
    "deliver \"Sent Items\" {\"class\": \"IPM.Note\", \"fields\": {\"Subject\": \"Earlier quote\", "
    "\"SenderName\": \"Ann\", \"SenderEmailAddress\": \"ann@baker.example\", \"SenderAddressType\": "
    "\"SMTP\"}, \"recipients\": [{\"name\": \"Ruth\", \"address\": \"ruth@ames.example\", \"addressType\": "
    "\"SMTP\"}]}\n";
constexpr char kCannotWatch[] = "PLH cannot connect to one or more folders that it needs to monitor.";

// Every default folder fails to open as the client starts, and Ann's mail
// goes to Ruth meanwhile, which no event tells of. The store answers again,
// and Ann applies the settings before the add-in tries the folders again:
// they are all watched, and the mail is filed in the session. On the user's
// first run too, where nothing older than the add-in is filed.
class OutageOfTheDefaultFoldersTest : public AddinSessionTest, public testing::WithParamInterface<bool> {};

TEST_P(OutageOfTheDefaultFoldersTest, MailSentDuringItIsFiledOnceSettingsApply) {
  const bool firstRun = GetParam();
  const auto clients = TrackClients();
  if (!firstRun) Set(std::string(kSettings) + "UserFirstRun", std::int32_t{0});
  std::string outage;
  for (const char* folder : {"Calendar", "Inbox", "Journal", "\"Sent Items\"", "Tasks"})
    outage += std::string("fail openfolder ") + folder + " network times=1000\n";
  runner->Play(sandbox::SessionScript::Read(kAnnsEarlierMailIsSent + "wait 60\n" + outage +
                                            "start mode=0\nwait 1\n" + kAnnsMailIsSent +
                                            "wait 5\nfail clear\napply settings\nidle\nquit\n"));
  ExpectBoxes({{kCannotWatch, "The folders concerned: Calendar, Inbox, Journal, Sent Items, Tasks."}});
  if (firstRun)
    ExpectFiled(clients, {{"Quote", "Sent Items"}});
  else
    ExpectFiled(clients, {{"Quote", "Sent Items"}, {"Earlier quote", "Sent Items"}});
}

INSTANTIATE_TEST_SUITE_P(Runs, OutageOfTheDefaultFoldersTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "FirstRun" : "LaterRun"; });

// A default folder fails to open as the client starts. One the add-in only
// compares the watched folders with costs nothing: no box, and Ruth's mail
// and Ann's are filed. The Inbox is the one folder not watched, and the box
// names it; a minute later it is watched and Ruth's mail filed.
struct FailingDefaultFolder {
  const char* name;
  const char* fault;
  const char* named;  // in the box, "" for none
};

void PrintTo(const FailingDefaultFolder& row, std::ostream* os) {
  *os << row.name;
}

class FailingDefaultFolderTest : public AddinSessionTest,
                                 public testing::WithParamInterface<FailingDefaultFolder> {};

TEST_P(FailingDefaultFolderTest, CostsOnlyItself) {
  const auto clients = TrackClients();
  runner->Play(sandbox::SessionScript::Read(std::string(GetParam().fault) + "\nstart mode=0\nwait 1\n" +
                                            kRuthsMailArrives + kAnnsMailIsSent + "wait 61\nidle\nquit\n"));
  if (*GetParam().named)
    ExpectBoxes({{kCannotWatch, GetParam().named}});
  else
    ExpectBoxes({});
  ExpectFiled(clients, {{"Site visit", "Inbox"}, {"Quote", "Sent Items"}});
}

INSTANTIATE_TEST_SUITE_P(
    Folders, FailingDefaultFolderTest,
    testing::Values(FailingDefaultFolder{"NotesNotFound", "fail openfolder Notes notfound times=100000", ""},
                    FailingDefaultFolder{"DraftsFailing", "fail openfolder Drafts network times=100000", ""},
                    FailingDefaultFolder{"OutboxFailing", "fail openfolder Outbox network times=100000", ""},
                    FailingDefaultFolder{"DeletedItemsFailing",
                                         "fail openfolder \"Deleted Items\" network times=100000", ""},
                    FailingDefaultFolder{
                        "InboxFailingOnce", "fail openfolder Inbox",
                        "The folders concerned: Inbox. Those that could not be reached for the moment are "
                        "tried again during this session."}),
    [](const auto& info) { return std::string(info.param.name); });

// On the user's first run Sent Items cannot be opened all session: the add-in
// tries five times, then says it stays unwatched until the next start. That
// start files the mail Ann sent in the first run, and not the one she sent
// before the add-in was there.
TEST_F(AddinSessionTest, MailSentInAFirstRunWithoutSentItemsIsFiledAtTheNextStart) {
  const auto clients = TrackClients();
  runner->Play(sandbox::SessionScript::Read(
      kAnnsEarlierMailIsSent +
      "wait 60\nfail openfolder \"Sent Items\" network times=100000\nstart mode=0\nwait 1\n" +
      kAnnsMailIsSent + "wait 3600\nfail clear\nrestart mode=0\nidle\nquit\n"));
  ExpectBoxes(
      {{kCannotWatch, "The folders concerned: Sent Items."},
       {kCannotWatch,
        "These folders could still not be reached, and are not watched until the next start: Sent Items."}});
  ExpectFiled(clients, {{"Quote", "Sent Items"}});
}

}  // namespace
