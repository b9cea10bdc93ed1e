#include "support/LoggingClient.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <optional>
#include <random>
#include <utility>

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/dao/DBEngine.h"
#include "host/dao/Database.h"
#include "host/dao/Recordset.h"
#include "host/win/Files.h"
#include "host/win/MessageBox.h"
#include "support/DatabasePlace.h"
#include "support/LogLevels.h"
#include "support/PLHGlobal.h"
#include "support/TextLog.h"
#include "support/modErrorHandling.h"
#include "support/modRegistry.h"
#include "support/modResourceAccess.h"
#include "support/modUtils.h"

namespace {

const char kCrLf[] = "\r\n";
constexpr std::int32_t kNotMovedText = 3002;
constexpr std::int32_t kNotADatabaseText = 3003;
constexpr std::int32_t kKeptNowhereText = 3005;
constexpr std::int32_t kNoFolderText = 3006;
constexpr std::int32_t kNotCopiedText = 3007;
constexpr std::int32_t kCopyDamagedText = 3008;
// How many names beside the target a copy tries before it gives up: each
// is new, so only names planted in advance are in its way.
constexpr int kCopyNames = 8;

// Two paths name one file when the host says so of them, a "\" read as "/".
// Letter case is the file system's business: where it tells names apart,
// another case is another folder, and the database must move there rather
// than be left behind.
bool SameFile(const std::string& a, const std::string& b) {
  return win::SameFile(dao::NormalisePath(a), dao::NormalisePath(b));
}

// Whether the error-log server writes its records into the file, checked
// as it checks it before each record: a database whose every page reads,
// holding its own row. A file that answers that it is no such database
// (none at all, damaged, or without that row) is the server's answer, not a
// fault. What keeps the file from answering (another user's lock on it, a
// busy file, a read that fails) tells nothing of what it is, and goes to the
// caller: the records in it must not be left behind on a guess.
bool TakesRecords(const std::string& path) {
  const auto read = [&] {
    dao::DBEngine engine;
    // The engine follows no link: the file is opened where the path leads,
    // as the server walks it.
    auto db = engine.OpenDatabase(DatabasePlace::Walk(path).end.place);
    if (!db->Damage().empty()) com::Raise(dao::daoErrNotADatabase);
    auto rs = db->OpenRecordset("DB_Management", dao::dbOpenSnapshot);
    rs->MoveFirst();
    rs->Fields("ErrorDBVersion").Value();
    rs->Close();
    db->Close();
    return true;
  };
  const auto noDatabase = [](const CachedError&) { return false; };
  return RecoversFrom({dao::daoErrNotADatabase, dao::daoErrInputNotFound, dao::daoErrNoCurrentRecord,
                       dao::daoErrItemNotFound},
                      "LoggingClient", "TakesRecords", noDatabase, read);
}

// Whether a file lies at path. Nothing there, nor its folder, is an answer;
// what keeps the path from being looked at (no right to a folder on the way,
// a share that does not answer) is not, and goes to the caller, naming it:
// the database may well be there.
bool FileThere(const std::string& path) {
  const std::string place = DatabasePlace::Walk(path).end.place;
  struct stat st {};
  if (lstat(place.c_str(), &st) == 0) return S_ISREG(st.st_mode);
  if (errno == ENOENT || errno == ENOTDIR) return false;
  const std::int32_t number = win::FileErrorNumber(errno, path);
  com::Raise(number, "LoggingClient", com::StandardDescription(number) + ": " + path);
}

// A name beside the database's new place that no one can tell in advance,
// for its copy to be made whole under before it takes that place.
std::string CopyingName(const std::string& to) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
  std::string name = to + ".moving-";
  for (int i = 0; i < 10; ++i) name += kLetters[letter(random)];
  return name;
}

[[noreturn]] void RaiseNotCopied(std::int32_t number, const std::string& why, const std::string& from,
                                 const std::string& to) {
  com::Raise(number, "LoggingClient",
             modResourceAccess::GetResString(kNotCopiedText, modUtils::FolderOf(to), why, from));
}

// The database at `from` held against writers: their records wait, or go
// to the text log, until it is released. One saved into it after its copy
// was made would be lost with the file. A writer holds it for a record at a
// time: the engine waits for a moment between two, as long as a record
// waits for the file.
struct HeldAgainstWriters {
  dao::DBEngine engine;
  std::shared_ptr<dao::Database> db;
  std::shared_ptr<dao::Recordset> writers;

  HeldAgainstWriters(const std::string& from, const std::string& to) {
    try {
      db = engine.OpenDatabase(DatabasePlace::Walk(from).end.place);
      writers = db->OpenRecordset("DB_Management", dao::dbOpenDynaset, dao::dbDenyWrite);
    } catch (...) {
      const com::Error e = com::CurrentError();
      RaiseNotCopied(e.Number(), e.Description(), from, to);
    }
  }
  ~HeldAgainstWriters() {
    IgnoreErrors([&] {
      if (db) db->Close();
    });
  }
};

