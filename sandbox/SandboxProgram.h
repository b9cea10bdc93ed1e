// The sandbox program: it plays the mail client. It loads a mailbox file into
// the store, starts the client's object model over it on the computer's own
// clock, prints what the mailbox holds and, when asked, writes the store back
// as a mailbox file. With a registry file, the registry is read from it first
// and saved back to it at the end. The mail client's saved command bars come
// from the file beside the mailbox (MAILBOX.commandbars) and go back there.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace sandbox::SandboxProgram {

// Arguments without the program's name. Returns the exit code: 0 done, 1 a
// file could not be read or written, 2 the arguments are wrong.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace sandbox::SandboxProgram
