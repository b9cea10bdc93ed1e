#include "sandbox/Script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <variant>

#include "addin/core/RegSettings.h"
#include "host/com/Text.h"
#include "host/com/Variant.h"
#include "sandbox/ErrorLog.h"
#include "sandbox/FolderPath.h"
#include "sandbox/MailboxFileError.h"
#include "sandbox/MailboxSchema.h"
#include "sandbox/ScriptItem.h"
#include "sandbox/SessionRunner.h"
#include "sandbox/ShownText.h"
#include "sandbox/StoreFault.h"
#include "support/modUtils.h"

namespace sandbox::SessionScript {

namespace {

struct Word {
  std::string Text;
  bool Quoted = false;
  bool Json = false;  // from its "{" to the end of the line
};
using Words = std::vector<Word>;
using Action = std::function<void(SessionRunner&)>;

// What a line comes to: the step's action, how far it moves the clock, and
// the file it writes, with what that file is.
struct Parsed {
  template <class F>
  Parsed(F run, double seconds = 0, std::string writes = {}, FileKind writesKind = FileKind::None)
      : Run(std::move(run)), Seconds(seconds), Writes(std::move(writes)), WritesKind(writesKind) {}
  Action Run;
  double Seconds;
  std::string Writes;
  FileKind WritesKind;
  std::string FaultFolder;
};

std::string PastTheLastDate() {
  return "it takes the clock past " + MailboxSchema::LastDate().ToIso() +
         ", the last time a mailbox file can hold";
}

// A line that does not fit its step; the reader adds the line and the usage.
struct Malformed {
  std::string Why;
};

Words Split(std::string_view line) {
  Words words;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) return words;
    if (line[i] == '"') {
      const auto end = line.find('"', i + 1);
      if (end == std::string_view::npos) throw Malformed{"a quoted word has no closing quote"};
      // A quote that ends no word would cut the word there, and the rest
      // of it read as another word.
      if (end + 1 < line.size() && line[end + 1] != ' ' && line[end + 1] != '\t')
        throw Malformed{
            "a quoted word ends at the next quote, and a blank or the line's end follows it: "
            "no word holds a quote"};
      words.push_back({std::string(line.substr(i + 1, end - i - 1)), true, false});
      i = end + 1;
    } else if (line[i] == '{') {
      words.push_back({com::Trim(std::string(line.substr(i))), false, true});
      return words;
    } else {
      auto end = line.find_first_of(" \t", i);
      if (end == std::string_view::npos) end = line.size();
      words.push_back({std::string(line.substr(i, end - i)), false, false});
      i = end;
    }
    // A file name, a registry text, a folder's name end at their first
    // zero: the step would act on another name than the one written.
    if (words.back().Text.find('\0') != std::string::npos)
      throw Malformed{"a word holds a raw zero byte, which no name or text keeps"};
  }
}

// Whether two key paths name one key, as the registry reads them: case
// does not count, nor does an empty name between backslashes.
bool SameKey(std::string_view a, std::string_view b) {
  const auto names = [](std::string_view path) {
    std::vector<std::string_view> names;
    for (std::size_t from = 0; from <= path.size();) {
      const auto end = std::min(path.find('\\', from), path.size());
      if (end > from) names.push_back(path.substr(from, end - from));
      from = end + 1;
    }
    return names;
  };
  return std::ranges::equal(names(a), names(b), com::IEqual{});
}

