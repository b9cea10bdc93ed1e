// The logging client: a deliverable's one logger object of the error-log
// server, the log level that decides what is sent, the versions and the
// environment text that go with every record, and the move of the error
// database when the log folder changes. Each deliverable keeps its own
// (modErrorHandling holds it); the options library's copy simply never
// calls SetFileVersions or MoveErrorDatabase.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/com/Error.h"
#include "host/com/Object.h"
#include "support/CachedError.h"

class LoggingClient {
 public:
  // The logger's class and the settings class that InitLogging reads.
  static constexpr char kLoggerClassID[] = "{C943FDC2-BC72-4288-A2AD-DE4DCEFEE3BF}";
  static constexpr char kSettingsProgID[] = "Parleyhold.RegSettings";
  static constexpr char kProductName[] = "PLH3";
  static constexpr char kDatabaseName[] = "PLHERRORS.MDB";

  LoggingClient();

  // Neither raises: whatever fails is swallowed and the caller goes on. A
  // record that the level sends but the server cannot take (there is none
  // to be had, or it closed this client unserved) goes to the text log.
  void LogError(const CachedError& e);
  void LogMessage(const std::string& Text, bool IsWarning);
  // Whether LogMessage sends a line of this kind at the level now set, so
  // that a caller need not read what only such a line would show. Never
  // raises.
  bool SendsMessage(bool IsWarning);

  // Each non-empty text replaces the stored value; AsyncMode, when given, is stored.
  void SetFileVersions(const std::string& OutlookVersion, const std::string& OutlookProduct,
                       const std::string& MainVersion, const std::string& RedemptionVersion,
                       const std::string& ControlsVersion, const std::string& QuillkitVersion,
                       const std::string& KeepAliveVersion, std::optional<bool> AsyncMode = std::nullopt);
  // Reads the logging settings and hands them to the logger when there is
  // one. Errors go to the caller. When the database has no place, nothing is
  // logged, and the process's error output says so once.
  void InitLogging();
  // Moves the error database into NewPath's folder: only a file that the
  // error-log server takes records into. A file there already is left
  // alone, and a warning naming both files, and where new records go (the
  // server's text log when it cannot use that file), is logged and shown. A
  // missing folder raises "Path not found", naming it and where the records
  // stay; a file that cannot tell now whether it is the database (another
  // user's lock on it, a read that fails) raises the engine's error, and a
  // path that cannot be looked at (a folder closed to the user) the run
  // time's, naming it, and nothing moves. The copy is the database as it
  // stood between two records, checked before the original is deleted: one
  // that cannot be made whole (the database held by a writer for too long,
  // no room, damage) raises the error that kept it, saying where the
  // records stay, and nothing moves. An error of the delete goes to the
  // caller as it is.
  void MoveErrorDatabase(const std::string& NewPath);

  // What the module holds.
  const std::string& DatabasePath() const { return m_DatabasePath; }
  bool HasLogger() const { return m_Logger != nullptr; }
  // The environment text sent with every record.
  std::string ExtraDiagnostics() const;
  // The database path that a log folder setting gives: one trailing
  // separator dropped, a blank folder meaning the default log folder; empty
  // when the folder is blank and there is no default log folder.
  static std::string DatabasePathFor(const std::string& LogPath);

 private:
  void EnsureLogger();
  void SayNoPlace();
  // EnsureLogger, and what kept the logger from being ready, if anything.
  std::optional<com::Error> ReadyLogger();
  bool LevelSends(bool IsWarning) const;
  // Hands the record to the logger's Method; one that the logger was not
  // ready for (Failure) or could not take goes to the text log.
  void Send(const char* Method, const com::Args& Record, std::optional<com::Error> Failure);
  void FillFileVersions();
  // The text log that the server writes, in its own temporary folder, which
  // need not be this process's; this process's when it does not say.
  std::string ServersTextLog() const;
  com::Args ErrorRecord(const CachedError& e) const;
  com::Args MessageRecord(const std::string& Text, bool IsWarning) const;
  // The record's own fields followed by what every record ends with: the
  // five versions and the environment text.
  com::Args WithVersions(com::Args Record) const;
  std::string FolderOfDeliverable() const;

  com::ObjectPtr m_Logger;
  bool m_LoggerInitialized = false;
  std::int32_t m_Level = 0;
  std::string m_DatabasePath;
  std::string m_OutlookVersion;
  std::string m_OutlookProduct;
  std::string m_MainVersion;
  std::string m_ControlsVersion;
  std::string m_RedemptionVersion;
  std::string m_QuillkitVersion;
  std::string m_KeepAliveVersion;
  std::optional<bool> m_AsyncMode;
  bool m_FailureShown = false;
  bool m_NoPlaceSaid = false;
};
