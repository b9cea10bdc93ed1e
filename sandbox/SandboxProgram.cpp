#include "sandbox/SandboxProgram.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

#include "host/com/Error.h"
#include "host/forms/Screen.h"
#include "host/mapi/Session.h"
#include "host/office/SavedLayout.h"
#include "host/outlook/Application.h"
#include "host/registry/Registry.h"
#include "host/win/Clock.h"
#include "host/win/Files.h"
#include "host/win/RealClock.h"
#include "sandbox/ControlsSample.h"
#include "sandbox/ErrorLog.h"
#include "sandbox/MailboxFileError.h"
#include "sandbox/MailboxJson.h"
#include "sandbox/MailboxSchema.h"
#include "sandbox/MailboxSummary.h"
#include "sandbox/Script.h"
#include "sandbox/SessionRunner.h"
#include "sandbox/ShownText.h"
#include "sandbox/WholeFile.h"
#include "support/TextLog.h"
#include "support/modRegistry.h"

namespace sandbox::SandboxProgram {

namespace {

const char* kUsage =
    "usage: sandbox [--script FILE [--at \"yyyy-mm-dd hh:nn:ss\"]] [--registry FILE] [--write FILE] "
    "MAILBOX.json\n"
    "       sandbox --controls-picture FILE\n"
    "  loads the mailbox file; with --script plays the session the script describes, from --at on,\n"
    "  and prints its account, else prints what the mailbox holds; --write FILE writes the store back\n"
    "  to FILE; --registry FILE reads the registry from FILE (when it exists) and saves it back there;\n"
    "  the mail client's saved command bars are kept beside the mailbox file, in MAILBOX.commandbars;\n"
    "  --controls-picture FILE draws a window with the label controls into FILE, a PNG picture\n";

struct Options {
  std::string mailbox;
  std::string writeTo;
  std::string registry;
  std::string script;
  std::string at;
  std::string controlsPicture;
};

// "yyyy-mm-dd hh:nn:ss", a real date and time; none otherwise.
std::optional<com::Date> ParseDate(const std::string& text) {
  int y, mo, d, h, mi, se;
  char tail;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &se, &tail) != 6)
    return std::nullopt;
  const com::Date date = com::Date::FromParts(y, mo, d, h, mi, se);
  if (date.ToIso() != text) return std::nullopt;
  return date;
}

// What went wrong, as a message shows it (ShownText::CutWords).
std::string Reason(const std::exception& e) {
  if (const auto* c = dynamic_cast<const com::Error*>(&e))
    return "error " + std::to_string(c->Number()) + ": " + ShownText::CutWords(c->Description());
  return ShownText::CutWords(e.what());
}

// False (with the message written) when the arguments are wrong.
bool ParseArgs(const std::vector<std::string>& args, Options& o, std::ostream& err) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--write" || a == "--registry" || a == "--script" || a == "--at" || a == "--controls-picture") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        err << "sandbox: " << a << (a == "--at" ? " needs a date and time" : " needs a file name") << "\n"
            << kUsage;
        return false;
      }
      (a == "--write"      ? o.writeTo
       : a == "--registry" ? o.registry
       : a == "--script"   ? o.script
       : a == "--at"       ? o.at
                           : o.controlsPicture) = args[++i];
    } else if (!a.empty() && a[0] == '-') {
      err << "sandbox: unknown option " << ShownText::CutWords(a) << "\n" << kUsage;
      return false;
    } else if (o.mailbox.empty()) {
      o.mailbox = a;
    } else {
      err << "sandbox: one mailbox file only\n" << kUsage;
      return false;
    }
  }
  if (!o.controlsPicture.empty()) {
    if (o.mailbox.empty() && o.writeTo.empty() && o.registry.empty() && o.script.empty() && o.at.empty())
      return true;
    err << "sandbox: --controls-picture goes alone\n" << kUsage;
    return false;
  }
  if (o.mailbox.empty()) {
    err << "sandbox: no mailbox file given\n" << kUsage;
    return false;
  }
  if (!o.at.empty() && o.script.empty()) {
    err << "sandbox: --at goes with --script\n" << kUsage;
    return false;
  }
  if (o.at.empty()) return true;
  const auto at = ParseDate(o.at);
  if (!at) {
    err << "sandbox: --at " << ShownText::CutWords(o.at) << ": not a date and time as yyyy-mm-dd hh:nn:ss\n";
    return false;
  }
  // The store's dates are written back with the session: one that no
  // mailbox file can hold would fail the write after the whole play.
  if (*at < MailboxSchema::FirstDate()) {
    err << "sandbox: --at " << o.at << ": before " << MailboxSchema::FirstDate().ToIso()
        << ", the first time a mailbox file can hold\n";
    return false;
  }
  return true;
}

