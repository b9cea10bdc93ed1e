// The text log, "TVLLogging.log" in the user's private temporary folder:
// where a record goes that the error database did not take, one block of
// lines a record, with the reason. The error-log server writes a record
// there that its database refused; a logging client writes one there that
// the server could not take, so that no record vanishes. Both write the
// same blocks, one write a block, so that blocks never interleave.
#pragma once

#include <cstdint>
#include <string>

namespace TextLog {

inline constexpr char kFileName[] = "TVLLogging.log";

// The text log's path; empty when the user has no private temporary folder,
// and so no text log.
std::string Path();

// Why the record is not in the database: the failure's line indicator (0
// when there is none), its number and its description.
struct Reason {
  std::int32_t Line = 0;
  std::int32_t Number = 0;
  std::string Description;
};

// The values every record carries, whichever call it came by.
struct RecordValues {
  const std::string& ProductName;
  const std::string& Message;
  const std::string& MainFileVersion;
  const std::string& File2Version;
  const std::string& File3Version;
  const std::string& File4Version;
  const std::string& File5Version;
  const std::string& ExtraDiagnostics;
};

// The arguments of a LogError call, in the interface's order.
struct ErrorRecord {
  std::string ProductName, Message, LastDLLError;
  std::int32_t Number = 0;
  std::string Source, Module, Procedure, Line, PropogationTrail;
  std::string MainFileVersion, File2Version, File3Version, File4Version, File5Version, ExtraDiagnostics;
};

// The arguments of a LogMessage call, in the interface's order.
struct MessageRecord {
  std::string ProductName, Message;
  bool IsWarning = false;
  std::string MainFileVersion, File2Version, File3Version, File4Version, File5Version, ExtraDiagnostics;
};

// Append the record's block, with its id (0 when it has none) and the
// reason. Never raise: a block that cannot be written is lost.
void WriteError(std::int32_t Id, const Reason& Why, const ErrorRecord& Record);
void WriteMessage(std::int32_t Id, const Reason& Why, const MessageRecord& Record);

}  // namespace TextLog