template <class T>
std::optional<T> Number(const std::string& text) {
  T v{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return {};
  return v;
}

// A whole number as a script writes one: digits, with a sign or without.
bool IsWholeNumber(const std::string& text) {
  const std::size_t digits = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  return text.size() > digits && text.find_first_not_of("0123456789", digits) == std::string::npos;
}

// The words a step takes: `count` plain or quoted words, or `count` words
// of which the last is JSON.
void Expect(const Words& args, std::size_t count, bool lastIsJson = false) {
  if (args.size() != count)
    throw Malformed{count == 0   ? std::string("it takes nothing after the step")
                    : count == 1 ? std::string("it takes 1 word after the step")
                                 : "it takes " + std::to_string(count) + " words after the step"};
  for (std::size_t i = 0; i < count; ++i)
    if (args[i].Json != (lastIsJson && i + 1 == count))
      throw Malformed{args[i].Json ? "a JSON object where a word belongs" : "the JSON object is missing"};
}

// An item or fields text is read now, so that a mistake in it stops the
// script before anything runs; the runner reads it again when its turn comes.
template <class Read>
void Check(const std::string& json, Read read) {
  try {
    read(json);
  } catch (const MailboxFileError& e) {
    throw Malformed{e.what()};
  }
}

SessionRunner::StartOptions StartOptionsOf(const Words& args) {
  SessionRunner::StartOptions o;
  std::vector<std::string> seen;
  for (const auto& a : args) {
    const auto eq = a.Text.find('=');
    if (a.Json || eq == std::string::npos) throw Malformed{"\"" + a.Text + "\" is not KEY=VALUE"};
    const std::string key = a.Text.substr(0, eq), value = a.Text.substr(eq + 1);
    for (const auto& k : seen)
      if (k == key) throw Malformed{key + " is given twice"};
    seen.push_back(key);
    if (key == "mode") {
      auto mode = Number<std::int32_t>(value);
      if (!mode) throw Malformed{"mode is a whole number"};
      o.ConnectMode = *mode;
    } else if (key == "window") {
      if (value != "yes" && value != "no") throw Malformed{"window is yes or no"};
      o.WithWindow = value == "yes";
    } else if (key == "version") {
      if (value.empty()) throw Malformed{"version is empty"};
      o.Version = value;
    } else {
      throw Malformed{"\"" + key + "\" is not mode, window or version"};
    }
  }
  return o;
}

Parsed ParseStart(const Words& args) {
  return [o = StartOptionsOf(args)](SessionRunner& r) { r.Start(o); };
}

Parsed ParseRestart(const Words& args) {
  return [o = StartOptionsOf(args)](SessionRunner& r) { r.Restart(o); };
}

Parsed ParseSet(const Words& args) {
  Expect(args, 2);
  SessionRunner::RegistryPath place;
  try {
    place = SessionRunner::ParseRegistryPath(args[0].Text);
  } catch (const std::runtime_error& e) {
    throw Malformed{e.what()};
  }
  com::Variant value = args[1].Text;
  if (!args[1].Quoted && IsWholeNumber(args[1].Text)) {
    // from_chars reads a minus sign, not a plus.
    const std::string& text = args[1].Text;
    const auto n = Number<std::int64_t>(text.substr(text[0] == '+' ? 1 : 0));
    if (!n || *n < std::numeric_limits<std::int32_t>::min() || *n > std::numeric_limits<std::uint32_t>::max())
      throw Malformed{"VALUE " + text +
                      " does not fit in 32 bits (from -2147483648 to 4294967295); quoted, it is a text"};
    // A negative number is stored as its 32 bits are, as the platform stores one.
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(*n));
  }
  Action run = [path = args[0].Text, value](SessionRunner& r) { r.SetRegistryValue(path, value); };
  // A text naming a file that the add-in writes makes the file one of the run's.
  if (std::holds_alternative<std::string>(value.value()))
    for (const auto& setting : kFileSettings)
      if (SameKey(place.Key, setting.Key) && com::IEquals(place.Name, setting.Name))
        if (std::string file = setting.File(value.AsString()); !file.empty())
          return {run, 0, std::move(file), setting.Kind};
  return run;
}

Parsed ParseWait(const Words& args) {
  Expect(args, 1);
  auto seconds = Number<double>(args[0].Text);
  if (!seconds || !std::isfinite(*seconds) || *seconds < 0) throw Malformed{"SECONDS is a number, 0 or more"};
  // Longer than the span of the dates a mailbox file can hold, a wait is
  // refused whatever the start; CheckClock weighs the waits against the
  // start once it is known.
  if (*seconds >
      static_cast<double>(com::Date::SecondsBetween(MailboxSchema::FirstDate(), MailboxSchema::LastDate())))
    throw Malformed{PastTheLastDate()};
  return {[s = *seconds](SessionRunner& r) { r.Wait(s); }, *seconds};
}

