// Texts of a user's files as the sandbox's messages quote them: a line or a
// word of any length shows by its beginning, so that one mistaken line of
// many megabytes does not come back whole on the terminal.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace sandbox::ShownText {

inline constexpr std::size_t kShown = 96;
// A run without blanks in a message (a place in a file, a key's path) is
// cut only past this, so that the deepest place a file may hold shows whole.
inline constexpr std::size_t kShownRun = 1024;

// The text, or its first `shown` bytes and "...": never half a character;
// a carriage return that ends no line written as \r, so that it cannot
// take the terminal back over what was shown.
inline std::string Cut(std::string_view text, std::size_t shown = kShown) {
  std::size_t end = text.size();
  if (end > shown) {
    end = shown;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  }
  std::string out;
  for (std::size_t k = 0; k < end; ++k)
    if (text[k] == '\r' && (k + 1 == text.size() || text[k + 1] != '\n'))
      out += "\\r";
    else
      out += text[k];
  return end < text.size() ? out + "..." : out;
}

// A message as the terminal shows it: each word written in double quotes,
// and each run of other characters without a blank past kShownRun, cut as
// Cut cuts.
inline std::string CutWords(std::string_view message) {
  std::string shown;
  std::size_t i = 0;
  while (i < message.size()) {
    std::size_t end;
    if (message[i] == '"') {
      const auto close = message.find('"', i + 1);
      end = close == std::string_view::npos ? message.size() : close + 1;
      shown += '"' + Cut(message.substr(i + 1, end - i - (close == std::string_view::npos ? 1 : 2)));
      if (close != std::string_view::npos) shown += '"';
    } else if (message[i] == ' ') {
      end = i + 1;
      shown += ' ';
    } else {
      end = std::min(message.find_first_of(" \"", i), message.size());
      shown += Cut(message.substr(i, end - i), kShownRun);
    }
    i = end;
  }
  return shown;
}

}  // namespace sandbox::ShownText
