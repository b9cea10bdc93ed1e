// The session runner's account (SessionRunner.h): the add-ins and how they
// fared, the message boxes, the keep-alive companion's runs, the rows
// listed, what the add-in filed, the address caches noted as each client
// quit, and the session's error-log records.
#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "addin/core/ItemMarkers.h"
#include "addin/core/RegSettings.h"
#include "addin/letters/WordLetterHandler.h"
#include "host/com/Object.h"
#include "host/com/Text.h"
#include "host/forms/ListedRows.h"
#include "host/mapi/Folder.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"
#include "host/mapi/Tags.h"
#include "host/outlook/Application.h"
#include "host/outlook/COMAddIn.h"
#include "host/win/Clock.h"
#include "host/win/MessageBox.h"
#include "sandbox/FolderPath.h"
#include "sandbox/SessionRunner.h"
#include "support/modRegistry.h"

namespace sandbox {

namespace {

const char kKeepAliveRuns[] = "PLHKeepAlive.Runs";

// Prints a text that may hold line breaks, every line after the first indented as the first.
void PrintIndented(std::ostream& out, const std::string& indent, const std::string& text) {
  std::istringstream lines(com::ReplaceAll(text, "\r\n", "\n"));
  std::string line;
  bool first = true;
  while (std::getline(lines, line)) {
    out << (first ? "" : indent + "  ") << line << "\n";
    first = false;
  }
  if (first) out << "\n";
}

// Every folder of every store of the session, depth first.
std::vector<std::shared_ptr<mapi::Folder>> AllFolders(const mapi::Session& session) {
  std::vector<std::shared_ptr<mapi::Folder>> folders;
  for (const auto& store : session.Stores()) {
    const auto under = FolderPath::Under(store->RootFolder());
    folders.insert(folders.end(), under.begin(), under.end());
  }
  return folders;
}

std::string UserPropText(const mapi::Message& m, const char* name) {
  const int i = m.FindUserProp(name);
  if (i < 0) return "none";
  const com::Variant& v = m.UserProps()[static_cast<std::size_t>(i)].Value;
  if (std::holds_alternative<bool>(v.value())) return v.AsBool() ? "yes" : "no";
  return "\"" + v.AsString() + "\"";
}

bool TaggedAs(const mapi::Message& m, const char* tag) {
  return UserPropText(m, PLHPROP_TAG) == "\"" + std::string(tag) + "\"";
}

// A yes/no mark as the add-in writes one; none when the item has no such
// mark, or one of another kind.
std::optional<bool> YesNoMark(const mapi::Message& m, const char* name) {
  const int i = m.FindUserProp(name);
  if (i < 0) return std::nullopt;
  const com::Variant& v = m.UserProps()[static_cast<std::size_t>(i)].Value;
  if (!std::holds_alternative<bool>(v.value())) return std::nullopt;
  return v.AsBool();
}

// The entry identifiers on the add-in's list of the items to take up again
// (RegSettings::UnfinishedItems), as the registry holds it: its count and
// each entry's identifier, whatever else an entry may hold.
std::vector<std::string> UnfinishedEntryIDs() {
  const std::string key = "Software\\Tarvello\\PLH\\UnfinishedItems";
  std::int32_t failed = 0;
  const std::int32_t count = modRegistry::GetDWORD(modRegistry::HKEY_CURRENT_USER, key, "Count", failed);
  std::vector<std::string> ids;
  // A count the add-in would not read is an empty list to it too.
  if (failed != 0 || count < 0 || count > RegSettings::MaxListCount) return ids;
  for (std::int32_t i = 1; i <= count; ++i) {
    std::string id =
        modRegistry::GetString(modRegistry::HKEY_CURRENT_USER, key + "\\EntryID", std::to_string(i), failed);
    if (failed == 0 && !id.empty()) ids.push_back(std::move(id));
  }
  return ids;
}

// What became of an item, as the add-in left it.
enum class Fate {
  None,      // none of the others: a "Processing" tag and no more, say
  Filed,     // it carries the marks of a filing, or copies
  NotToLog,  // marked not to be logged
  Waiting,   // no mark, and on the list of the items to take up again
};

const char* Phrase(Fate fate) {
  switch (fate) {
    case Fate::Filed:
      return "filed";
    case Fate::NotToLog:
      return "not filed: marked not to log";
    case Fate::Waiting:
      return "waiting to be tried again";
    case Fate::None:
      break;
  }
  return "";
}

Fate FateOf(const mapi::Message& m, bool hasCopies, const std::vector<std::string>& unfinished) {
  const auto logged = YesNoMark(m, PLHPROP_LOGGED), shared = YesNoMark(m, PLHPROP_SHARED);
  if (logged.value_or(false) || shared.value_or(false) || hasCopies) return Fate::Filed;
  if ((logged && !*logged) || TaggedAs(m, PLHTAG_NEVERPROCESS)) return Fate::NotToLog;
  const bool unmarked = m.FindUserProp(PLHPROP_LOGGED) < 0 && m.FindUserProp(PLHPROP_SHARED) < 0;
  const auto listed = [&](const std::string& id) { return com::IEquals(id, m.EntryID()); };
  if (unmarked && std::ranges::any_of(unfinished, listed)) return Fate::Waiting;
  return Fate::None;
}

std::string LinkText(const mapi::Message& m) {
  std::string names;
  for (const auto& l : m.Links()) names += (names.empty() ? "" : ", ") + l.Name;
  return names.empty() ? "no contact" : names;
}

// What the add-in filed: each item it marked, with its marks, what became
// of it in words, and the copies its lists name (their folder, the contacts
// they link and, where it is not the item's, their body); each item left
// tagged "Processing" or "Never Process"; and each item on its list of the
// items to take up again.
void PrintFiledItems(std::ostream& out, const mapi::Session& session) {
  const auto unfinished = UnfinishedEntryIDs();
  std::ostringstream filed;
  for (const auto& folder : AllFolders(session)) {
    for (const auto& m : folder->Messages()) {
      const bool marked = m->FindUserProp(PLHPROP_LOGGED) >= 0 || m->FindUserProp(PLHPROP_SHARED) >= 0;
      std::vector<std::pair<std::vector<std::string>, const char*>> copies;
      for (const auto& [list, kind] : {std::pair{PLHPROP_LOGGED_ENTRYIDS, "logged copy"},
                                       std::pair{PLHPROP_SHARED_ENTRYIDS, "shared copy"}})
        if (const auto ids = m->Named(PLHPROP_GUID, list, mapi::PT_MV_STRING8); ids.IsList())
          copies.emplace_back(ids.AsList(), kind);
      const bool hasCopies = std::ranges::any_of(copies, [](const auto& c) { return !c.first.empty(); });
      const Fate fate = FateOf(*m, hasCopies, unfinished);
      if (!marked && !TaggedAs(*m, PLHTAG_PROCESSING) && fate == Fate::None) continue;
      filed << "  \"" << m->Subject() << "\" in " << folder->Name() << ": " << PLHPROP_LOGGED << " "
            << UserPropText(*m, PLHPROP_LOGGED) << ", " << PLHPROP_SHARED << " "
            << UserPropText(*m, PLHPROP_SHARED) << ", " << PLHPROP_TAG << " "
            << UserPropText(*m, PLHPROP_TAG);
      const auto audited = m->Named(PLHPROP_GUID, PLHPROP_LASTAUDITED, mapi::PT_SYSTIME);
      if (!audited.IsEmpty()) filed << ", " << PLHPROP_LASTAUDITED << " " << audited.AsDate().ToIso();
      filed << "\n";
      if (fate != Fate::None) filed << "    " << Phrase(fate) << "\n";
      for (const auto& [ids, kind] : copies) {
        for (const auto& id : ids) {
          auto copy = session.FindMessage(id);
          auto where = copy ? copy->Parent() : nullptr;
          filed << "    " << kind << " in " << (where ? where->Name() : "(missing)");
          if (copy) filed << ", linked to " << LinkText(*copy);
          filed << "\n";
          // A copy whose body is not its item's was changed after filing:
          // the audit lines show there.
          if (copy && copy->Body() != m->Body()) {
            filed << "      its body: ";
            PrintIndented(filed, "      ", copy->Body());
          }
        }
      }
    }
  }
  const std::string text = filed.str();
  out << "\nFiled items (the add-in's marks and copies):" << (text.empty() ? " none" : "") << "\n" << text;
}

// The letters filed from the add-in's command bar: each journal entry that
// carries a letter's copy, with its folder and the contacts it links.
void PrintLetters(std::ostream& out, const mapi::Session& session) {
  std::ostringstream letters;
  for (const auto& folder : AllFolders(session))
    for (const auto& m : folder->Messages())
      for (const auto& a : m->Attachments())
        if (a.FileName == WordLetterHandler::kLetterFileName) {
          letters << "  \"" << m->Subject() << "\" in " << folder->Name() << ", linked to " << LinkText(*m)
                  << "\n";
          break;
        }
  const std::string text = letters.str();
  out << "\nLetters filed from the command bar:" << (text.empty() ? " none" : "") << "\n" << text;
}

}  // namespace

std::string SessionRunner::ButtonName(std::int32_t button) {
  static const char* const kButtons[] = {"OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
  return button >= win::vbOK && button <= win::vbNo ? kButtons[button - win::vbOK]
                                                    : "button " + std::to_string(button);
}

namespace {

// How the account tells that a box was closed, `button` the one that closed it.
std::string HowClosed(const win::ShownMessage& box, const std::string& button) {
  switch (box.closed) {
    case win::Closed::Answered:
      return "answered " + button + ", as the script said";
    case win::Closed::OnTheScreen:
      return "closed by the steps that faced it";
    case win::Closed::CloseBox:
      return "closed by its close box: the steps that faced it left it open";
    default:
      return "closed by its default button, " + button + ": nobody answered it";
  }
}

}  // namespace

std::string SessionRunner::AnswerText(const win::MessageBoxes::Answer& answer) {
  return ButtonName(answer.button) + (answer.tick ? ", ticking the check box" : "") +
         (answer.from > 0 ? " (line " + std::to_string(answer.from) + ")" : "");
}

void SessionRunner::NoteAddressCaches() {
  const std::string when = "  as the client quit at " + win::Now().ToIso() + ":";
  // What the account notes never keeps the client from quitting.
  try {
    const auto addin = AddinObject();
    if (!addin) return;
    std::ostringstream out;
    const auto tracked = com::CallByName(addin, "TrackedContacts").AsObject();
    const std::int32_t count = tracked ? com::CallByName(tracked, "FolderCount").AsLong() : 0;
    out << when << (count == 0 ? " no folderset\n" : "\n");
    for (std::int32_t i = 1; i <= count; ++i) {
      const auto folder = com::CallByName(tracked, "Folders", {i}).AsObject();
      out << "    " << com::CallByName(folder, "Name").AsString() << ": ";
      if (com::CallByName(folder, "Cached").AsBool()) {
        const std::int32_t addresses = com::CallByName(folder, "CacheCount").AsLong();
        out << addresses << (addresses == 1 ? " address\n" : " addresses\n");
      } else {
        out << "not cached\n";
      }
    }
    m_AddressCaches += out.str();
  } catch (const std::exception& e) {
    m_AddressCaches += when + " not read: " + e.what() + "\n";
  }
}

std::vector<ErrorLog::Record> SessionRunner::ErrorLogRecords() const {
  ErrorLog::SentRecords sent = *m_Sent;
  return ErrorLogRecords(sent);
}

std::vector<ErrorLog::Record> SessionRunner::ErrorLogRecords(ErrorLog::SentRecords& sent) const {
  const std::string path = ErrorLog::DatabasePath();
  if (path.empty()) return {};
  auto records = ErrorLog::ReadAfter(path, m_LogBaseline);
  std::erase_if(records, [&](const ErrorLog::Record& r) { return !sent.Claim(r); });
  return records;
}

std::int32_t SessionRunner::TextLogBlocksSent(ErrorLog::SentRecords& sent) const {
  std::int32_t blocks = 0;
  for (const auto& block : ErrorLog::TextLogBlocksAfter(m_TextLog, m_TextLogBaseline))
    if (sent.Claim(block.Held, block.Whole)) ++blocks;
  return blocks;
}

void SessionRunner::PrintAddins(std::ostream& out) const {
  auto addins = m_App->COMAddIns();
  out << (!m_Started             ? " none, the client did not start"
          : addins->Count() == 0 ? " none named by the load keys"
                                 : "")
      << "\n";
  for (std::int32_t i = 1; i <= addins->Count(); ++i) {
    auto a = addins->Item(i);
    // A load key that names no description gives none: no empty brackets.
    out << "  " << a->ProgID() << (a->Description().empty() ? "" : " (" + a->Description() + ")") << ": ";
    if (!a->Failure().empty())
      out << "not connected: " << a->Failure() << "\n";
    else
      out << (a->Connect() ? "connected" : "connected, then let go") << "\n";
    for (const auto& e : a->Errors()) out << "    raised into the client: " << e << "\n";
  }
}

void SessionRunner::PrintAccount(std::ostream& out) const {
  out << "Session from " << m_SessionStart.ToIso() << " to " << win::Now().ToIso()
      << " (the sandbox's clock)\n";

  for (const auto& earlier : m_EarlierAddins) out << earlier;
  out << "\nAdd-ins:";
  PrintAddins(out);

  const auto& messageBoxes = win::MessageBoxes::Instance();
  const auto& boxes = messageBoxes.Shown();
  out << "\nMessage boxes:" << (boxes.empty() ? " none" : "") << "\n";
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const auto& b = boxes[i];
    out << "  [" << b.title << "] ";
    PrintIndented(out, "  ", b.prompt);
    if (!b.checkCaption.empty())
      out << "    \"" << b.checkCaption << "\" " << (b.checked ? "ticked" : "not ticked") << "\n";
    for (const auto& r : messageBoxes.Refused())
      if (r.box == i) out << "    refused the answer " << AnswerText(r.answer) << ": it has no such button\n";
    out << "    " << HowClosed(b, ButtonName(b.answer)) << "\n";
  }
  if (!messageBoxes.Queued().empty()) out << "\nAnswers no box came to:\n";
  for (const auto& a : messageBoxes.Queued()) out << "  " << AnswerText(a) << "\n";

  std::string runs;
  if (com::IsClassRegistered(kKeepAliveRuns))
    runs = com::CallByName(com::CreateObject(kKeepAliveRuns), "Runs").AsString();
  out << "\nKeep-alive companion:" << (runs.empty() ? " did not run\n" : "\n");
  std::istringstream runLines(runs);
  for (std::string line; std::getline(runLines, line);) out << "  " << line << "\n";

  const auto& rows = forms::ListedRows::Instance().Rows();
  out << "\nListed rows (the task list's are \"Tasks\"):" << (rows.empty() ? " none" : "") << "\n";
  for (const auto& r : rows) out << "  " << (r.List.empty() ? "(a list)" : r.List) << ": " << r.Text << "\n";

  if (!m_DeletedForGood.empty()) out << "\nDeleted for good by the user:\n";
  for (const auto& line : m_DeletedForGood) out << "  " << line << "\n";
  PrintFaults(out);

  PrintFiledItems(out, *m_Store);
  PrintLetters(out, *m_Store);
  out << "\nAddress caches of the tracked folders:" << (m_AddressCaches.empty() ? " none noted\n" : "\n")
      << m_AddressCaches;

  out << "\nError log:";
  std::string path, unread;
  std::vector<ErrorLog::Record> records;
  // Each record this process sent stands for one record of the database,
  // or else for one block of the text log.
  ErrorLog::SentRecords sent = *m_Sent;
  try {
    path = ErrorLog::DatabasePath();
    records = ErrorLogRecords(sent);
    if (records.empty()) out << " no records of this session";
    if (!path.empty())
      out << " (" << path << ")";
    else if (ErrorLog::Loaded())
      out << " (kept nowhere: no folder of the user's own can hold the error database)";
    out << "\n";
    for (const auto& r : records) {
      out << "  " << r.Kind << std::string(8 - r.Kind.size(), ' ');
      PrintIndented(out, "  ", r.Text);
    }
  } catch (const std::exception& e) {
    unread = e.what();
    out << " " << unread << "\n";
  }
  // Where the records went that the error database did not take.
  if (const auto gained = TextLogBlocksSent(sent); gained > 0) {
    out << "  the text log " << m_TextLog << " gained " << gained << (gained == 1 ? " block" : " blocks")
        << ": the records the error database did not take, each with why\n";
    // A block cut short is a record the disk had no room for, and those
    // after it found none either; a text log that takes nothing now may
    // have refused some.
    const std::string why = ErrorLog::WhyNotWritable(m_TextLog);
    if (ErrorLog::TextLogCutShort(m_TextLog))
      out << "  and some records were lost: the text log could take no more, its last block cut short"
          << (why.empty() ? "" : " (" + why + ")") << "\n";
    else if (!why.empty())
      out << "  and later records may have been lost: the text log takes no more (" << why << ")\n";
  } else if (m_Started && records.empty() && !path.empty()) {
    const std::string database = unread.empty() ? ErrorLog::WhyNotWritable(path) : unread;
    const std::string textLog =
        m_TextLog.empty() ? "there is no private temporary folder" : ErrorLog::WhyNotWritable(m_TextLog);
    if (!database.empty() && !textLog.empty())
      out << "  lost, whatever the add-in logged: the error database cannot take it (" << database
          << "), nor can the text log (" << textLog << ")\n";
  }
}

}  // namespace sandbox
