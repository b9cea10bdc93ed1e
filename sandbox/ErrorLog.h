// The error database as the sandbox reads it back after a session: the
// records the error-log server stored, read with SQLite straight from the
// file, read-only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sandbox::ErrorLog {

struct Record {
  std::int32_t ID = 0;
  std::string Kind;  // "ERROR", "WARNING" or "INFO"
  // The message in full; an error's also says its number and where it was
  // raised: "Object variable not set (error 91 in ParleyholdApp.Initialize)".
  std::string Text;
  std::string Message = {};  // the message alone
};

// Where the add-in logs: the error database its own settings name. Empty
// while its settings class is not loaded (Loaded), and when no folder of the
// user's own can hold the database.
std::string DatabasePath();
bool Loaded();
// The error database that a log folder (the setting LogPath) puts it in,
// spelled as the database engine takes it (a "\" between folders read as
// "/"); the default folder's when the setting is empty, and empty when no
// folder of the user's own can hold it.
std::string DatabaseIn(const std::string& logPath);
// The files the error-log server writes for the database at the path: the
// database, the journal beside it while a record goes in (removed when the
// record is in), and the copy it keeps aside of a database of another
// version. None for no database.
std::vector<std::string> FilesOf(const std::string& database);

// The highest record number in the file; 0 when there is no file yet.
std::int32_t LastID(const std::string& path);
// The records numbered above `after`, in the order they were stored; none
// when there is no file. A file that is not an error database raises a
// std::runtime_error that says why.
std::vector<Record> ReadAfter(const std::string& path, std::int32_t after);

// How many blocks the text log at the path holds; 0 when it is no plain file.
std::int32_t TextLogBlocks(const std::string& path);
// The records of the text log's blocks after the first `after`: each
// block's kind and message (Text: its lines rejoined), and whether it was
// written whole; none when it is no plain file.
struct Block {
  Record Held;
  bool Whole = true;
};
std::vector<Block> TextLogBlocksAfter(const std::string& path, std::int32_t after);

// The records this process handed the error-log server (or, when the server
// could not take one, the text log), by kind and message, as they went.
// Other processes may log to the same server, database and text log at the
// same time: a record there is this process's when it is one of these. Two
// records of one kind and message are one record here, whichever process
// sent it.
class SentRecords {
 public:
  void Note(const std::string& kind, const std::string& message);
  // Whether the record is one of those noted that no record claimed
  // before; it claims it. A block cut short, and a record whose message
  // fills the database's memo field, claims one whose message it begins.
  bool Claim(const Record& record, bool whole = true);

 private:
  std::vector<std::pair<bool, std::string>> m_Open;  // an error or a message, and its text
};
// Whether the text log's last block stops short of its end, as a block that
// the disk had no more room for does; false when it is no plain file.
bool TextLogCutShort(const std::string& path);

// Why no record could be written to the file at the path now, as far as can
// be seen from outside: its folder is missing, it is not a plain file, it
// may not be written, the disk is full; empty when nothing is seen.
std::string WhyNotWritable(const std::string& path);

}  // namespace sandbox::ErrorLog
