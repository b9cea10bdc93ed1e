// Texts of a user's files as the sandbox's messages quote them: a line or a
// word of any length shows by its beginning, so that one mistaken line of
// many megabytes does not come back whole on the terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sandbox::ShownText {

inline constexpr std::size_t kShown = 96;

// The text, or its first kShown bytes and "...": never half a character.
inline std::string Cut(std::string_view text) {
  if (text.size() <= kShown) return std::string(text);
  std::size_t end = kShown;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + "...";
}

}  // namespace sandbox::ShownText