Parsed ParseIdle(const Words& args) {
  Expect(args, 0);
  return [](SessionRunner& r) { r.RunUntilIdle(); };
}

Parsed ParseDeliver(const Words& args) {
  Expect(args, 2, true);
  Check(args[1].Text, ScriptItem::Read);
  return [folder = args[0].Text, item = args[1].Text](SessionRunner& r) { r.Deliver(folder, item); };
}

Parsed ParseSend(const Words& args) {
  Expect(args, 1, true);
  Check(args[0].Text, ScriptItem::Read);
  return [item = args[0].Text](SessionRunner& r) { r.Send(item); };
}

Parsed ParseChange(const Words& args) {
  Expect(args, 3, true);
  Check(args[2].Text, ScriptItem::ReadFields);
  return [folder = args[0].Text, subject = args[1].Text, fields = args[2].Text](SessionRunner& r) {
    r.Change(folder, subject, fields);
  };
}

// "for good" closing a step's words: what is deleted does not go to Deleted Items.
bool ForGood(const Words& args, std::size_t from) {
  if (args.size() != from + 2) return false;
  for (std::size_t i = from; i < from + 2; ++i)
    if (args[i].Quoted || args[i].Json || args[i].Text != (i == from ? "for" : "good")) return false;
  return true;
}

Parsed ParseDelete(const Words& args) {
  if (args.empty() || args[0].Quoted) throw Malformed{"it deletes an item, a contact or a folder"};
  const std::string what = args[0].Text;
  const std::size_t words = what == "folder" ? 2 : 3;  // the kind, the folder, and an item's name
  if (what != "folder" && what != "item" && what != "contact")
    throw Malformed{"\"" + what + "\" is not item, contact or folder"};
  const bool forGood = ForGood(args, words);
  Expect(args, forGood ? words + 2 : words);
  const std::string folder = args[1].Text;
  if (what == "folder") return [=](SessionRunner& r) { r.DeleteFolder(folder, forGood); };
  const std::string name = args[2].Text;
  if (what == "item") return [=](SessionRunner& r) { r.DeleteItem(folder, name, forGood); };
  return [=](SessionRunner& r) { r.DeleteContact(folder, name, forGood); };
}

Parsed ParseMove(const Words& args) {
  Expect(args, 3);
  return [folder = args[0].Text, subject = args[1].Text, to = args[2].Text](SessionRunner& r) {
    r.MoveItem(folder, subject, to);
  };
}

Parsed ParseOpen(const Words& args) {
  Expect(args, 2);
  return [folder = args[0].Text, subject = args[1].Text](SessionRunner& r) { r.Open(folder, subject); };
}

Parsed ParseClose(const Words& args) {
  const bool save =
      args.size() >= 2 && args[0].Text == "inspector" && args[1].Text == "save" && !args[1].Quoted;
  const bool fields = save && args.size() == 3;
  Expect(args, fields ? 3 : save ? 2 : 1, fields);
  if (fields) Check(args[2].Text, ScriptItem::ReadFields);
  if (args[0].Text == "inspector")
    return [save, json = fields ? args[2].Text : std::string()](SessionRunner& r) {
      r.CloseInspector(save, json);
    };
  if (args[0].Text == "explorer") return [](SessionRunner& r) { r.CloseExplorer(); };
  throw Malformed{"\"" + args[0].Text + "\" is not inspector or explorer"};
}

Parsed ParseSelect(const Words& args) {
  if (args.size() < 2) throw Malformed{"it takes a folder and one item at least"};
  Expect(args, args.size());
  std::vector<std::string> names;
  for (std::size_t i = 1; i < args.size(); ++i) names.push_back(args[i].Text);
  return [folder = args[0].Text, names](SessionRunner& r) { r.Select(folder, names); };
}

Parsed ParseClick(const Words& args) {
  Expect(args, 1);
  return [name = args[0].Text](SessionRunner& r) { r.Click(name); };
}

Parsed ParseApply(const Words& args) {
  Expect(args, 1);
  if (args[0].Quoted || args[0].Text != "settings") throw Malformed{"it takes \"settings\""};
  return [](SessionRunner& r) { r.ApplySettings(); };
}