// Where the database moving to `to` goes: the file of its name in the
// folder that `to` names, walked as the server walks a record's path. A new
// file is made there only through links that are all the user's own; any
// other link refuses the move, naming it, and the database stays.
std::string MoveTarget(const std::string& from, const std::string& to) {
  try {
    DatabasePlace target = DatabasePlace::Walk(modUtils::FolderOf(to));
    target.end.place += std::string("/") + LoggingClient::kDatabaseName;
    target.RefuseNew();
    return target.end.place;
  } catch (...) {
    const com::Error e = com::CurrentError();
    RaiseNotCopied(e.Number(), e.Description(), from, to);
  }
}

// Copies the database at `from` to `target` (MoveTarget of `to`) as it
// stood between two records (another client may log one while it is read):
// it is made whole under a name of its own beside it, without following a
// link there, and must read back as a database the server takes records
// into before it takes the name `target`, which it never takes from a file
// that is there by then (false). A copy that cannot be made whole is taken
// away, and raises, saying where the records stay.
bool CopyWhole(const std::string& from, const std::string& to, const std::string& target) {
  // The engine follows no link: the file is named where the path leads.
  const std::string source = DatabasePlace::Walk(from).end.place;
  std::string copying;
  try {
    dao::DBEngine engine;
    for (int tries = 1;; ++tries) {
      copying = CopyingName(target);
      try {
        engine.CopyDatabase(source, copying);
        break;
      } catch (const com::Error& e) {
        if (e.Number() != dao::daoErrDatabaseExists || tries == kCopyNames) throw;
      }
    }
  } catch (...) {
    const com::Error e = com::CurrentError();
    RaiseNotCopied(e.Number(), com::ReplaceAll(e.Description(), copying, to), from, to);
  }
  bool whole = false;
  try {
    whole = TakesRecords(copying);
  } catch (...) {
    unlink(copying.c_str());
    const com::Error e = com::CurrentError();
    RaiseNotCopied(e.Number(), com::ReplaceAll(e.Description(), copying, to), from, to);
  }
  if (!whole) {
    unlink(copying.c_str());
    RaiseNotCopied(dao::daoErrNotADatabase, modResourceAccess::GetResString(kCopyDamagedText), from, to);
  }
  const int error = win::RenameNoReplace(copying, target);
  if (error == 0) return true;
  unlink(copying.c_str());
  if (error == EEXIST) return false;
  const std::int32_t number = win::FileErrorNumber(error, to);
  RaiseNotCopied(number, com::StandardDescription(number) + ".", from, to);
}

}  // namespace

LoggingClient::LoggingClient() = default;

std::string LoggingClient::FolderOfDeliverable() const {
  return modUtils::FolderOf(modUtils::DeliverablePath());
}

std::string LoggingClient::DatabasePathFor(const std::string& LogPath) {
  const std::string p = modUtils::StripTrailingBackslash(LogPath);
  if (!com::Trim(p).empty()) return p + "/" + kDatabaseName;
  // Without a folder of the user's own the database has no place at all:
  // never the root of the file system.
  const std::string folder = PLHGlobal::DefaultLogFolder();
  return folder.empty() ? std::string() : folder + "/" + kDatabaseName;
}

void LoggingClient::SayNoPlace() {
  if (std::exchange(m_NoPlaceSaid, true)) return;
  // There is no text log either: its folder is the one that is missing.
  std::cerr << kProductName
            << ": the error log has no place: neither the private temporary folder nor one in the home "
               "folder can be used, so errors are not logged\n";
}

void LoggingClient::EnsureLogger() {
  if (m_Logger) {
    // A logger whose first InitLogging failed still waits for its values.
    if (!m_LoggerInitialized) InitLogging();
    return;
  }
  try {
    m_Logger = com::CreateObject(kLoggerClassID);
  } catch (...) {
    const com::Error failure = com::CurrentError();
    if (!m_FailureShown) {
      m_FailureShown = true;
      IgnoreErrors([] {
        win::MsgBox(modResourceAccess::GetResString(519), win::vbOKOnly | win::vbCritical,
                    modResourceAccess::GetResString(2));
      });
    }
    // The settings are read all the same, so that the record goes to the
    // text log, as later ones do, instead of being dropped at level none.
    IgnoreErrors([&] { InitLogging(); });
    throw failure;
  }
  InitLogging();
}

