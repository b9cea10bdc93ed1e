#include "host/com/Text.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace com {

namespace {
char Up(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}
char Low(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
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
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Low(x) == Low(y); });
}

std::size_t IFind(std::string_view hay, std::string_view needle, std::size_t start) {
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
    pos += with.size();
  }
  return s;
}

double Val(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  std::string digits;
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
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return std::string(s.substr(b, e - b));
}

bool ILess::operator()(std::string_view a, std::string_view b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return Low(x) < Low(y); });
}

}  // namespace com
