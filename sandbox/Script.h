// Session scripts: what the sandbox plays, one step a line.
//
//   # a comment: a line whose first word starts with "#"; lines of nothing
//     but blanks and tabs are skipped too
//   start [mode=N] [window=yes|no] [version=TEXT]
//   set HIVE\KEY\NAME VALUE
//   wait SECONDS
//   idle
//   deliver FOLDER ITEM
//   send ITEM
//   change FOLDER SUBJECT FIELDS
//   delete item FOLDER SUBJECT [for good]
//   delete contact FOLDER NAME [for good]
//   delete folder FOLDER [for good]
//   move FOLDER SUBJECT TO-FOLDER
//   open FOLDER SUBJECT
//   close inspector [save [FIELDS]] | close explorer
//   select FOLDER ITEM...
//   click TAG
//   apply settings
//   answer N [tick]
//   face box
//   language LCID
//   finish letter [TEXT]
//   picture FILE
//   options
//   press ok|cancel|apply
//   click CONTROL
//   tick CONTROL [yes|no]
//   type CONTROL TEXT
//   select CONTROL TEXT
//   pick [FOLDER]
//   unload [PROGID]
//   quit
//   restart [mode=N] [window=yes|no] [version=TEXT]
//   fail OPERATION [FOLDER] [ERROR] [times=N] [after=M]
//   fail clear
//
// Words are separated by blanks. A word with blanks in it is written in
// double quotes ("Sent Items"); a quoted word ends at the next double quote,
// which a blank or the line's end follows, so it cannot hold one. No word may hold a raw zero byte: the name,
// path or text it gives would end there, and the step act on another. ITEM is one JSON object in the mailbox
// file's item format (MailboxSchema.h); FIELDS is one JSON object of item fields, as an item's "fields" holds
// them; either runs from its "{" to the end of the line, and is read as the mailbox reader reads a file (no
// key twice in one object, nothing nested deeper than the file may be). FOLDER is a path of folder names
// joined by "/", from the top of the default store ("Inbox", "Inbox/Customers") or from the top of the store
// whose name comes first ("Public Folders/All Public Folders/Support").
//
// start    The client starts with the add-ins its load keys name, connected
//          during its start-up (mode=1, the default) or once it has started
//          (mode=0; any other number is handed to the add-ins as it is),
//          with an explorer on the Inbox unless window=no, and reporting the
//          version given (by default its own).
// set      Writes a registry value; HIVE is HKCU or HKLM. A whole number
//          written without quotes (digits, a sign before them or not) is
//          stored as a 32-bit number: from -2147483648 to 4294967295, a
//          negative one as its 32 bits are, as the platform stores it (-1 is
//          4294967295); one outside that range is refused. Anything else is
//          stored as text (a zero byte in it is refused). Settings (the
//          logging level among them) and the add-in load keys are set this
//          way, before start or later. The policy value
//          Software\Policies\Tarvello\PLH\EnterpriseSettingsPath (in either
//          hive) names the shared settings file that the add-in writes, and
//          Software\Tarvello\PLH\Logging\LogPath the folder of its error
//          database, PLHERRORS.MDB (a "\" between folders read as "/"),
//          beside which the server writes its journal, PLHERRORS.MDB-journal,
//          and keeps a copy aside, PLHERRORS.MDB.old. One of these files
//          that the sandbox also reads or writes (as for picture) is
//          refused before the script plays, and so is one that the --registry
//          file names, and an output (--write, --registry, the command bars)
//          over the error database of the default folder or the text log.
// wait     The clock moves SECONDS on (a fraction is allowed); the window
//          timers that fall due on the way fire, in order. The waits of a
//          script may not take the clock past 9999-12-31 23:59:59, the last
//          time a mailbox file can hold: the script is refused before it
//          plays. One that an idle before it brings past that time stops
//          the clock there, as an idle does.
// idle     Events and timers run, the clock moving to each next timer, until
//          none is left. A timer due past 9999-12-31 23:59:59 stops the
//          clock there: the step fails, and the session as played up to it
//          is written back all the same (SandboxProgram.h).
// deliver  ITEM arrives in FOLDER: it is saved there and the folder's item
//          events fire; it was received, and created, now unless it says
//          when. A received item is not a draft: it has no unsent flag (8)
//          unless its Flags say so.
// send     The user sends ITEM as a new mail: the send event fires (a handler
//          may cancel it), then the mail is filed in Sent Items.
// change   FIELDS are set on the first item in FOLDER whose subject is
//          SUBJECT, and the item is saved: its change event fires.
// delete   The first item in FOLDER whose subject is SUBJECT, the first
//          contact in FOLDER whose full name is NAME, or the folder FOLDER
//          with all it holds is deleted, as the user deletes it in the
//          client: to its store's Deleted Items, or for good when it is
//          there already, when "for good" follows, or when its store has no
//          Deleted Items (the public folders have none: what is deleted
//          there is gone). The account lists what went for good, and why.
//          The client's default folders cannot be deleted, nor a folder
//          that holds one.
// move     The first item in FOLDER whose subject is SUBJECT is moved to
//          the folder TO-FOLDER (a path as FOLDER is one).
// open     That item opens in an inspector. "close inspector" closes the
//          active inspector without saving; "close inspector save" saves its
//          item first, once FIELDS (when given) are set on it, as the user
//          completes it; "close explorer" closes the active explorer.
// select   While no form (a dialog, the options page) is in front, the
//          active explorer shows FOLDER and the user selects the items
//          named: each ITEM is a subject, or a contact's full name, and
//          every item of FOLDER so named is selected.
// click    The user clicks the button tagged TAG in the active window; the
//          step fails when the window shows no such button.
// apply    The user applies, on the add-in's page of the client's Options
//          dialog, the settings the registry holds now (as `set` wrote
//          them): the add-in saves them and its parts follow the change
//          (ShowPLH2Buttons switches its command bar on or off).
// answer   The next message box is answered with button N (1 OK, 2 Cancel,
//          3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No), with its "do not show
//          again" check box ticked when "tick" follows; a box without an
//          answer takes its default button, at once. The account says of
//          each box how it was closed. A box that has not the button
//          refuses the answer and takes its default button: the answer step
//          fails, with its line. The account lists the answers no box came
//          to.
// face     The next box shown in a window of its own (the add-in's box with
//          its "do not show again" check box) that no answer waits for stays
//          on the screen: it is the window the user faces, and the steps
//          after this one answer it, as they answer a dialog that a click
//          opens (picture, tick chkDontShow, click cmdOk). Without "face
//          box", such a box takes its default button at once, as every other
//          box does.
// language The user's language setting becomes LCID (1033 English, 1036
//          French, 3084 French for Canada; another reads English): what
//          opens from then on speaks it.
// finish   The user finishes the letter open in the word processor (the
//          newest one whose letter wizard is open), typing TEXT at its end
//          first: the letter template's code for a finished letter runs.
// picture  A picture of the window the user faces (the innermost form shown
//          modally, else the form shown last that is still on the screen)
//          is written to FILE as a PNG, whole or not at all, as the sandbox
//          writes its other files; the step fails when no form is open.
//          FILE may not be a file the sandbox reads or writes (the mailbox,
//          the script, the registry file, the command bars, the file
//          --write names, the shared settings file of the policy, the error
//          database of a LogPath that set or the registry file names), nor one
//          the write would refuse (a link, a pipe, a device, a file in a
//          folder that is missing): such a script is refused before it
//          plays. Nor may FILE be the error database the add-in logs to as
//          the step comes, the one in the default folder (which keeps every
//          session's records), the journal or the copy that the server keeps
//          beside either, or the text log (their place may change as the
//          session plays): the step fails.
// options  The user opens the client's Options dialog; the add-in's page is
//          shown in it, and is the window the user faces.
// press    The user presses the Options dialog's OK (every page applies,
//          the dialog closes), Cancel (it closes) or Apply (every page
//          applies; the step fails while Apply is not enabled).
// click    The user clicks the command button or option button named
//          CONTROL in the window the user faces; tick ticks (or, with "no",
//          clears) its check box CONTROL; type replaces the text of its text
//          box CONTROL with TEXT; select clicks the first row of its grid
//          CONTROL that has a cell reading TEXT (a folderset of the options
//          page's list, say, to change or remove it), or the node of its tree
//          view CONTROL that TEXT names: the node texts from a top node down,
//          joined by "/", each node on the way expanded as the user expands
//          it (so a node whose text holds "/" cannot be named).
//          A click that opens a modal dialog is answered by the steps after
//          it, which face that dialog until one of them closes it; play then
//          goes on after them. A dialog still shown when the script ends is
//          closed by its close box.
// pick     The next time the client's folder picker opens, the user picks
//          FOLDER (a path as for deliver), or cancels the picker without one.
// unload   The user unloads the add-in (the first one connected when no
//          ProgID is given). The step fails while a box or a dialog is in
//          front, as restart does.
// quit     The user closes the client: its windows close, its Quit event
//          fires, its add-ins are told and let go, and what they still have
//          to do then runs. The step fails while a box or a dialog is in
//          front, as restart does. A script that does not quit is quit after
//          its last step, the Options dialog closed if it is open.
// restart  The client quits as for quit, then starts again on the same
//          store and registry as for start, which the words are. The
//          add-ins and the programs the client loads are loaded afresh, as
//          in a new process: nothing they held lives on. The step fails
//          while a box or a dialog is in front (after face box, in the
//          Options dialog or a dialog a click opened): a client cannot be
//          restarted behind a window that waits for its user.
// fail     The store's next N operations of the kind OPERATION (times=N; 1
//          by default) fail with ERROR, once the first M of them have passed
//          (after=M; 0 by default). OPERATION is save, delete, move, copy,
//          create, send, getprop (a read of a property), setprop, namedid
//          (a named property's resolution), openfolder, openitem, find (the
//          client's item filter), getrows (a read of a table's rows),
//          adduserproperty, addlink or removelink. ERROR is notfound,
//          moved (moved or deleted), network (the default), noaccess or
//          fail (unspecified). With FOLDER only the operations on that
//          folder count: the opening of it, however it is reached (by its
//          identifier, as a default folder by its number, as a folder's
//          parent: "fail openfolder Inbox" fails the add-in's fetch of its
//          Inbox), the reads of its table and its own properties, the
//          searches, the creation and the saves of items in it, and every
//          operation on an item that lies in it ("fail getprop Inbox" fails
//          the read of a property of an item in the Inbox); a move or a copy
//          is on the folder it leaves and on the one it goes to. A folder
//          whose name reads as an error or holds "=" is written in quotes.
//          FOLDER must be in the mailbox as it is read: a script with a
//          fail step on another folder is refused before it plays, with its
//          line, unless the path leads into a store's Deleted Items, where
//          a folder that a delete step takes may come to be.
//          "fail clear" drops what earlier fail steps armed and is not
//          spent. A fault may be armed before start: the store is the
//          session's, the same through every restart, and what is armed
//          stays armed across them until it is spent or cleared. The
//          client's own steps (send, change, delete, move...) are the
//          store's operations too, and one that a fault fails fails its
//          step; the mail server's delivery (deliver) is not the client's
//          and no fault fails it or counts it. The account lists the faults
//          that fired, how many times and what they still have armed, and
//          those that never did.
//
// The steps of the user in the client (send, change, delete, move, open,
// close, select and click outside a dialog, apply, options, pick, unload,
// quit, restart) need the client running: after start, before quit. set,
// wait, idle, deliver (mail arrives with the client closed too), answer,
// face, language, picture and fail do not. The user's steps but pick
// (which answers the picker a dialog opens) are refused, the step failing,
// while a box or a dialog is in front of the client's windows (after face
// box, in the Options dialog or a dialog a click opened): no user reaches
// the client behind a window that waits for its answer. So is press while
// a dialog that the page opened is in front of the Options dialog.
//
// The whole script is read before anything runs: an unknown step or a
// malformed line is refused with its line number, and so, once the mailbox
// is read, is a fail step on a folder it does not hold.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/com/Date.h"