Parsed ParseAnswer(const Words& args) {
  const bool tick = args.size() == 2 && args[1].Text == "tick" && !args[1].Quoted;
  Expect(args, tick ? 2 : 1);
  auto button = Number<std::int32_t>(args[0].Text);
  if (!button || *button < 1 || *button > 7) throw Malformed{"N is a button from 1 to 7"};
  return [b = *button, tick](SessionRunner& r) { r.AnswerNextMessageBox(b, tick); };
}

Parsed ParseFace(const Words& args) {
  Expect(args, 1);
  if (args[0].Quoted || args[0].Text != "box") throw Malformed{"it takes \"box\""};
  return [](SessionRunner& r) { r.FaceNextBox(); };
}

Parsed ParseLanguage(const Words& args) {
  Expect(args, 1);
  auto lcid = Number<std::int32_t>(args[0].Text);
  if (!lcid || *lcid <= 0) throw Malformed{"LCID is a language id such as 1036"};
  return [l = *lcid](SessionRunner& r) { r.SetLanguage(l); };
}

Parsed ParseFinish(const Words& args) {
  if (args.empty() || args.size() > 2 || args[0].Quoted || args[0].Text != "letter")
    throw Malformed{"it takes \"letter\" and a text at most"};
  Expect(args, args.size());
  return [text = args.size() == 2 ? args[1].Text : std::string()](SessionRunner& r) { r.FinishLetter(text); };
}

Parsed ParsePicture(const Words& args) {
  Expect(args, 1);
  return {[path = args[0].Text](SessionRunner& r) { r.SavePicture(path); }, 0, args[0].Text,
          FileKind::Picture};
}

Parsed ParseOptions(const Words& args) {
  Expect(args, 0);
  return [](SessionRunner& r) { r.ShowOptions(); };
}

Parsed ParsePress(const Words& args) {
  Expect(args, 1);
  if (args[0].Text != "ok" && args[0].Text != "cancel" && args[0].Text != "apply")
    throw Malformed{"\"" + args[0].Text + "\" is not ok, cancel or apply"};
  return [button = args[0].Text](SessionRunner& r) { r.PressOptionsButton(button); };
}

Parsed ParseTick(const Words& args) {
  if (args.size() == 2 && args[1].Text != "yes" && args[1].Text != "no")
    throw Malformed{"it is ticked yes or no"};
  Expect(args, args.size() == 2 ? 2 : 1);
  const bool ticked = args.size() == 1 || args[1].Text == "yes";
  return [control = args[0].Text, ticked](SessionRunner& r) { r.Tick(control, ticked); };
}

Parsed ParseType(const Words& args) {
  Expect(args, 2);
  return [control = args[0].Text, text = args[1].Text](SessionRunner& r) { r.Type(control, text); };
}

Parsed ParsePick(const Words& args) {
  if (args.size() > 1) throw Malformed{"it takes one folder at most"};
  if (!args.empty()) Expect(args, 1);
  return [folder = args.empty() ? std::string() : args[0].Text](SessionRunner& r) {
    r.AnswerFolderPicker(folder);
  };
}

Parsed ParseUnload(const Words& args) {
  if (args.size() > 1) throw Malformed{"it takes one ProgID at most"};
  if (!args.empty()) Expect(args, 1);
  return [progId = args.empty() ? std::string() : args[0].Text](SessionRunner& r) { r.Unload(progId); };
}

Parsed ParseQuit(const Words& args) {
  Expect(args, 0);
  return [](SessionRunner& r) { r.Quit(); };
}

// A whole number from `least` up, as times= and after= take it.
std::int32_t Count(const std::string& key, const std::string& value, std::int32_t least) {
  const auto n = Number<std::int32_t>(value);
  if (!n || *n < least)
    throw Malformed{key + " is a whole number from " + std::to_string(least) + " to " +
                    std::to_string(std::numeric_limits<std::int32_t>::max())};
  return *n;
}

