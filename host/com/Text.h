// The run time's text helpers that the system relies on: comparisons without
// regard to letter case, and the numeric reading of text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace com {

std::string UCase(std::string_view s);
std::string LCase(std::string_view s);
bool IEquals(std::string_view a, std::string_view b);
// Negative, zero or positive as a sorts before, with or after b, ignoring letter case.
int ICompare(std::string_view a, std::string_view b);
// Position of needle in hay at or after start, ignoring letter case; npos when absent.
std::size_t IFind(std::string_view hay, std::string_view needle, std::size_t start = 0);
// Replaces every occurrence, left to right, case-sensitive.
std::string ReplaceAll(std::string s, std::string_view what, std::string_view with);
// Leading blanks skipped, then an optional sign and leading digits; no digits give 0.
double Val(std::string_view s);
std::string Trim(std::string_view s);
// The same part of s, without a copy.
std::string_view TrimView(std::string_view s);

struct ILess {
  bool operator()(std::string_view a, std::string_view b) const;
};
// Hash and equality without regard to letter case, for unordered keys.
struct IHash {
  std::size_t operator()(std::string_view s) const;
};
struct IEqual {
  bool operator()(std::string_view a, std::string_view b) const { return IEquals(a, b); }
};

}  // namespace com
