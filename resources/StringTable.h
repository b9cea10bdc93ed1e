// One language's string table: the texts that users see, by numeric id.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace resources {

class StringTable {
 public:
  // Reads a table file: one text a line, the id, a tab, then the text, whose
  // blanks at either end belong to it; "\t", "\n", "\r" and "\\" stand for a
  // tab, a line feed, a carriage return and a backslash. Lines that begin with
  // "#" and empty lines are skipped. A line that cannot be read is left out
  // and described in Errors().
  static StringTable Parse(std::string_view source);

  // The table compiled in for a language (1033 English, 1036 French, 3084
  // French for Canada); any other language gets the English table, as the
  // resource loader falls back to the neutral language.
  static const StringTable& ForLanguage(std::int32_t language);
  // The languages that have a table of their own, in ascending order.
  static std::vector<std::int32_t> Languages();

  // The text with that id; null when the table does not hold it.
  const std::string* Find(std::int32_t id) const;
  // Every id, in ascending order.
  std::vector<std::int32_t> Ids() const;
  const std::vector<std::string>& Errors() const { return m_Errors; }

 private:
  std::map<std::int32_t, std::string> m_Texts;
  std::vector<std::string> m_Errors;
};

}  // namespace resources
