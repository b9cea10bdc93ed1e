// The session runner: it plays the mail client around the add-in, one step
// at a time, on a virtual clock, and keeps the account of what a person
// would have seen: the add-ins and how they fared, each message box, the
// runs of the keep-alive companion, each row a list showed (the task list's
// among them) and the error-log records of the session. The sandbox program drives it from a script
// (Script.h); tests drive it in process.
//
// A runner takes over the process's platform for its life: the store session
// becomes the current one, the clock becomes a virtual clock that starts at
// the given time (the earlier clock comes back when the runner goes), and the
// message boxes and listed rows shown before it are forgotten. So there is
// one runner at a time. The clock goes no further than the last time a
// mailbox file can hold: a step that would take it past stops it there and
// fails (StoppedAtTheLastDate), so that the store as played can be written.
//
// Each step raises when it cannot be played (a com::Error, a
// MailboxFileError for an item text, or a std::runtime_error that says why).
// To add a step: a member here with its body in SessionSteps.cpp, and a line
// in the step table of Script.cpp. The runner's life and the player are in
// SessionRunner.cpp, the account in SessionAccount.cpp.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/com/Date.h"
#include "host/com/Object.h"
#include "host/com/Variant.h"
#include "host/outlook/COMAddIns.h"
#include "host/outlook/IDTExtensibility2.h"
#include "host/win/MessageBox.h"
#include "sandbox/ErrorLog.h"
#include "sandbox/Script.h"
#include "sandbox/StoreFault.h"

namespace mapi {
class Folder;
class Message;
class Session;
}  // namespace mapi
namespace ol {
class Application;
class Item;
class MAPIFolder;
}  // namespace ol
namespace win {
class Clock;
}

namespace sandbox {

// The add-ins the sandbox can load, as an installed client finds them: the
// add-in's library in the folder the build puts the deliverables in.
ol::AddinCatalogue InstalledAddins();

class SessionRunner {
 public:
  struct StartOptions {
    std::int32_t ConnectMode = ol::cmStartup;
    bool WithWindow = true;
    std::string Version;  // empty: the client's own
  };

  SessionRunner(std::shared_ptr<mapi::Session> store, ol::AddinCatalogue catalogue, com::Date start);
  // Ends the session (Finish) if nobody did.
  ~SessionRunner();
  SessionRunner(const SessionRunner&) = delete;
  SessionRunner& operator=(const SessionRunner&) = delete;

  // A registry value's place: "HKCU\Software\...\Name" (HKLM, and the hives'
  // long names, too). A std::runtime_error says what is wrong with one that
  // is not a hive, a key and a value name.
  struct RegistryPath {
    std::int32_t Hive;
    std::string Key;
    std::string Name;
  };
  static RegistryPath ParseRegistryPath(std::string_view path);

  // The first step of a play that failed, and its error: a copy of the
  // sandbox's own (a com::Error, a MailboxFileError or a std::runtime_error
  // with the same text), so that it outlives the libraries of the
  // deliverables that raised it.
  struct StepFailed : std::runtime_error {
    StepFailed(const ScriptStep& step, std::exception_ptr error)
        : std::runtime_error("line " + std::to_string(step.Line) + " failed"),
          Step(step),
          Error(std::move(error)) {}
    const ScriptStep& Step;
    std::exception_ptr Error;
  };
  // Plays the steps in order, telling each to `announce` as it starts. A
  // step that opens a modal dialog is answered by the steps after it, played
  // while the dialog is shown (the dialog is the window the user faces);
  // when it closes, the step that opened it ends and play goes on after the
  // steps the dialog took. A dialog still shown when the steps run out is
  // closed by its close box. The first step that fails ends the play
  // (StepFailed), also when the code that opened its dialog ignores errors.
  // Steps whose waits take the clock past what a mailbox file can hold, and
  // fail steps on a folder the store does not hold, are refused before any
  // of them plays (ScriptError, SessionScript::CheckClock and CheckFolders).
  void Play(const Script& script, const std::function<void(const ScriptStep&)>& announce = {});

  // ---- Steps ----

