// Files. Paths are as the system hands them, with "/" between folders.
// Failures raise the run time's numbered file errors: 53 file not found, 76
// path not found, 70 permission denied, 61 disk full, 75 path/file access
// error for anything else (a folder where a file was expected, ...).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace win {

// The run time's number for a file operation on path that the system
// refused with `error` (an errno value): a missing file is 53 in a folder
// that is there and 76 otherwise.
std::int32_t FileErrorNumber(int error, const std::string& path);

// True when path names a file that is neither hidden (on this platform, a
// name beginning with ".") nor a folder. Never raises.
bool FileExists(const std::string& path);
// True when path names a folder (through a link too). Never raises.
bool FolderExists(const std::string& path);

// Copies a file, replacing one at `to`; the copy keeps the source's mode, and
// `to` never holds a half-written copy.
void CopyFile(const std::string& from, const std::string& to);
void DeleteFile(const std::string& path);
// Removes an empty folder (75 when it holds anything or is no folder, 76
// when it is missing).
void RemoveFolder(const std::string& path);
// A new folder inside `parent` with a name that no folder had (`prefix` and
// six letters), made with mode 0700 and returned with a "/" at its end:
// files written in it cannot meet another program's, nor a name planted in
// advance. An empty `parent` is no folder (76).
std::string MakeUniqueFolder(const std::string& parent, const std::string& prefix);
// Copies a file to `to` unless something is there already (then false). The
// copy is made whole beside the target and only then takes the target's
// name, which fails rather than replace a file that appeared meanwhile.
// Where the file system has no hard links to do that with, the target is
// created only when nothing is there, and the copy written into it.
bool CopyFileNoReplace(const std::string& from, const std::string& to);
// Test control: the file system then makes no hard links, as some do not.
void SetHardLinksMissing(bool missing);
// Renames or moves a file, replacing one at `to`.
void RenameFile(const std::string& from, const std::string& to);
// True when both paths lead to one existing file (links and another spelling
// of the same folder included). Never raises.
bool SameFile(const std::string& a, const std::string& b);

// The file that path leads to when it is a link (links on the way
// followed, the result free of links); path itself when it is no link, or
// when nothing is where it leads. Never raises.
std::string LinkTarget(const std::string& path);

// The contents of a file. What is not a file (a folder, a pipe, a device) is
// refused (75) without being opened, so a read never waits for a writer.
std::string ReadFile(const std::string& path);
// The file's length in bytes.
std::int64_t FileLen(const std::string& path);
// Replaces the file's contents in one step: the text goes to a new hidden file
// in the same folder, reaches the disk, and then takes the file's place, so a
// crash leaves either the old contents or the new. A replaced file keeps its
// mode, and its owner and group as far as this user may give them away; a new
// one gets the usual mode for new files. A file that this user may not write
// is left alone (70), and so is a link (75), which the replace would cut;
// what is no plain file (a folder, a pipe, a device) is refused (75) without
// being opened.
void WriteFileAtomic(const std::string& path, std::string_view contents);
// Whether WriteFileAtomic may write the file now: it is missing or this user
// may write it, it is no link, and its folder takes the new file that the
// replace writes first. Leaves nothing behind. The check raises the error
// that the write would raise for what it finds; the question never raises.
void CheckWriteFileAtomic(const std::string& path);
bool CanWriteFileAtomic(const std::string& path);

}  // namespace win