// How a session's play ended.
enum class Played {
  Whole,
  // A step failed: what it left is not written back.
  Failed,
  // The clock stopped at the last time a mailbox file can hold, failing a
  // step (an idle's timers cannot be weighed before the play): what played
  // is written back all the same.
  ToTheLastDate,
};

// Plays the script's steps until one fails.
Played PlaySession(const Options& o, const Script& script, com::Date start,
                   const std::shared_ptr<mapi::Session>& session, std::ostream& out, std::ostream& err) {
  // The session's forms measure their texts with the fonts their pictures
  // are drawn with.
  forms::Screen::ScopedSurfaceKind screen(forms::Screen::Kind::Raster);
  SessionRunner runner(session, InstalledAddins(), start);
  bool played = true;
  try {
    runner.Play(script, [&](const ScriptStep& step) {
      // Each step as it is played, on the session's clock; an item's text only begins.
      out << win::Now().ToIso() << "  " << ShownText::Cut(step.Text) << "\n";
    });
  } catch (const SessionRunner::StepFailed& failed) {
    try {
      std::rethrow_exception(failed.Error);
    } catch (const std::exception& e) {
      err << "sandbox: " << o.script << ": line " << failed.Step.Line << ": "
          << ShownText::Cut(failed.Step.Text) << ": " << Reason(e) << "\n";
    } catch (...) {
      err << "sandbox: " << o.script << ": line " << failed.Step.Line << ": "
          << ShownText::Cut(failed.Step.Text) << "\n";
    }
    played = false;
  }
  try {
    runner.Finish();
  } catch (const std::exception& e) {
    err << "sandbox: the client did not close cleanly: " << Reason(e) << "\n";
    played = false;
  }
  out << "\n";
  runner.PrintAccount(out);
  return played ? Played::Whole : runner.StoppedAtTheLastDate() ? Played::ToTheLastDate : Played::Failed;
}

// The mail client keeps its command bars from one run to the next; here
// they live beside the mailbox file.
std::string CommandBarLayoutPath(const std::string& mailbox) {
  return std::filesystem::path(mailbox).replace_extension(".commandbars").string();
}

// A file of the run: what it is, its name, whether the run (or the add-in)
// writes it, the script's line that names it (0: the command line), what a
// message calls it when not by its kind (as where the --registry file names
// it), and whether a picture over it is refused only as its step comes
// (SessionRunner::SavePicture), as the error log's own files are.
struct RunFile {
  FileKind kind;
  std::string path;
  bool written = true;
  int line = 0;
  const char* named = nullptr;
  bool picturesAtTheStep = false;
};

// What a message calls a file of each kind.
const char* Phrase(FileKind kind) {
  switch (kind) {
    case FileKind::Mailbox:
      return "the mailbox";
    case FileKind::Script:
      return "the script";
    case FileKind::Registry:
      return "the --registry file";
    case FileKind::WriteBack:
      return "the --write file";
    case FileKind::CommandBars:
      return "the command bars";
    case FileKind::Picture:
      return "the picture";
    case FileKind::ErrorDatabase:
      return "the error database";
    case FileKind::TextLog:
      return "the text log";
    case FileKind::SharedSettings:
      return "the policy's shared settings file";
    case FileKind::None:
      break;
  }
  return "a file";
}

std::string NameOf(const RunFile& file) {
  return file.named ? file.named : Phrase(file.kind);
}

// The kinds of which two names of one file are no clash: the write-back
// replaces the mailbox, pictures are taken in turn, and the add-in saves its
// shared settings file, the error-log server its database, whoever names it.
constexpr std::pair<FileKind, FileKind> kMayShare[] = {
    {FileKind::Mailbox, FileKind::WriteBack},
    {FileKind::Picture, FileKind::Picture},
    {FileKind::SharedSettings, FileKind::SharedSettings},
    {FileKind::ErrorDatabase, FileKind::ErrorDatabase},
};

bool MayShare(const RunFile& a, const RunFile& b) {
  for (const auto& [x, y] : kMayShare)
    if ((a.kind == x && b.kind == y) || (a.kind == y && b.kind == x)) return true;
  // A picture over the error log's own files is refused as its step comes.
  return (a.picturesAtTheStep && b.kind == FileKind::Picture) ||
         (b.picturesAtTheStep && a.kind == FileKind::Picture);
}

