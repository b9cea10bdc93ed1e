// The sandbox program: it plays the mail client. It loads a mailbox file into
// the store and, with a registry file, the registry from that file.
//
// With a script (Script.h) it plays a session: it starts the client's object
// model over the store on a virtual clock that starts at --at (by default the
// computer's time), loads and connects the add-ins the load keys name as the
// client does, runs the script's steps, quits the client unless the script
// did, and prints the account of the session (SessionRunner). A script that
// cannot be read is refused before anything is loaded.
//
// Without a script it prints what the mailbox holds, on the computer's own
// clock.
//
// At the end, unless a step failed, it writes the store back as a mailbox
// file when asked (--write) and saves the registry back to its file, each
// whole or not at all: a write that fails leaves the file as it was, says
// why ("the disk is full") and ends the run. A wait or an idle that stopped
// the clock at the last time a mailbox file can hold fails its step, but
// what played is written all the same. The mail client's saved command
// bars come from the file beside the mailbox (MAILBOX.commandbars) and go
// back there; a command-bar file holding a control of a type the client has
// not is refused as it is read, naming the line and the control. What is not
// a plain file (a folder, a pipe) is refused, not read. No file is written
// over another that the run reads or writes: two names of one file (--write
// and --registry, say, spelled differently or through a link, whether the
// file is there yet or not; a picture the script takes and the mailbox) are
// refused before anything is read, and a shared settings file or an error
// database that the registry file names, once it is read; only the mailbox
// itself may be written back with --write. Nor does a session's output go
// over the error log's own files, the error database of the default folder
// (with the journal and the copy that the server keeps beside it) and the
// text log, which keep every session's records. A file the run writes
// whatever the session does (--write, --registry, a picture; the command
// bars when their file is there) that its write would refuse (a link, a
// pipe, a folder that is missing, no right to write it) is refused before
// the mailbox is loaded.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace sandbox::SandboxProgram {

// Arguments without the program's name. Returns the exit code: 0 done, 1 a
// file could not be read or written (a script that is not one, or that arms
// a fault on a folder the mailbox does not hold, an output that could not
// be written, included), 2 the arguments are wrong (two names of one file
// included), 3 a step of the script failed.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace sandbox::SandboxProgram