void LoggingClient::InitLogging() {
  auto settings = com::CreateObject(kSettingsProgID);
  com::CallByName(settings, "Read", {true, false, false});
  m_Level = com::CallByName(settings, "LogLevel").AsLong();
  m_DatabasePath = DatabasePathFor(com::CallByName(settings, "LogPath").AsString());
  if (m_DatabasePath.empty()) {
    SayNoPlace();
    m_LoggerInitialized = true;  // there is nothing to hand over
    return;
  }
  if (!m_Logger) return;
  const std::int16_t maxSizeKB = com::CallByName(settings, "LogMaxSizeKB").AsInteger();
  // Until the logger has taken these values, the next log call hands them
  // over again, so that no record goes where the old settings pointed.
  m_LoggerInitialized = false;
  com::CallByName(m_Logger, "Initialize", {m_DatabasePath, maxSizeKB, true});
  m_LoggerInitialized = true;
}

std::optional<com::Error> LoggingClient::ReadyLogger() {
  try {
    EnsureLogger();
    return std::nullopt;
  } catch (...) {
    return com::CurrentError();
  }
}

bool LoggingClient::LevelSends(bool IsWarning) const {
  // Without a place for the database nothing is sent, and nothing has a
  // text log either: both would lie in the folder that is missing.
  if (m_DatabasePath.empty()) return false;
  return m_Level != LogNone && m_Level != LogErrors && (m_Level != LogErrorsAndWarnings || IsWarning);
}

void LoggingClient::Send(const char* Method, const com::Args& Record, std::optional<com::Error> Failure) {
  if (!Failure) {
    try {
      com::CallByName(m_Logger, Method, Record);
      return;
    } catch (...) {
      Failure = com::CurrentError();
    }
  }
  // The server cannot take the record (none to be had, or it closed this
  // client unserved): it goes to the text log, as one the database refused.
  const TextLog::Reason why{0, Failure->Number(), Failure->Description()};
  const auto text = [&](std::size_t i) { return Record[i].AsString(); };
  if (com::IEquals(Method, "LogError"))
    TextLog::WriteError(0, why,
                        {text(0), text(1), text(2), Record[3].AsLong(), text(4), text(5), text(6), text(7),
                         text(8), text(9), text(10), text(11), text(12), text(13), text(14)});
  else
    TextLog::WriteMessage(
        0, why, {text(0), text(1), Record[2].AsBool(), text(3), text(4), text(5), text(6), text(7), text(8)});
}

void LoggingClient::LogError(const CachedError& e) {
  IgnoreErrors([&] {
    if (e.Number() == 0) return;
    const auto failure = ReadyLogger();
    if (m_Level == LogNone || m_DatabasePath.empty()) return;
    FillFileVersions();
    Send("LogError", ErrorRecord(e), failure);
  });
}

bool LoggingClient::SendsMessage(bool IsWarning) {
  bool sends = false;
  IgnoreErrors([&] {
    // The server is started by the first message even when nothing is sent.
    ReadyLogger();
    sends = LevelSends(IsWarning);
  });
  return sends;
}

void LoggingClient::LogMessage(const std::string& Text, bool IsWarning) {
  IgnoreErrors([&] {
    const auto failure = ReadyLogger();
    if (!LevelSends(IsWarning)) return;
    FillFileVersions();
    Send("LogMessage", MessageRecord(Text, IsWarning), failure);
  });
}

void LoggingClient::SetFileVersions(const std::string& OutlookVersion, const std::string& OutlookProduct,
                                    const std::string& MainVersion, const std::string& RedemptionVersion,
                                    const std::string& ControlsVersion, const std::string& QuillkitVersion,
                                    const std::string& KeepAliveVersion, std::optional<bool> AsyncMode) {
  auto keep = [](std::string& stored, const std::string& given) {
    if (!given.empty()) stored = given;
  };
  keep(m_OutlookVersion, OutlookVersion);
  keep(m_OutlookProduct, OutlookProduct);
  keep(m_MainVersion, MainVersion);
  keep(m_RedemptionVersion, RedemptionVersion);
  keep(m_ControlsVersion, ControlsVersion);
  keep(m_QuillkitVersion, QuillkitVersion);
  keep(m_KeepAliveVersion, KeepAliveVersion);
  if (AsyncMode) m_AsyncMode = AsyncMode;
}