  // The client starts, with the add-ins its load keys name (ol::COMAddIns).
  void Start(const StartOptions& options);
  // A registry value at the path (ParseRegistryPath): a whole number is
  // written as a 32-bit number, a text as text.
  void SetRegistryValue(std::string_view path, const com::Variant& value);
  // The clock moves on; the window timers that fall due on the way fire, in
  // order. One that would pass the last time a mailbox file can hold stops
  // there, and the step fails.
  void Wait(double seconds);
  // Posted events and due timers run, the clock moving to each next timer,
  // until nothing is left to run. A timer due past the last time a mailbox
  // file can hold stops the clock there, and the step fails.
  void RunUntilIdle();
  // The item arrives in the folder: it is saved there, inside which the
  // folder's item events fire. Unless the item says otherwise it was
  // received now, and is no draft: its flags, when it states none, have no
  // unsent flag.
  void Deliver(std::string_view folder, std::string_view itemJson);
  // The user sends a new mail: ItemSend fires (a handler may cancel), then
  // the sent mail is filed in Sent Items.
  void Send(std::string_view itemJson);
  // The fields of the first item with the subject in the folder are set and
  // the item saved, inside which ItemChange fires.
  void Change(std::string_view folder, std::string_view subject, std::string_view fieldsJson);
  // The user deletes, as in the client: the first item with the subject in
  // the folder, the first contact there with the full name, or the folder
  // itself; to its store's Deleted Items, or for good (as from Deleted
  // Items, or from a store that has none: the public folders). The account
  // lists what went for good.
  void DeleteItem(std::string_view folder, std::string_view subject, bool forGood);
  void DeleteContact(std::string_view folder, std::string_view name, bool forGood);
  void DeleteFolder(std::string_view folder, bool forGood);
  // The first item with the subject in the folder moves to the other folder.
  void MoveItem(std::string_view folder, std::string_view subject, std::string_view to);
  // The item opens in an inspector, shown and active.
  void Open(std::string_view folder, std::string_view subject);
  // The active inspector closes, its item unsaved; or saved, once the
  // fields given (a JSON object, as Change takes them) are set on it.
  void CloseInspector(bool save = false, std::string_view fieldsJson = {});
  // The active explorer closes (the first one when none is active).
  void CloseExplorer();
  // The active explorer (the first one when none is active) shows the
  // folder, the user selects the items named (by subject, a contact also by
  // its full name; every item of the folder so named) and comes back to the
  // window. With a form in front, the first word names a grid or a tree
  // view of the form, and the one name after it a row (by the text of a
  // cell) or a node (by the path of node texts from a top node, each node
  // on the way expanded as the user expands it), which the user clicks.
  void Select(std::string_view folder, const std::vector<std::string>& names);
  // The user clicks a button in the window in front: with a form in front
  // (the innermost modal dialog, else the form shown last, such as the
  // options page), its command button by control name; otherwise the
  // command-bar button with the tag in the client's active window, which
  // must be there and shown.
  void Click(std::string_view name);
  // The user applies the settings the registry holds now on the add-in's
  // page of the client's Options dialog: the page hands the add-in a new
  // settings object that has read them.
  void ApplySettings();
  // The next message box is answered with this button (win::vbYes...),
  // its "do not show again" check box ticked when asked (a box without one
  // ignores that); a box without an answer takes its default button. A box
  // that has not the button refuses the answer: the step that gave it
  // fails, and the box takes its default button. The account lists the
  // answers no box came to.
  void AnswerNextMessageBox(std::int32_t answer, bool tickCheckBox = false);
  // The next box shown in a window of its own (a dialog that asks as a box
  // does) that no answer waits for stays on the screen, the window the user
  // faces, for the steps after this one; without this it takes its default
  // button at once, as every other box does.
  void FaceNextBox();
  // The user's language setting, which the windows opened afterwards speak.
  void SetLanguage(std::int32_t lcid);
  // The user types the text at the end of the newest letter whose letter
  // wizard is open in a word processor, and finishes it: the code of the
  // letter's template runs.
  void FinishLetter(std::string_view text);
  // A picture of the window the user faces (forms::Form::ActiveForm) is
  // written to the file as a PNG, whole or not at all (WholeFile::Write).
  // The error log's files (the error database the add-in logs to, the text
  // log) are refused.
  void SavePicture(const std::string& path);
  // The user opens the client's Options dialog; the pages the add-ins add
  // are shown.
  void ShowOptions();
  // The user presses a button of the Options dialog: "ok", "cancel" or "apply".
  void PressOptionsButton(std::string_view button);
  // In the form the user faces, the user ticks or clears the check box,
  // or replaces the text box's text by typing, each found by its control name.
  void Tick(std::string_view control, bool ticked);
  void Type(std::string_view control, std::string_view text);
  // The next time the client's folder picker opens, the user picks the
  // folder at the path (FolderAt); with an empty path, cancels it.
  void AnswerFolderPicker(std::string_view folder);
  // The user unloads the add-in; an empty ProgID means the first one
  // connected. Refused while a box or a dialog is in front, as Quit is.
  void Unload(std::string_view progId);
  // The user closes the client (ol::Application::SimulateExit); the loop
  // then runs until idle, as the client's process lives on while an add-in
  // finishes its work. Refused (std::runtime_error) while a box or a dialog
  // is in front, the Options dialog among them, as Restart is.
  void Quit();