// The names a file of the run stands for: an error database for the files
// that the server writes beside it too.
std::vector<std::string> NamesOf(const RunFile& file) {
  if (file.kind == FileKind::ErrorDatabase) return ErrorLog::FilesOf(file.path);
  return {file.path};
}

// The names of two files of the run that are one file, if any are.
std::optional<std::pair<std::string, std::string>> OneFile(const RunFile& a, const RunFile& b) {
  for (const auto& x : NamesOf(a))
    for (const auto& y : NamesOf(b))
      if (win::SameFile(x, y)) return std::pair{x, y};
  return std::nullopt;
}

// No file of the run is written over another one it reads or writes, but
// where their kinds may share it: false, with the message written.
bool FilesApart(const Options& o, const std::vector<RunFile>& files, std::ostream& err) {
  for (std::size_t i = 0; i < files.size(); ++i)
    for (std::size_t j = i + 1; j < files.size(); ++j) {
      const RunFile &a = files[i], &b = files[j];
      if ((!a.written && !b.written) || MayShare(a, b)) continue;
      const auto one = OneFile(a, b);
      if (!one) continue;
      const auto& [aPath, bPath] = *one;
      if (b.line == 0)
        err << "sandbox: " << NameOf(a) << " " << aPath << " and " << NameOf(b) << " " << bPath
            << " are one file: one would be written over the other\n";
      else
        err << "sandbox: " << o.script << ": line " << b.line << ": " << NameOf(b) << " " << bPath
            << " would be written over " << NameOf(a) << " " << aPath << "\n";
      return false;
    }
  return true;
}

// The files of the run, as FilesApart weighs them: the command line's, the
// add-in's (those the registry file names, the error log's own), then those
// the script's steps write.
std::vector<RunFile> RunFiles(const Options& o, const Script& script, const std::vector<RunFile>& shared) {
  std::vector<RunFile> files = {
      {.kind = FileKind::Mailbox, .path = o.mailbox, .written = false},
      {.kind = FileKind::CommandBars, .path = CommandBarLayoutPath(o.mailbox)},
  };
  if (!o.script.empty()) files.push_back({.kind = FileKind::Script, .path = o.script, .written = false});
  if (!o.registry.empty()) files.push_back({.kind = FileKind::Registry, .path = o.registry});
  if (!o.writeTo.empty()) files.push_back({.kind = FileKind::WriteBack, .path = o.writeTo});
  files.insert(files.end(), shared.begin(), shared.end());
  for (const auto& step : script)
    if (!step.Writes.empty())
      files.push_back({.kind = step.WritesKind, .path = step.Writes, .line = step.Line});
  return files;
}

// The files that the add-in writes as the registry read from the
// --registry file names them, in either hive: the shared settings file its
// policy names, the error database its log folder holds.
std::vector<RunFile> SettingFilesInRegistry() {
  std::vector<RunFile> files;
  for (const auto& setting : SessionScript::kFileSettings)
    for (const auto hive : {modRegistry::HKEY_CURRENT_USER, modRegistry::HKEY_LOCAL_MACHINE}) {
      std::int32_t failed = 0;
      const std::string value = modRegistry::GetString(hive, setting.Key, setting.Name, failed);
      if (std::string path = failed == 0 ? setting.File(value) : std::string(); !path.empty())
        files.push_back({.kind = setting.Kind, .path = std::move(path), .named = setting.InRegistry});
    }
  return files;
}

// For a session, the error log's own files, which an output would cut off
// from the records of every session: the error database of the default
// folder and the text log. Their folder is made as they are named, as the
// session would make it.
std::vector<RunFile> ErrorLogFiles(const Options& o) {
  std::vector<RunFile> files;
  if (o.script.empty()) return files;
  if (std::string database = ErrorLog::DatabaseIn(""); !database.empty())
    files.push_back(
        {.kind = FileKind::ErrorDatabase, .path = std::move(database), .picturesAtTheStep = true});
  if (std::string textLog = TextLog::Path(); !textLog.empty())
    files.push_back({.kind = FileKind::TextLog, .path = std::move(textLog), .picturesAtTheStep = true});
  return files;
}