void LoggingClient::FillFileVersions() {
  const std::string folder = FolderOfDeliverable() + "/";
  // Neither the registry access nor the version lookup raises.
  auto fill = [](std::string& value, const std::function<std::string()>& lookup) {
    if (value.empty()) value = lookup();
  };
  fill(m_MainVersion, [&] { return modUtils::FileVersion(folder + "Parleyhold.dll"); });
  fill(m_OutlookVersion, [] {
    std::int32_t err = 0;
    const std::string root =
        modRegistry::GetString(modRegistry::HKEY_LOCAL_MACHINE,
                               "Software\\Microsoft\\Office\\9.0\\Outlook\\InstallRoot", "Path", err);
    return modUtils::FileVersion(modUtils::StripTrailingBackslash(root) + "/OUTLOOK.EXE");
  });
  fill(m_RedemptionVersion, [&] { return modUtils::FileVersion(folder + "TVLRedemption.dll"); });
  fill(m_ControlsVersion, [&] { return modUtils::FileVersion(folder + "Parleyview.ocx"); });
  fill(m_KeepAliveVersion, [&] { return modUtils::FileVersion(folder + "PLHKeepAlive.exe"); });
  fill(m_QuillkitVersion, [&] { return modUtils::FileVersion(folder + "Quillkit.dll"); });
}

std::string LoggingClient::ExtraDiagnostics() const {
  std::string s = m_KeepAliveVersion + " (PLHKEEPALIVE.EXE)" + kCrLf + m_QuillkitVersion + " (QUILLKIT.DLL)";
  if (m_AsyncMode) s += std::string(kCrLf) + "AsyncMode=" + (*m_AsyncMode ? "True" : "False");
  return s;
}

com::Args LoggingClient::ErrorRecord(const CachedError& e) const {
  return WithVersions({kProductName, e.Description(), std::to_string(e.LastDLLError()), e.Number(),
                       e.OrgSource(), e.OutermostModule(), e.OutermostMethod(),
                       std::to_string(e.OutermostLine()), e.PropogationString()});
}

com::Args LoggingClient::MessageRecord(const std::string& Text, bool IsWarning) const {
  return WithVersions({kProductName, Text, IsWarning});
}

com::Args LoggingClient::WithVersions(com::Args Record) const {
  Record.insert(Record.end(), {m_MainVersion, m_ControlsVersion + " (PARLEYVIEW.OCX)",
                               m_OutlookVersion + " (OUTLOOK)", m_OutlookProduct + " (OLPROD)",
                               m_RedemptionVersion + " (TVLREDEMPTION.DLL)", ExtraDiagnostics()});
  return Record;
}

std::string LoggingClient::ServersTextLog() const {
  std::string path = TextLog::Path();
  // A logger that cannot say writes where this process would: that it
  // cannot is its answer.
  if (m_Logger)
    IgnoreErrors("LoggingClient.ServersTextLog",
                 [&] { path = com::CallByName(m_Logger, "TextLogPath").AsString(); });
  return path;
}

void LoggingClient::MoveErrorDatabase(const std::string& NewPath) {
  // Both paths by InitLogging's rule, so that a blank folder, a trailing or
  // doubled separator or another spelling of the same folder name the
  // database where it is.
  const std::string from = m_DatabasePath;
  if (from.empty()) return;
  const std::string to = DatabasePathFor(modUtils::FolderOf(NewPath));
  if (to.empty() || SameFile(from, to)) return;
  // Only the database that logging writes moves: another file under its
  // name (one that a move before found in its way, say) is none of its
  // business.
  if (!FileThere(from) || !TakesRecords(from)) return;
  const std::string folder = modUtils::FolderOf(to);
  if (!win::FolderExists(folder))
    com::Raise(com::errPathNotFound, "LoggingClient",
               modResourceAccess::GetResString(kNoFolderText, folder, from));
  const std::string target = MoveTarget(from, to);
  // Writers wait from before the copy until the original is gone.
  std::optional<HeldAgainstWriters> held(std::in_place, from, to);
  // A file already at the target is never overwritten: both stay, and
  // since logging goes on at the target, the user who changed the log folder
  // is shown where new records go and where the records so far are. The log
  // alone would not tell anyone: a warning is filtered out at the usual
  // level, and otherwise lands in the database that logging is leaving.
  if (!CopyWhole(from, to, target)) {
    held.reset();
    std::string line = "The error database was not moved: " + to + " exists already";
    std::string text;
    if (TakesRecords(to)) {
      text = modResourceAccess::GetResString(kNotMovedText, to, from);
    } else if (const std::string textLog = ServersTextLog(); !textLog.empty()) {
      line += " but cannot be used as the error database, so new records go to the text log " + textLog;
      text = modResourceAccess::GetResString(kNotADatabaseText, to, textLog, from);
    } else {
      line +=
          " but cannot be used as the error database, and there is no place for a text log, so new "
          "records are kept nowhere";
      text = modResourceAccess::GetResString(kKeptNowhereText, to, from);
    }
    LogMessage(line + ", and the records so far stay in " + from, true);
    IgnoreErrors(
        [&] { win::MsgBox(text, win::vbOKOnly | win::vbExclamation, modResourceAccess::GetResString(2)); });
    return;
  }
  win::DeleteFile(from);
  m_DatabasePath = to;
}