  // The client quits (Quit) and starts again on the same store and
  // registry (Start), the add-ins its load keys name with it. As in a new
  // process, the libraries of the add-ins and of the programs the client
  // loads are unloaded and loaded afresh: none of their module state lives
  // on. (The runner's end unloads them too.) Refused (std::runtime_error)
  // while a box or a dialog is in front, the Options dialog among them.
  void Restart(const StartOptions& options);

  // Ends the session as the client ends: it quits, unless it has quit or
  // never started, closing the Options dialog if it is open.
  void Finish();

  // The store's next operations of the fault's kind fail (StoreFault::Fault),
  // those on its folder when it names one, which must be there: a
  // std::runtime_error says when it is not. The store is the one the
  // session plays on through every restart, so the fault stays armed until
  // it is spent, ClearFaults drops it or the runner ends. The mail server's
  // delivery (Deliver) is not the client's and fails for none; the user's
  // steps are, and fail as the store makes them. The account lists what
  // became of each.
  void Fail(const StoreFault::Fault& fault);
  // Drops the faults Fail armed that are not spent.
  void ClearFaults();

  // ---- The account ----

  // The session's account: the add-ins and how they fared, the message
  // boxes (and the answers no box came to), the keep-alive companion's
  // runs, the rows listed, what the user deleted for good, what the add-in
  // filed (its marked items with their copies, the letters filed from its
  // command bar), the address caches of its tracked folders as each client
  // quit, and the error-log records; and where the records went that the
  // error database did not take (the text log, and the blocks it gained;
  // that some were lost, and why, when it could not take them all), or that
  // they were lost and why.
  void PrintAccount(std::ostream& out) const;
  // From now on, the objects of the error-log server's class as it is
  // registered now note the records handed to them: those of this
  // session. Start calls it once the client's libraries are loaded; the
  // class is put back as they are unloaded.
  void NoteTheRecordsSent();
  // The error-log records that this session stored since the client
  // started: those of its own process, not of another process that logs
  // to the same error database at the same time.
  std::vector<ErrorLog::Record> ErrorLogRecords() const;

  const std::shared_ptr<ol::Application>& App() const { return m_App; }
  bool Running() const { return m_Started && !m_Quit; }
  // Whether a wait or an idle (that of a quit among them) stopped the clock
  // at the last time a mailbox file can hold, failing its step.
  bool StoppedAtTheLastDate() const { return m_StoppedAtTheLastDate; }

