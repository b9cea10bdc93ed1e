/*
 * Case folding here is ASCII-only, and every case-insensitive helper goes through the same two
 * folding functions: UCase, LCase, IEquals, IFind, ICompare, ILess and IHash. Bytes outside A to Z
 * and a to z, including the bytes of multibyte letters, therefore compare as they are. ILess and
 * IHash agree with IEquals, so ordered and hashed containers keyed by them treat the same texts as
 * one key. Val, Trim and TrimView count only spaces as blanks, and Val tabs as well.
 */
#include "host/com/Text.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace com {

namespace {
// The run time compares letter case in ASCII only (the process never changes
// its C locale); folding inline keeps each comparison free of library calls.
char Up(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char Low(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

std::string UCase(std::string_view s) {
  std::string r(s);
  std::transform(r.begin(), r.end(), r.begin(), Up);
  return r;
}

std::string LCase(std::string_view s) {
  std::string r(s);
  std::transform(r.begin(), r.end(), r.begin(), Low);
  return r;
}

bool IEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Most texts compared are spelt alike: one plain comparison settles them.
  return a == b || std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Low(x) == Low(y); });
}

std::size_t IFind(std::string_view hay, std::string_view needle, std::size_t start) {
  // A start past the end finds nothing. A start equal to the size is still valid, so an empty
  // needle matches at the very end.
  if (start > hay.size()) return std::string_view::npos;
  if (needle.empty()) return start;
  auto it = std::search(hay.begin() + static_cast<std::ptrdiff_t>(start), hay.end(), needle.begin(),
                        needle.end(), [](char x, char y) { return Low(x) == Low(y); });
  return it == hay.end() ? std::string_view::npos : static_cast<std::size_t>(it - hay.begin());
}

std::string ReplaceAll(std::string s, std::string_view what, std::string_view with) {
  if (what.empty()) return s;
  std::size_t pos = 0;
  while ((pos = s.find(what, pos)) != std::string::npos) {
    s.replace(pos, what.size(), with);
    // Moving past the inserted text keeps the loop from matching inside its own replacement:
    // ReplaceAll("aa", "a", "aa") gives "aaaa" and stops.
    pos += with.size();
  }
  return s;
}

double Val(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  std::string digits;
  // Only one leading sign and the first dot are taken, and the scan stops at any other character,
  // so "1.2.3" reads as 1.2. A lone sign reaches strtod with no digits and gives 0.
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) digits += s[i++];
  bool dot = false;
  for (; i < s.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(s[i]))) {
      digits += s[i];
    } else if (s[i] == '.' && !dot) {
      dot = true;
      digits += s[i];
    } else {
      break;
    }
  }
  return digits.empty() ? 0.0 : std::strtod(digits.c_str(), nullptr);
}

std::string Trim(std::string_view s) {
  return std::string(TrimView(s));
}

std::string_view TrimView(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return s.substr(b, e - b);
}

int ICompare(std::string_view a, std::string_view b) {
  if (a == b) return 0;
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // The bytes are compared as unsigned after folding, so bytes of 0x80 and above sort after all
    // ASCII. On a common prefix the shorter text sorts first: "ab" comes before "ABC".
    const auto x = static_cast<unsigned char>(Low(a[i])), y = static_cast<unsigned char>(Low(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool ILess::operator()(std::string_view a, std::string_view b) const {
  return ICompare(a, b) < 0;
}

std::size_t IHash::operator()(std::string_view s) const {
  std::size_t h = 1469598103934665603ull;
  for (char c : s) {
    // Each byte is folded to lower case before it is mixed in, so texts that IEquals calls equal
    // hash alike.
    h ^= static_cast<unsigned char>(Low(c));
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace com
