// Session scripts: read whole before anything runs, then played on the runner.
#include <gtest/gtest.h>

#include <sstream>

#include "host/mapi/Folder.h"
#include "host/mapi/Message.h"
#include "host/mapi/Store.h"
#include "host/outlook/Application.h"
#include "host/outlook/Constants.h"
#include "host/outlook/tests/fake/FakeAddin.h"
#include "host/win/Clock.h"
#include "host/win/Locale.h"
#include "host/win/MessageBox.h"
#include "sandbox/Script.h"
#include "sandbox/SessionRunner.h"
#include "testsupport/HostState.h"
#include "testsupport/MailboxFixture.h"

namespace {

using sandbox::ScriptError;
namespace SessionScript = sandbox::SessionScript;

// Tests that SessionScript::Read turns script text into steps carrying their source line and text,
// and refuses bad lines with a ScriptError naming that line. It also tests that steps played on a
// SessionRunner change the registry, the clock, the user language, the mailbox and the fake
// add-in's call journal. The fixture extends the mailbox fixture with a ScopedRegistry and
// ScopedMessageBoxes held for each test's lifetime. TearDown clears the fake journal so one test's
// recorded calls never reach the next. Tests that only read text or check the clock use plain TEST
// and need no mailbox.
class ScriptTest : public testsupport::MailboxFixture {
 protected:
  testsupport::ScopedRegistry m_Registry;
  testsupport::ScopedMessageBoxes m_Boxes;
  // Without this, fake::TheCalls() in a later test would still hold the calls made here.
  void TearDown() override { fake::ClearJournal(); }
};

TEST_F(ScriptTest, AScriptDrivesTheRunnerStepByStep) {
  // The text mixes a comment line, a blank line, an indented set with a quoted key, a value ending
  // in a backslash, and one CRLF line end, so reading must cope with all of them.
  const char* text =
      "# set up, then a short session\n"
      "\n"
      "set HKCU\\Software\\Probe\\Level 3\n"
      "  set \"HKLM\\Software\\Probe\\Path\" \"C:\\Logs\\\"\n"
      "set HKCU\\SOFTWARE\\Microsoft\\Office\\Outlook\\Addins\\Fake.Connect\\LoadBehavior 3\r\n"
      "start mode=0 window=no version=11.0.0.8169\n"
      "deliver \"Mailbox - Ann/Inbox\" {\"class\": \"IPM.Note\", \"fields\": {\"Subject\": \"Hello "
      "there\"}}\n"
      "wait 1.5\n"
      "wait 88.5\n"
      "answer 6 tick\n"
      "language 1036\n"
      "unload Fake.Connect\n"
      "quit\n";
  // Read parses the whole text before any step runs, so a bad line would throw here and nothing
  // would touch the runner.
  const auto script = SessionScript::Read(text);
  std::vector<int> lines;
  for (const auto& s : script) lines.push_back(s.Line);
  EXPECT_EQ(lines, (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
  EXPECT_EQ(script[5].Text, "wait 1.5");

  const com::Date start = com::Date::FromParts(2024, 5, 6, 9);
  {
    // The runner lives in an inner scope, so the mailbox and registry checks below run after it is
    // destroyed.
    sandbox::SessionRunner runner(session, fake::Catalogue(), start);
    // Steps run one at a time in script order; start must come before unload for the journal
    // below.
    for (const auto& step : script) step.Run(runner);
    // start gives OnConnection with mode 0 and no explorers, unload gives OnAddInsUpdate and
    // OnDisconnection with mode 1, and quit adds nothing further.
    EXPECT_EQ(fake::TheCalls(), (fake::Calls{"OnConnection mode=0 progid=Fake.Connect explorers=0",
                                             "OnAddInsUpdate", "OnDisconnection mode=1"}));
    EXPECT_EQ(runner.App()->Version(), "11.0.0.8169");
    // The two waits add up to 1.5 + 88.5 = 90 seconds after the runner's start time.
    EXPECT_EQ(win::Now(), start.AddSeconds(90));
    EXPECT_EQ(win::UserLanguage(), 1036);
    // Sets the language back so later tests don't run under 1036.
    win::SetUserLanguage(1033);
    // The quit step leaves the runner stopped.
    EXPECT_FALSE(runner.Running());
  }
  // The deliver step put exactly one message, with the subject from its JSON fields, into the
  // inbox.
  ASSERT_EQ(inbox->Messages().size(), 1u);
  EXPECT_EQ(inbox->Messages()[0]->Subject(), "Hello there");
  const std::string exported = reg::Registry::Instance().ExportText();
  // The unquoted 3 went into the registry as a dword.
  EXPECT_NE(exported.find("\"Level\"=dword:00000003"), std::string::npos) << exported;
  EXPECT_NE(exported.find("\"Path\"=\"C:\\\\Logs\\\\\""), std::string::npos) << exported;
}

// A whole number without quotes is stored as its 32 bits, a negative one as
// the platform stores it; anything else as text.
TEST_F(ScriptTest, SetStoresAWholeNumberAsItsThirtyTwoBitsAndAnythingElseAsText) {
  // value is the word as written after the value name; stored is how the export shows it after the
  // equals sign.
  struct Row {
    const char* value;
    const char* stored;
  } rows[] = {
      {"3", "dword:00000003"},
      {"+3", "dword:00000003"},
      {"007", "dword:00000007"},
      {"-1", "dword:ffffffff"},
      {"4294967295", "dword:ffffffff"},
      {"-2147483648", "dword:80000000"},
      {"\"-1\"", "\"-1\""},
      {"1.5", "\"1.5\""},
      {"-", "\"-\""},
      {"+-3", "\"+-3\""},
  };
  // One runner serves every row, and each row overwrites the same value V, so each check sees only
  // that row's result.
  sandbox::SessionRunner runner(session, fake::Catalogue(), com::Date::FromParts(2024, 5, 6, 9));
  for (const auto& r : rows) {
    SCOPED_TRACE(r.value);
    const auto script = SessionScript::Read(std::string("set HKCU\\Software\\Probe\\V ") + r.value);
    script[0].Run(runner);
    const std::string exported = reg::Registry::Instance().ExportText();
    // The CRLF after the stored form stops a shorter expected value from matching a longer one
    // that starts the same way.
    EXPECT_NE(exported.find(std::string("\"V\"=") + r.stored + "\r\n"), std::string::npos) << exported;
  }
}

// Blank lines and comments, whatever their blanks and tabs, are no steps.
TEST(ScriptReadTest, BlankAndCommentLinesAreSkippedWhateverTheirWhiteSpace) {
  const auto script = SessionScript::Read(
      " \t \n"
      "\t# indented by a tab\n"
      "  \t  # by both\n"
      "\t\r\n"
      "idle\t\n"
      "\tquit\n"
      "\t");
  // Only idle and quit are steps, and their lines, 5 and 6, count every physical line before them.
  ASSERT_EQ(script.size(), 2u);
  EXPECT_EQ(script[0].Line, 5);
  EXPECT_EQ(script[1].Line, 6);
  // Text keeps the leading tab of the line as written.
  EXPECT_EQ(script[1].Text, "\tquit");
  // A # after a step does not start a comment, so idle gets an extra word and reading fails.
  EXPECT_THROW(SessionScript::Read("idle\t# not a comment"), ScriptError);
}

// Wherever the session starts, its waits may not take the clock past the
// last time a mailbox file can hold; the first wait that would is named.
TEST(ScriptReadTest, TheWaitsMayNotTakeTheClockPastTheLastTimeAMailboxFileCanHold) {
  // The idle step between the waits adds no time, and its Seconds is 0.
  const auto script = SessionScript::Read("wait 86400\nidle\nwait 86399\nwait 1\n");
  EXPECT_DOUBLE_EQ(script[0].Seconds, 86400);
  EXPECT_DOUBLE_EQ(script[1].Seconds, 0);
  // refusedLine is the script line of the first wait that CheckClock refuses, or 0 when every wait
  // fits.
  struct Row {
    com::Date start;
    int refusedLine;  // 0: none
  } rows[] = {
      {com::Date::FromParts(9999, 12, 29, 23, 59, 59), 0},
      {com::Date::FromParts(9999, 12, 30), 4},
      {com::Date::FromParts(9999, 12, 31), 1},
      {com::Date::FromParts(2024, 5, 6, 9), 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.start.ToIso());
    try {
      SessionScript::CheckClock(script, r.start);
      // Reached only when nothing was thrown, which fails for any row that expects a refusal.
      EXPECT_EQ(r.refusedLine, 0);
    } catch (const ScriptError& e) {
      // The line counts the idle step too, so the fourth line is the last wait.
      EXPECT_EQ(e.Line(), r.refusedLine);
      EXPECT_TRUE(std::string(e.what()).ends_with(
          ": it takes the clock past 9999-12-31 23:59:59, the last time a mailbox file can hold"))
          << e.what();
    }
  }
}

// A fail step arms what its words say: the folder and the error where it
// has them (a quoted word is a folder, whatever it reads), network by
// default, times= and after= in either order; the account tells it back.
TEST_F(ScriptTest, AFailStepArmsTheFaultItsWordsSay) {
  // A folder named network, so a quoted "network" is read as a folder while the bare word is an
  // error.
  b.AddFolder(box->RootFolder(), "network", mapi::olMailItem);
  // A second store whose nested contacts folder has blanks in its path, so it has to be quoted.
  auto pub = b.AddStore("Public Folders");
  b.AddFolder(b.AddFolder(pub->RootFolder(), "All Public Folders", mapi::olMailItem), "Client Contacts",
              mapi::olContactItem);
  // step is one fail line; armed is how the account describes that fault.
  struct Row {
    const char* step;
    const char* armed;
  } rows[] = {
      {"fail save", "save on any folder, network (0x80040115), 1 time"},
      {"fail getrows \"Public Folders/All Public Folders/Client Contacts\" network times=1",
       "getrows on \"Public Folders/All Public Folders/Client Contacts\", network (0x80040115), 1 time"},
      {"fail openfolder Inbox notfound", "openfolder on \"Inbox\", notfound (0x8004010F), 1 time"},
      {"fail getprop moved", "getprop on any folder, moved (0x8004010A), 1 time"},
      {"fail find \"network\"", "find on \"network\", network (0x80040115), 1 time"},
      {"fail find \"network\" noaccess", "find on \"network\", noaccess (0x80070005), 1 time"},
      {"fail delete Inbox fail after=2 times=3",
       "delete on \"Inbox\", fail (0x80004005), 3 times after 2 passed"},
      {"fail removelink times=4\tafter=1",
       "removelink on any folder, network (0x80040115), 4 times after 1 passed"},
  };
  // "fail save" alone falls back to any folder, the network error and one time; times= and after=
  // may come in either order and be separated by a tab.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.step);
    // A fresh runner for each row, so faults armed by earlier rows are never listed.
    sandbox::SessionRunner runner(session, fake::Catalogue(), com::Date::FromParts(2024, 5, 6, 9));
    // Play runs the whole one-line script; no store operation follows, so the fault stays armed.
    runner.Play(SessionScript::Read(r.step));
    std::ostringstream account;
    // The account lists each fault that never fired under its script line, which lets the test
    // read back what was armed.
    runner.PrintAccount(account);
    EXPECT_NE(account.str().find(std::string("\nStore faults armed that never fired:\n  line 1: ") + r.armed +
                                 "\n"),
              std::string::npos)
        << account.str();
  }
}

// An object nested `levels` deep, as a field value: {"a": {"a": ... 1 ... }}.
std::string Nested(int levels) {
  // Nested(2) gives {"a": {"a": 1}}: one opening prefix for each level, the 1, then as many
  // closing braces.
  std::string text;
  for (int i = 0; i < levels; ++i) text += "{\"a\": ";
  return text + "1" + std::string(static_cast<std::size_t>(levels), '}');
}

TEST(ScriptReadTest, UnknownStepsAndMalformedLinesAreRefusedWithTheirLine) {
  // Far deeper than anything walks without running out of stack.
  const std::string deep = Nested(200000);
  // text must make Read throw, and error need only appear somewhere in the message, so a row may
  // give just its start.
  struct Row {
    std::string text;
    std::string error;
  } rows[] = {
      {"wait 1\ndelivr Inbox {}", "line 2: \"delivr\" is not a step"},
      {"# fine\n\"start\"", "line 2: \"start\" is not a step"},
      {"start mode=one", "line 1: mode is a whole number (start [mode=N] [window=yes|no] [version=TEXT])"},
      {"start window=maybe", "line 1: window is yes or no"},
      {"start colour=blue", "line 1: \"colour\" is not mode, window or version"},
      {"start mode=1 mode=0", "line 1: mode is given twice"},
      {"wait", "line 1: it takes 1 word after the step (wait SECONDS)"},
      {"wait -3", "line 1: SECONDS is a number, 0 or more"},
      {"wait soon", "line 1: SECONDS is a number"},
      {"wait 1e308",
       "line 1: it takes the clock past 9999-12-31 23:59:59, the last time a mailbox file can hold"},
      {"wait 9e12", "line 1: it takes the clock past 9999-12-31 23:59:59"},
      {"wait inf", "line 1: SECONDS is a number, 0 or more"},
      {"delete", "line 1: it deletes an item, a contact or a folder (delete item FOLDER SUBJECT | contact"},
      {"delete mail Inbox x", "line 1: \"mail\" is not item, contact or folder"},
      {"delete \"item\" Inbox x", "line 1: it deletes an item, a contact or a folder"},
      {"delete item Inbox", "line 1: it takes 3 words after the step"},
      {"delete item Inbox x forever", "line 1: it takes 3 words after the step"},
      {"delete item Inbox x for \"good\"", "line 1: it takes 3 words after the step"},
      {"delete contact Contacts", "line 1: it takes 3 words after the step"},
      {"delete folder", "line 1: it takes 2 words after the step"},
      {"delete folder Inbox/Old Inbox", "line 1: it takes 2 words after the step"},
      {"delete item Inbox {\"Subject\": \"x\"}", "line 1: a JSON object where a word belongs"},
      {"move Inbox Offer", "line 1: it takes 3 words after the step (move FOLDER SUBJECT TO-FOLDER)"},
      {"move Inbox Offer Drafts Outbox", "line 1: it takes 3 words after the step"},
      {"restart now", "line 1: \"now\" is not KEY=VALUE (restart [mode=N] [window=yes|no] [version=TEXT])"},
      {"restart mode=1 mode=0", "line 1: mode is given twice"},
      {"idle now", "line 1: it takes nothing after the step"},
      {"set HKCR\\x\\y 1", "line 1: \"HKCR\" is not a hive"},
      {"set HKCU\\Level 1", "line 1: \"HKCU\\Level\" is not a hive, a key and a value name"},
      {"deliver Inbox", "line 1: it takes 2 words"},
      {"deliver Inbox Outbox", "line 1: the JSON object is missing"},
      {"deliver {\"class\": \"IPM.Note\"}", "line 1: it takes 2 words"},
      {"deliver Inbox {\"class\": \"IPM.Note\"", "line 1: item: not valid JSON"},
      {"deliver Inbox {\"class\": \"IPM.Note\", \"fields\": {\"SentOn\": \"soon\"}}",
       "line 1: item.fields.SentOn"},
      {"send [1]", "line 1: the JSON object is missing"},
      {"change Inbox Hello {\"Nonsense\": 1}",
       "line 1: fields.Nonsense: not a field the client sets by name"},
      {"open \"Sent Items", "line 1: a quoted word has no closing quote"},
      {"close door", "line 1: \"door\" is not inspector or explorer"},
      {"close explorer save", "line 1: it takes 1 word"},
      {"close inspector save {\"Subjct\": \"x\"}",
       "line 1: fields.Subjct: not a field the client sets by name"},
      {"select Inbox",
       "line 1: it takes a folder and one item at least (select FOLDER ITEM... | select CONTROL TEXT)"},
      {"select Inbox {\"Subject\": \"x\"}", "line 1: a JSON object where a word belongs"},
      {"click", "line 1: it takes 1 word after the step (click CONTROL|TAG)"},
      {"apply", "line 1: it takes 1 word after the step (apply settings)"},
      {"apply changes", "line 1: it takes \"settings\""},
      {"answer 8", "line 1: N is a button from 1 to 7"},
      {"answer 6 untick", "line 1: it takes 1 word after the step (answer N [tick])"},
      {"language", "line 1: it takes 1 word after the step (language LCID)"},
      {"language French", "line 1: LCID is a language id such as 1036 (language LCID)"},
      {"finish", "line 1: it takes \"letter\" and a text at most (finish letter [TEXT])"},
      {"finish memo", "line 1: it takes \"letter\" and a text at most"},
      {"finish letter \"Dear Ruth\" now", "line 1: it takes \"letter\" and a text at most"},
      {"finish letter {\"text\": 1}", "line 1: a JSON object where a word belongs"},
      {"picture", "line 1: it takes 1 word after the step (picture FILE)"},
      {"unload a b", "line 1: it takes one ProgID at most"},
      {"quit\nquit now", "line 2: it takes nothing after the step"},
      {"options now", "line 1: it takes nothing after the step"},
      {"press yes", "line 1: \"yes\" is not ok, cancel or apply (press ok|cancel|apply)"},
      {"tick chkAudit maybe", "line 1: it is ticked yes or no"},
      {"type txtPath", "line 1: it takes 2 words after the step (type CONTROL TEXT)"},
      {"pick Inbox Outbox", "line 1: it takes one folder at most"},
      {"fail",
       "line 1: it takes an operation, or \"clear\" (fail OPERATION [FOLDER] [ERROR] [times=N] "
       "[after=M] | fail clear)"},
      {"fail \"save\" Inbox", "line 1: it takes an operation, or \"clear\""},
      {"fail saves Inbox",
       "line 1: \"saves\" is not an operation: save, delete, move, copy, create, send, getprop, setprop, "
       "namedid, openfolder, openitem, find, getrows, adduserproperty, addlink or removelink (fail"},
      {"fail Save", "line 1: \"Save\" is not an operation"},
      {"fail " + std::string(3000, 'x'), "line 1: \"" + std::string(96, 'x') + "...\" is not an operation"},
      {"fail clear now", "line 1: it takes 1 word after the step"},
      {"fail save Inbox netwrk",
       "line 1: \"netwrk\" is not an error: notfound, moved, network, noaccess or fail (fail"},
      {"fail save Inbox \"network\"", "line 1: \"network\" is not an error"},
      {"fail save Inbox network fail", "line 1: it takes a folder and an error at most"},
      // A path with blanks, unquoted: the message says how to write it.
      {"fail getrows Public Folders/All Public Folders/Client Contacts",
       "line 1: it takes a folder and an error at most; a folder whose path holds blanks is written in "
       "quotes: "
       "\"Public Folders/All Public Folders/Client Contacts\" (fail OPERATION"},
      {"fail getrows Public Folders/Client Contacts noaccess",
       "in quotes: \"Public Folders/Client Contacts\" (fail"},
      {"fail getrows \"Inbox/\"", "line 1: \"Inbox/\" is not a folder path (fail"},
      {"fail getrows \"/Inbox\" network", "line 1: \"/Inbox\" is not a folder path"},
      // A quote inside a quoted word would end it there.
      {"fail getrows \"Inbox/a\\\"b\"",
       "line 1: a quoted word ends at the next quote, and a blank or the line's end follows it: no word "
       "holds a quote"},
      {"open \"Sent Items\"Hello", "line 1: a quoted word ends at the next quote"},
      {"fail save Inbox {\"x\": 1}", "line 1: a JSON object where a word belongs"},
      {"fail save times=0", "line 1: times is a whole number from 1 to 2147483647"},
      {"fail save times=2147483648", "line 1: times is a whole number from 1 to 2147483647"},
      {"fail save times=", "line 1: times is a whole number from 1"},
      {"fail save after=-1", "line 1: after is a whole number from 0 to 2147483647"},
      {"fail save after=1.5", "line 1: after is a whole number from 0"},
      {"fail save times=1 times=2", "line 1: times is given twice"},
      {"fail save count=2", "line 1: \"count\" is not times or after"},
      {"fail save times=2 Inbox", "line 1: a folder or an error after times= or after="},
      {"set HKCU\\x\\y 4294967296",
       "line 1: VALUE 4294967296 does not fit in 32 bits (from -2147483648 to 4294967295); quoted, it is a "
       "text"},
      {"set HKCU\\x\\y -2147483649", "line 1: VALUE -2147483649 does not fit in 32 bits"},
      {"set HKCU\\x\\y +99999999999999999999999", "does not fit in 32 bits"},
      // A name or a text ends at its first zero, and the step would act on another.
      {std::string("set HKCU\\x\\y \"one\0two\"", 22),
       "line 1: a word holds a raw zero byte, which no name or text keeps"},
      {"picture box.commandbars" + std::string(1, '\0') + ".png", "line 1: a word holds a raw zero byte"},
      {"open \"Inbox" + std::string(1, '\0') + "\" Hello", "line 1: a word holds a raw zero byte"},
      {"quit" + std::string(1, '\0'), "line 1: a word holds a raw zero byte"},
      {"face", "line 1: it takes 1 word after the step (face box)"},
      {"face dialog", "line 1: it takes \"box\" (face box)"},
      {"face \"box\"", "line 1: it takes \"box\""},
      // Items and fields are read as a mailbox file is: nothing nested too
      // deep to walk, no key twice in one object.
      {"deliver Inbox {\"class\": \"IPM.Note\", \"props\": [" + deep + "]}",
       "line 1: item: it nests deeper than 64 levels (deliver FOLDER {ITEM})"},
      {"send {\"class\": \"IPM.Note\", \"x\": " + deep + "}", "line 1: item: it nests deeper than 64 levels"},
      {"change Inbox Hello {\"Subject\": " + deep + "}", "line 1: fields: it nests deeper than 64 levels"},
      {"close inspector save {\"Body\": " + deep + "}", "line 1: fields: it nests deeper than 64 levels"},
      {"deliver Inbox {\"class\": \"IPM.Note\", \"props\": [" + Nested(62) + "]}",
       "line 1: item: it nests deeper than 64 levels"},
      {"deliver Inbox {\"class\": \"IPM.Note\", \"class\": \"IPM.Post\"}",
       "line 1: item: the key \"class\" appears twice in one object"},
      {"send {\"class\": \"IPM.Note\", \"fields\": {\"Subject\": \"a\", \"Subject\": \"b\"}}",
       "line 1: item: the key \"Subject\" appears twice in one object"},
      {"change Inbox Hello {\"Body\": \"a\", \"Body\": \"b\"}",
       "line 1: fields: the key \"Body\" appears twice in one object"},
      {"close inspector save {\"Subject\": \"a\", \"Subject\": \"a\"}",
       "line 1: fields: the key \"Subject\" appears twice"},
      // A zero byte would end the item there, and what follows it be lost.
      {"deliver Inbox {\"class\": \"IPM.Note\"}" + std::string(1, '\0') + " {\"x\": 1}",
       "line 1: item: not valid JSON: a raw zero byte at offset 21 (a text writes one as \\u0000)"},
      {"change Inbox Hello {\"Body\": \"a" + std::string(1, '\0') + "b\"}",
       "line 1: fields: not valid JSON: a raw zero byte at offset 11"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    try {
      SessionScript::Read(r.text);
      // Reaching this line means Read accepted text it should have refused.
      ADD_FAILURE() << "read";
    } catch (const ScriptError& e) {
      // A substring match, so rows that give only the start of a long usage text still pass. The
      // 3000-letter operation shows as its first 96 letters followed by an ellipsis. The string
      // built with length 22 keeps its raw zero after "one". The zero after {"class": "IPM.Note"}
      // sits at offset 21, the length of that object. In {"Body": "a the zero follows ten
      // characters plus the a, at offset 11.
      EXPECT_NE(std::string(e.what()).find(r.error), std::string::npos) << e.what();
    }
  }
}

}  // namespace