 private:
  std::shared_ptr<ol::MAPIFolder> FolderAt(std::string_view path) const;
  std::shared_ptr<ol::Item> ItemAt(std::string_view folder, std::string_view subject) const;
  // Every item of the folder the user knows by the name: its subject, or a contact's full name.
  std::vector<std::shared_ptr<ol::Item>> ItemsNamed(std::string_view folder, std::string_view name) const;
  void SelectInForm(std::string_view control, std::string_view text);
  // Deletes the item of the folder as the user does, noting for the
  // account, as `what`, when it went for good.
  void DeleteAsTheUser(ol::Item& item, const std::string& what, std::string_view folder, bool forGood);
  // The add-in's application object, as its page in the client's Options
  // dialog is handed it, for one opening of the dialog; none when no add-in
  // adds a page.
  com::ObjectPtr AddinObject();
  // Notes, for the account, how many addresses the address cache of each of
  // the add-in's tracked folders holds now.
  void NoteAddressCaches();
  // A box's button by its name ("OK", "No"...), and an answer queued for a
  // box as the account tells it ("No, ticking the check box (line 12)").
  static std::string ButtonName(std::int32_t button);
  static std::string AnswerText(const win::MessageBoxes::Answer& answer);
  // The account's lines on the running client's add-ins, after a heading.
  void PrintAddins(std::ostream& out) const;
  // The checks of the steps raise what refuses the step, without its name:
  // the sandbox shows each failure after the step's line. This one raises
  // while the client has not started, or has quit.
  void RequireRunning() const;
  // Raises while a box or a dialog (the Options dialog among them when
  // `optionsDialogToo`) is in front of the client's windows: the client
  // `cannot` do the step behind it.
  void RequireNothingInFront(const char* cannot, bool optionsDialogToo) const;
  // The one check of every step of the user in the client: it runs, and no
  // box or dialog (the Options dialog among them) is in front of it.
  void RequireTheClient(const char* cannot) const;
  // The records of the session in the database, and the number of its
  // blocks in the text log, each claiming what it holds of `sent`.
  std::vector<ErrorLog::Record> ErrorLogRecords(ErrorLog::SentRecords& sent) const;
  std::int32_t TextLogBlocksSent(ErrorLog::SentRecords& sent) const;
  // Puts back what was registered of the error-log server's class before
  // each registration that notes the records handed to its objects.
  void PutBackTheLogger();
  // The client quits (Quit, without asking what is in front).
  void CloseClient();
  // The libraries of the client's process: the add-ins' and the programs
  // installed beside them that the client loads, in the order it loads them.
  std::vector<std::string> ClientLibraries() const;
  // Unloads them in that order; says which stayed loaded and why (empty
  // when none did).
  static std::string UnloadLibraries(const std::vector<std::string>& libraries);
  // Plays steps while `shown` says so, and no step has failed.
  void PlayWhile(const std::function<bool()>& shown);
  // The control of that kind and name in the window the user faces.
  template <class C>
  C& FacedControl(std::string_view name) const;
  // The account's lines on the faults Fail armed; nothing when it armed none.
  void PrintFaults(std::ostream& out) const;
  // Runs the work as the mail server's, not the client's: the faults Fail
  // armed neither fail nor count its operations on the item (on anything
  // when no item is given).
  void ByTheMailServer(const mapi::Message* item, const std::function<void()>& work);
  // Notes that the clock stopped at the last time a mailbox file can hold,
  // and raises it.
  [[noreturn]] void StopTheClock();

  std::shared_ptr<mapi::Session> m_Store;
  ol::AddinCatalogue m_Catalogue;
  std::shared_ptr<win::Clock> m_OldClock;
  std::shared_ptr<ol::Application> m_App;
  com::Date m_SessionStart;
  // The clock's steady count at the last time a mailbox file can hold.
  std::int64_t m_LastSteady = 0;
  bool m_StoppedAtTheLastDate = false;
  bool m_Started = false;
  bool m_Quit = false;
  // The records the error database held when the client first started, and
  // the text log with the blocks it held then.
  std::int32_t m_LogBaseline = 0;
  std::string m_TextLog;
  std::int32_t m_TextLogBaseline = 0;
  // The records this process sent, which tell the session's records from
  // those of another session logging to the same place at the same time;
  // the server's class as the libraries entered it, and the registration
  // that notes them.
  std::shared_ptr<ErrorLog::SentRecords> m_Sent = std::make_shared<ErrorLog::SentRecords>();
  std::vector<std::pair<com::ClassEntry, std::uint64_t>> m_Loggers;
  // The account's lines on the add-ins of each client that quit for a
  // restart, and on the address caches as each client quit.
  std::vector<std::string> m_EarlierAddins;
  std::string m_AddressCaches;
  // What the user deleted for good, and why it went so.
  std::vector<std::string> m_DeletedForGood;
  // The play under way.
  const Script* m_Script = nullptr;
  std::size_t m_NextStep = 0;
  std::function<void(const ScriptStep&)> m_Announce;
  const ScriptStep* m_FailedStep = nullptr;
  std::exception_ptr m_Failure;
  // The answers refused by boxes (win::MessageBoxes::Refused) that the play
  // has seen, or that came before it.
  std::size_t m_RefusalsSeen = 0;
  // The step being played, none between steps.
  const ScriptStep* m_Playing = nullptr;
  // The faults Fail armed and what became of them, shared with the store's
  // fault injection, which may outlive the runner.
  struct ArmedFaults;
  std::shared_ptr<ArmedFaults> m_Faults;
};

}  // namespace sandbox
