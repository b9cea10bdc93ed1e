// The files the sandbox reads and writes whole: the mailbox, the script, the
// registry and the client's command bars. A failure says which file and why,
// in the same words for each.
#pragma once

#include <string>
#include <string_view>

namespace sandbox::WholeFile {

// The file's text. A std::runtime_error ("PATH: the file cannot be opened:
// REASON") when it cannot be read; what is not a plain file (a folder, a
// pipe, a device) is refused without being opened, so a read never waits.
std::string Read(const std::string& path);

// Replaces the file's text whole or not at all: a write that fails leaves the
// file as it was and no staging file beside it, and raises a
// std::runtime_error ("PATH: the file cannot be written: REASON", such as
// "the disk is full"). What is not a plain file (a link, a pipe, a device,
// a folder) is refused, not written through. A write stopped by a signal
// leaves nothing beside the file where its file system makes files without
// a name (win::WriteFileAtomic); nothing beside the file is ever taken away.
void Write(const std::string& path, std::string_view text);
// Raises what Write would raise for the file as it is now (a link, a folder
// missing, no right to write), writing nothing: so that a run can refuse an
// output before the work whose result it would hold.
void CheckWritable(const std::string& path);

}  // namespace sandbox::WholeFile
