// Files. Paths are as the system hands them, with "/" between folders.
// Failures raise the run time's numbered file errors: 53 file not found, 76
// path not found, 70 permission denied, 61 disk full, 75 path/file access
// error for anything else (a folder where a file was expected, ...).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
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
// Test control: the file system then makes no file without a name, as some
// do not (WriteFileAtomic).
void SetUnnamedFilesMissing(bool missing);
// The steps of a file operation between which another program's step may
// come.
enum class FileStep {
  Read,     // a file has just been read whole
  Replace,  // a replacement is written beside its file and about to take its name
};
// Test control: runs action once, at the next such step, with the file's
// path; an empty action disarms the step.
void DuringNextStep(FileStep step, std::function<void(const std::string& path)> action);
// Gives the file `from` the name `to` in the same file system, where
// nothing may be: 0, or the system's error (errno) that kept it, EEXIST when
// something is there by then, which stays, as `from` does. Where the file
// system cannot be told not to replace, the place is looked at just before.
// The new name reaches the disk with its folder.
int RenameNoReplace(const std::string& from, const std::string& to);
// Renames or moves a file, replacing one at `to`.
void RenameFile(const std::string& from, const std::string& to);
// Whether two names name one file. Each is walked as the system walks it
// (links followed, another spelling of the same folder or a folder mounted
// in two places being one folder); then the file there, or for a name not
// made yet, the nearest folder on its way that is there by its identity and
// the names after it, taken plainly ("sub/../" and "./" dropped). So two
// names of a file not made yet are one file when they would make the same
// file, and a link that leads nowhere stands for the place it names. Names
// that differ in letter case alone are told apart by the file system. Never
// raises: a path that cannot be walked names no file another one names.
bool SameFile(const std::string& a, const std::string& b);

// The most links the system follows on the way to a file; with one more it
// refuses the path.
inline constexpr int kMostLinksFollowed = 40;

// A link that a walk met, before it follows it.
struct LinkOnTheWay {
  std::string path;    // where it lies, by a path without links
  std::string target;  // what it says
  uid_t owner;         // of the link
  uid_t folderOwner;   // of the folder it lies in
};

// Where a walk ended.
struct WalkEnd {
  // Where the path leads, whole and without links: what an open that follows
  // no link opens. After a part that is missing, or no folder, the rest is
  // as given, to fail there as the system's own walk would.
  std::string place;
  // Whether something other than a link is at the place.
  bool exists = false;
  // Whether the path's last part is a link, so that the place is where it
  // leads.
  bool linked = false;
};

// Walks a path once, part by part, as the system does to open it (from the
// working folder unless it is whole): each link on the way, the last part
// included, is handed to onLink before it is followed, and is judged by the
// link the walk then reads; onLink refuses a link by raising. Raises (75)
// when a part changes between the look at it and the step into it, and when
// more links than the system follows are met.
WalkEnd WalkPath(const std::string& path, const std::function<void(const LinkOnTheWay&)>& onLink = {});

// The rule by which the system follows links in a folder that others may
// write to, kept in every folder: a link is followed when it is this user's
// own or that of the folder's owner. Another user's link elsewhere could
// lead this user's reads and writes into any file of this user's. An onLink
// for the walks: raises (75) for a link it does not follow, naming it and
// whose it is.
void RefuseForeignLink(const LinkOnTheWay& link);

// A file by its device and inode.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// A file read at the end of one walk, and what a replace must find there
// again.
struct WalkedFile {
  std::string place;                   // where the walk ended, without links
  bool linked = false;                 // the path's last part is a link
  std::optional<FileIdentity> folder;  // the place's folder; none when it is not there
  std::optional<FileIdentity> file;    // none when no file was there
  std::string contents;
};

// Reads the file that path leads to: the path is walked once (onLink as for
// WalkPath), and what is at its end is looked at and opened without
// following a link, and judged by its descriptor; what is no file (a link
// put there after the walk, a folder, a pipe, a device) is refused (75)
// without being opened. No file there is no failure: it reads as none.
WalkedFile ReadWalkedFile(const std::string& path, const std::function<void(const LinkOnTheWay&)>& onLink);

// Puts contents in the place of the file that `read` found, as
// WriteFileAtomic replaces a file (written whole beside it first, keeping
// its mode and owners, refused where this user may not write), but only
// while path, walked again with onLink, still leads to that very file in
// that folder, by device and inode: the text never lands where a link turned
// since the read leads. Where no file was, a new one is made only while
// there is still none, and never where a link leads. Raises (75) otherwise,
// naming the last link on the way, or the file.
void ReplaceWalkedFile(const std::string& path, const std::function<void(const LinkOnTheWay&)>& onLink,
                       const WalkedFile& read, std::string_view contents);

// The file that path leads to when it is a link (links on the way
// followed, the result free of links); path itself when it is no link, or
// when nothing is where it leads. Never raises.
std::string LinkTarget(const std::string& path);

// The contents of a file. What is not a file (a folder, a pipe, a device) is
// refused (75) without being opened, so a read never waits for a writer.
std::string ReadFile(const std::string& path);
// The file's length in bytes.
std::int64_t FileLen(const std::string& path);
// Replaces the file's contents in one step: the text goes to a new file in
// the same folder, reaches the disk, and then takes the file's place, so a
// crash leaves either the old contents or the new. The new file has no name
// while it is written where the file system allows it, and takes a hidden
// one (".NAME.<pid>.<n>.tmp") only for the rename: a write stopped by a
// signal or a crash leaves nothing beside the file. Elsewhere it is written
// under that hidden name, which such a stop leaves behind. A replaced file keeps its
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