namespace mapi {
class Session;
}

namespace sandbox {

class SessionRunner;

class ScriptError : public std::runtime_error {
 public:
  ScriptError(int line, const std::string& what)
      : std::runtime_error("line " + std::to_string(line) + ": " + what), m_Line(line) {}
  int Line() const { return m_Line; }

 private:
  int m_Line;
};

// What a file of a run is, by what reads or writes it: what a message calls
// it, and which other files of the run may be the same file, follow from
// its kind (SandboxProgram.cpp).
enum class FileKind {
  None,
  Mailbox,
  Script,
  Registry,
  WriteBack,
  CommandBars,
  Picture,
  ErrorDatabase,
  TextLog,
  SharedSettings,
};

struct ScriptStep {
  int Line = 0;
  std::string Text;  // the line as written
  std::function<void(SessionRunner&)> Run;
  double Seconds = 0;  // how far the step moves the clock (wait)
  // The file the step writes (picture) or has the add-in write (set of the
  // policy value naming its shared settings file, or of its log folder),
  // empty for none; and what the file is.
  std::string Writes;
  FileKind WritesKind = FileKind::None;
  // The folder a fail step arms its fault on, empty for none.
  std::string FaultFolder;
};

using Script = std::vector<ScriptStep>;

namespace SessionScript {

// A registry value, in either hive, that names a file the add-in has
// written: its key and name, what the file is (Kind), what a message calls
// it when the --registry file names it (InRegistry), and the file that a
// value names (empty for none of its own).
struct FileSetting {
  const char* Key;
  const char* Name;
  FileKind Kind;
  const char* InRegistry;
  std::string (*File)(const std::string& value);
};
extern const FileSetting kFileSettings[2];

// ScriptError for the first line that is not a step.
Script Read(std::string_view text);
// ScriptError for the first wait that takes the clock, starting at `start`,
// past the last time a mailbox file can hold.
void CheckClock(const Script& script, com::Date start);
// ScriptError for the first fail step whose folder the session's store does
// not hold, unless the folder's path leads into a store's Deleted Items,
// where a folder the user deletes goes as the session plays.
void CheckFolders(const Script& script, const mapi::Session& session);

}  // namespace SessionScript

}  // namespace sandbox
