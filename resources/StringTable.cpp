/*
 * Builds each language's string table from the text files embedded in the program, and answers
 * lookups by language and by id. Compiled parses every embedded file once, on the first call of
 * ForLanguage or Languages, and keeps the tables in a function-local static map keyed by language.
 * Parse reads a file line by line into a sorted id-to-text map. It records a line it cannot read
 * as an error instead of throwing, so a caller has to check Errors(). ForLanguage hands out
 * references into that static map, so they stay valid for the rest of the program.
 */
#include "resources/StringTable.h"

#include <charconv>

#include "resources/Embedded.h"

namespace resources {

namespace {

constexpr std::int32_t kEnglish = 1033;

// Undoes the file's escapes; false for a backslash that starts none.
bool Unescape(std::string_view raw, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\') {
      out += raw[i];
      continue;
    }
    // A backslash as the last character escapes nothing, so a line ending "ends\" fails rather
    // than losing its backslash.
    if (++i == raw.size()) return false;
    switch (raw[i]) {
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        return false;
    }
  }
  return true;
}

// Read once, on the first lookup.
const std::map<std::int32_t, StringTable>& Compiled() {
  // C++ runs the lambda once, even when several threads make the first lookup together. If two
  // embedded entries share a language id, emplace keeps the first.
  static const std::map<std::int32_t, StringTable> tables = [] {
    std::map<std::int32_t, StringTable> byLanguage;
    for (const embedded::Entry& e : embedded::StringTables()) {
      std::string_view source(reinterpret_cast<const char*>(e.Data), e.Size);
      byLanguage.emplace(e.Id, StringTable::Parse(source));
    }
    return byLanguage;
  }();
  return tables;
}

}  // namespace

StringTable StringTable::Parse(std::string_view source) {
  StringTable table;
  std::size_t lineNumber = 0;
  while (!source.empty()) {
    std::size_t end = source.find('\n');
    std::string_view line = source.substr(0, end);
    // Without a final line feed, find gives npos and substr(0, npos) takes the rest, so the last
    // line is still read and the loop ends.
    source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
    ++lineNumber;
    // A checkout with CRLF line ends must not give every text a carriage return.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // This test comes after the carriage return is stripped, so a line holding only "\r" is
    // skipped as empty.
    if (line.empty() || line.front() == '#') continue;

    auto fail = [&](const char* why) {
      table.m_Errors.push_back("line " + std::to_string(lineNumber) + ": " + why);
    };
    // Only the first tab ends the id, so in "1\ta\tb" the second tab belongs to the text "a\tb".
    std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
      fail("no tab after the id");
      continue;
    }
    std::int32_t id = 0;
    std::string_view idText = line.substr(0, tab);
    auto [next, ec] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
    // The id must use up its whole field. For "12a", from_chars stops at 'a', so next falls short
    // of the end. An id that overflows int32 gives result_out_of_range.
    if (ec != std::errc() || next != idText.data() + idText.size() || idText.empty()) {
      fail("the id is not a number");
      continue;
    }
    std::string text;
    if (!Unescape(line.substr(tab + 1), text)) {
      fail("a backslash that starts no escape");
      continue;
    }
    // emplace never overwrites, so for a duplicate id the first text stays and the later line
    // becomes an error.
    if (!table.m_Texts.emplace(id, std::move(text)).second) fail("the id is already in the table");
  }
  return table;
}

const StringTable& StringTable::ForLanguage(std::int32_t language) {
  const auto& tables = Compiled();
  auto it = tables.find(language);
  // at throws std::out_of_range if no English table was embedded.
  return it != tables.end() ? it->second : tables.at(kEnglish);
}

// The map is ordered, so the languages come out ascending.
std::vector<std::int32_t> StringTable::Languages() {
  std::vector<std::int32_t> languages;
  for (const auto& [language, table] : Compiled()) languages.push_back(language);
  return languages;
}

// The pointer points into m_Texts and stays valid while this table is alive.
const std::string* StringTable::Find(std::int32_t id) const {
  auto it = m_Texts.find(id);
  return it == m_Texts.end() ? nullptr : &it->second;
}

std::vector<std::int32_t> StringTable::Ids() const {
  std::vector<std::int32_t> ids;
  ids.reserve(m_Texts.size());
  for (const auto& [id, text] : m_Texts) ids.push_back(id);
  return ids;
}

}  // namespace resources