Parsed ParseFail(const Words& args) {
  if (args.empty() || args[0].Quoted || args[0].Json) throw Malformed{"it takes an operation, or \"clear\""};
  if (args[0].Text == "clear") {
    Expect(args, 1);
    return [](SessionRunner& r) { r.ClearFaults(); };
  }
  StoreFault::Fault fault;
  fault.Of = StoreFault::Named(StoreFault::kKinds, args[0].Text);
  if (!fault.Of)
    throw Malformed{"\"" + ShownText::Cut(args[0].Text) +
                    "\" is not an operation: " + StoreFault::Names(StoreFault::kKinds)};
  // FOLDER and ERROR in that order, each when given, then times= and after=
  // in any order; a folder whose name reads as an error or holds "=" is
  // written in quotes.
  std::vector<const Word*> placed;
  std::vector<std::string> seen;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const Word& w = args[i];
    if (w.Json) throw Malformed{"a JSON object where a word belongs"};
    const auto eq = w.Quoted ? std::string::npos : w.Text.find('=');
    if (eq == std::string::npos) {
      if (!seen.empty()) throw Malformed{"a folder or an error after times= or after="};
      placed.push_back(&w);
      continue;
    }
    const std::string key = w.Text.substr(0, eq), value = w.Text.substr(eq + 1);
    if (key != "times" && key != "after")
      throw Malformed{"\"" + ShownText::Cut(key) + "\" is not times or after"};
    for (const auto& k : seen)
      if (k == key) throw Malformed{key + " is given twice"};
    seen.push_back(key);
    (key == "times" ? fault.Times : fault.After) = Count(key, value, key == "times" ? 1 : 0);
  }
  if (placed.size() > 2) {
    // Most likely a folder whose name holds blanks, written without quotes.
    std::string folder;
    const bool endsInError =
        !placed.back()->Quoted && StoreFault::Named(StoreFault::kErrors, placed.back()->Text);
    for (std::size_t i = 0; i + (endsInError ? 1 : 0) < placed.size(); ++i)
      folder += (i == 0 ? "" : " ") + placed[i]->Text;
    throw Malformed{
        "it takes a folder and an error at most; a folder whose path holds blanks is written "
        "in quotes: \"" +
        ShownText::Cut(folder) + "\""};
  }
  const Word* error = nullptr;
  if (placed.size() == 2)
    error = placed[1];
  else if (placed.size() == 1 && !placed[0]->Quoted &&
           StoreFault::Named(StoreFault::kErrors, placed[0]->Text))
    error = placed[0];
  if (error) {
    fault.With = error->Quoted ? nullptr : StoreFault::Named(StoreFault::kErrors, error->Text);
    if (!fault.With)
      throw Malformed{"\"" + ShownText::Cut(error->Text) +
                      "\" is not an error: " + StoreFault::Names(StoreFault::kErrors)};
  }
  if (!placed.empty() && placed[0] != error) {
    fault.Folder = placed[0]->Text;
    try {
      FolderPath::Names(fault.Folder);
    } catch (const std::runtime_error& e) {
      throw Malformed{e.what()};
    }
  }
  Parsed parsed = [fault](SessionRunner& r) { r.Fail(fault); };
  parsed.FaultFolder = fault.Folder;
  return parsed;
}

struct StepKind {
  const char* Name;
  const char* Usage;
  Parsed (*Parse)(const Words& args);
};