// Each file the run writes whatever the session does is refused now, with
// what its write would say, rather than after the session played: a link,
// a pipe, a file this user may not write, a folder that is missing. The
// command bars are written only when there are some; their file is weighed
// only when something is there already.
bool OutputsWritable(const Options& o, const Script& script, std::ostream& err) {
  std::vector<std::string> outputs = {o.writeTo, o.registry};
  std::error_code absent;
  if (const auto layout = CommandBarLayoutPath(o.mailbox);
      std::filesystem::symlink_status(layout, absent).type() != std::filesystem::file_type::not_found)
    outputs.push_back(layout);
  try {
    for (const auto& output : outputs)
      if (!output.empty()) WholeFile::CheckWritable(output);
  } catch (const std::runtime_error& e) {
    err << "sandbox: " << Reason(e) << "\n";
    return false;
  }
  for (const auto& step : script) {
    if (step.WritesKind != FileKind::Picture) continue;
    try {
      WholeFile::CheckWritable(step.Writes);
    } catch (const std::runtime_error& e) {
      err << "sandbox: " << o.script << ": line " << step.Line << ": " << Reason(e) << "\n";
      return false;
    }
  }
  return true;
}

int RunWith(const Options& o, std::ostream& out, std::ostream& err) {
  if (!o.controlsPicture.empty()) {
    ControlsSample::SavePicture(o.controlsPicture);
    out << "The label controls are drawn in " << o.controlsPicture << "\n";
    return 0;
  }
  Script script;
  const com::Date start = o.at.empty() ? win::RealClock().Now() : *ParseDate(o.at);
  if (!o.script.empty()) {
    try {
      const std::string text = WholeFile::Read(o.script);
      try {
        script = SessionScript::Read(text);
        SessionScript::CheckClock(script, start);
      } catch (const std::runtime_error& e) {
        err << "sandbox: " << o.script << ": " << Reason(e) << "\n";
        return 1;
      }
    } catch (const std::runtime_error& e) {
      err << "sandbox: " << Reason(e) << "\n";
      return 1;
    }
  }
  std::vector<RunFile> addinFiles = ErrorLogFiles(o);
  if (!FilesApart(o, RunFiles(o, script, addinFiles), err)) return 2;
  win::SetClock(std::make_shared<win::RealClock>());
  auto& registry = reg::Registry::Instance();
  if (!o.registry.empty() && std::filesystem::exists(o.registry) &&
      !registry.ImportText(WholeFile::Read(o.registry))) {
    err << "sandbox: " << o.registry << ": not a registry file\n";
    return 1;
  }
  const std::string layoutFile = CommandBarLayoutPath(o.mailbox);
  auto& layout = office::SavedLayout::Instance();
  layout.Reset();
  const bool hadLayout = std::filesystem::exists(layoutFile);
  std::string why;
  if (hadLayout && !layout.Parse(WholeFile::Read(layoutFile), &why)) {
    err << "sandbox: " << layoutFile << ": not a command-bar layout file"
        << (why.empty() ? "" : ": " + ShownText::CutWords(why)) << "\n";
    return 1;
  }
  const auto named = SettingFilesInRegistry();
  addinFiles.insert(addinFiles.begin(), named.begin(), named.end());
  if (!named.empty() && !FilesApart(o, RunFiles(o, script, addinFiles), err)) return 2;
  if (!OutputsWritable(o, script, err)) return 1;

  auto session = MailboxJson::LoadFile(o.mailbox);
  mapi::Session::SetCurrent(session);
  try {
    SessionScript::CheckFolders(script, *session);
  } catch (const ScriptError& e) {
    err << "sandbox: " << o.script << ": " << Reason(e) << "\n";
    return 1;
  }
  Played played = Played::Whole;
  if (!o.script.empty()) {
    out << "Mailbox file: " << o.mailbox << "\nScript: " << o.script << "\n\n";
    played = PlaySession(o, script, start, session, out, err);
    if (played == Played::Failed) return 3;
  } else {
    auto app = ol::Application::Create(session);
    out << "Mailbox file: " << o.mailbox << "\n";
    MailboxSummary::Print(app, out);
  }

  // A write that fails says why and ends the run (Run): the files after it
  // stay as they were.
  if (!o.writeTo.empty()) {
    MailboxJson::SaveFile(*session, o.writeTo);
    out << "\nWritten back to " << o.writeTo << "\n";
  }
  if (!o.registry.empty()) WholeFile::Write(o.registry, registry.ExportText());
  // Only a mailbox that has command bars to keep gets the file.
  if (hadLayout || !layout.Empty()) WholeFile::Write(layoutFile, layout.Format());
  return played == Played::Whole ? 0 : 3;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << kUsage;
    return 0;
  }
  Options o;
  if (!ParseArgs(args, o, err)) return 2;
  try {
    return RunWith(o, out, err);
  } catch (const std::exception& e) {
    err << "sandbox: " << Reason(e) << "\n";
  }
  return 1;
}

}  // namespace sandbox::SandboxProgram