// Every step a script can take. A new step is a line here, a parse function
// above and a member of SessionRunner; Script.h documents it.
const StepKind kSteps[] = {
    {"start", "start [mode=N] [window=yes|no] [version=TEXT]", ParseStart},
    {"set", "set HIVE\\KEY\\NAME VALUE", ParseSet},
    {"wait", "wait SECONDS", ParseWait},
    {"idle", "idle", ParseIdle},
    {"deliver", "deliver FOLDER {ITEM}", ParseDeliver},
    {"send", "send {ITEM}", ParseSend},
    {"change", "change FOLDER SUBJECT {FIELDS}", ParseChange},
    {"open", "open FOLDER SUBJECT", ParseOpen},
    {"close", "close inspector [save [{FIELDS}]] | close explorer", ParseClose},
    {"delete", "delete item FOLDER SUBJECT | contact FOLDER NAME | folder FOLDER [for good]", ParseDelete},
    {"move", "move FOLDER SUBJECT TO-FOLDER", ParseMove},
    {"select", "select FOLDER ITEM... | select CONTROL TEXT", ParseSelect},
    {"click", "click CONTROL|TAG", ParseClick},
    {"apply", "apply settings", ParseApply},
    {"answer", "answer N [tick]", ParseAnswer},
    {"face", "face box", ParseFace},
    {"language", "language LCID", ParseLanguage},
    {"finish", "finish letter [TEXT]", ParseFinish},
    {"picture", "picture FILE", ParsePicture},
    {"options", "options", ParseOptions},
    {"press", "press ok|cancel|apply", ParsePress},
    {"tick", "tick CONTROL [yes|no]", ParseTick},
    {"type", "type CONTROL TEXT", ParseType},
    {"pick", "pick [FOLDER]", ParsePick},
    {"unload", "unload [PROGID]", ParseUnload},
    {"quit", "quit", ParseQuit},
    {"restart", "restart [mode=N] [window=yes|no] [version=TEXT]", ParseRestart},
    {"fail", "fail OPERATION [FOLDER] [ERROR] [times=N] [after=M] | fail clear", ParseFail},
};

}  // namespace

const FileSetting kFileSettings[2] = {
    // The shared settings file, which the add-in saves its settings to.
    {RegSettings::kPolicyKey, RegSettings::kEnterpriseSettingsPathName, FileKind::SharedSettings,
     "the shared settings file that the --registry file's policy names",
     [](const std::string& value) { return value; }},
    // The folder of the error database, which the error-log server makes and
    // writes; an empty one (as LoggingClient::DatabasePathFor reads it) is
    // the default folder, whose database the sandbox weighs in any case.
    {"Software\\Tarvello\\PLH\\Logging", "LogPath", FileKind::ErrorDatabase,
     "the error database in the folder that the --registry file's LogPath names",
     [](const std::string& value) {
       return com::Trim(modUtils::StripTrailingBackslash(value)).empty() ? std::string()
                                                                         : ErrorLog::DatabaseIn(value);
     }},
};

Script Read(std::string_view text) {
  // A byte-order mark, as some editors save a file with: the mailbox and
  // registry readers take it too.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  Script script;
  int number = 0;
  std::size_t from = 0;
  while (from <= text.size()) {
    auto end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    from = end + 1;
    ++number;

    // Blank and comment lines, whatever their blanks and tabs.
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    const StepKind* kind = nullptr;
    try {
      Words words = Split(line);
      for (const auto& k : kSteps)
        if (!words[0].Quoted && words[0].Text == k.Name) kind = &k;
      if (!kind) throw ScriptError(number, "\"" + words[0].Text + "\" is not a step");
      words.erase(words.begin());
      Parsed parsed = kind->Parse(words);
      script.push_back({.Line = number,
                        .Text = std::string(line),
                        .Run = std::move(parsed.Run),
                        .Seconds = parsed.Seconds,
                        .Writes = parsed.Writes,
                        .WritesKind = parsed.WritesKind,
                        .FaultFolder = parsed.FaultFolder});
    } catch (const Malformed& m) {
      throw ScriptError(number, m.Why + (kind ? std::string(" (") + kind->Usage + ")" : std::string()));
    }
  }
  return script;
}

void CheckClock(const Script& script, com::Date start) {
  // In whole seconds, as the clock and the file count them.
  const auto room = static_cast<double>(com::Date::SecondsBetween(start, MailboxSchema::LastDate()));
  double seconds = 0;
  for (const auto& step : script) {
    seconds += step.Seconds;
    if (seconds > room) throw ScriptError(step.Line, PastTheLastDate());
  }
}

void CheckFolders(const Script& script, const mapi::Session& session) {
  for (const auto& step : script) {
    if (step.FaultFolder.empty()) continue;
    if (!FolderPath::Find(session, step.FaultFolder) &&
        !FolderPath::InDeletedItems(session, step.FaultFolder))
      throw ScriptError(step.Line, FolderPath::NotFound(session, step.FaultFolder));
  }
}

}  // namespace sandbox::SessionScript
