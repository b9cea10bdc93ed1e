/*
 * Converts the two hive trees to registry export text and back. Format writes the header, then
 * WriteKey emits each key's section and values and recurses into subkeys in the order of the
 * subkey map. Parse splits the text into lines, then Run sends section lines to Section, which
 * finds or creates the named key, and value lines to ValueLine, which decodes them into that key.
 * The given Key objects fill as parsing goes, so a false result can leave them partly filled.
 */
#include "host/registry/RegFile.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "host/registry/Registry.h"

namespace reg::RegFile {

namespace {

constexpr std::string_view kCurrentUser = "HKEY_CURRENT_USER";
constexpr std::string_view kLocalMachine = "HKEY_LOCAL_MACHINE";
constexpr std::string_view kEol = "\r\n";

// Escapes only backslash and double quote, the two that QuotedText undoes; a"b becomes "a\"b".
std::string Quoted(std::string_view s) {
  std::string r = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') r += '\\';
    r += c;
  }
  r += '"';
  return r;
}

// Lowercase digit pairs joined by commas with no spaces: bytes 0x0A and 0xFF give 0a,ff.
std::string HexBytes(std::string_view bytes) {
  std::string r;
  char buf[4];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02x", c);
    if (!r.empty()) r += ',';
    r += buf;
  }
  return r;
}

// Least significant byte first: 0a 00 00 00 gives 10; missing bytes count as zero and bytes past
// the fourth are ignored.
std::uint32_t DwordOf(const std::string& data) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4 && i < data.size(); ++i)
    v |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[i])) << (8 * i);
  return v;
}

void WriteValue(std::string& out, const Key::Value& v) {
  out += v.name.empty() ? std::string("@") : Quoted(v.name);
  out += '=';
  if (v.type == REG_DWORD) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "dword:%08x", static_cast<unsigned>(DwordOf(v.data)));
    out += buf;
  } else if (v.data.find_first_of("\r\n") != std::string::npos) {
    out += "hex(1):" + HexBytes(v.data + std::string(1, '\0'));
  } else {
    out += Quoted(v.data);
  }
  out += kEol;
}

void WriteKey(std::string& out, const std::string& path, const Key& key, bool isHive) {
  // A hive's section appears only when it holds values; every other key gets one even when empty,
  // so empty keys survive a round trip.
  if (!isHive || !key.values.empty()) {
    out += "[" + path + "]";
    out += kEol;
    for (const auto& v : key.values) WriteValue(out, v);
    out += kEol;
  }
  for (const auto& [name, sub] : key.subKeys) WriteKey(out, path + "\\" + sub->name, *sub, false);
}

// ---- Reading ----

class Reader {
 public:
  // Drops a UTF-8 byte order mark and the carriage return of each CRLF; text ending in a line feed
  // yields one last empty line, which Run skips as blank.
  explicit Reader(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      m_Lines.emplace_back(line);
      start = end + 1;
    }
  }

  bool Run(Key& currentUser, Key& localMachine) {
    std::size_t i = 0;
    while (i < m_Lines.size() && Blank(m_Lines[i])) ++i;
    if (i == m_Lines.size() || Trimmed(m_Lines[i]) != kHeader) return false;
    Key* current = nullptr;
    for (++i; i < m_Lines.size(); ++i) {
      std::string_view line = m_Lines[i];
      // Leading whitespace is not trimmed here, so an indented section or value line reaches the
      // final refusal.
      if (Blank(line) || line.front() == ';') continue;
      if (line.front() == '[') {
        current = Section(line, currentUser, localMachine);
        if (!current) return false;
      } else if (line.front() == '"' || line.front() == '@') {
        // A value line needs a section above it to have a key to go into.
        if (!current) return false;
        std::string joined(line);
        // hex lists may go on over lines that end in a backslash
        while (!joined.empty() && joined.back() == '\\' && joined.find("=hex") != std::string::npos &&
               i + 1 < m_Lines.size()) {
          joined.pop_back();
          joined += Trimmed(m_Lines[++i]);
        }
        if (!ValueLine(joined, *current)) return false;
      } else {
        return false;
      }
    }
    return true;
  }

 private:
  static bool Blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }
  static std::string_view Trimmed(std::string_view s) {
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    std::size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
  }

  // Keys missing from the tree are created with the file's spelling; lookup ignores case, so
  // sections naming Foo and foo reach one key. An unknown hive, no closing bracket or an empty
  // name between backslashes gives null.
  static Key* Section(std::string_view line, Key& currentUser, Key& localMachine) {
    line = Trimmed(line);
    if (line.size() < 2 || line.back() != ']') return nullptr;
    std::string_view path = line.substr(1, line.size() - 2);
    std::size_t sep = path.find('\\');
    std::string_view hive = path.substr(0, sep);
    Key* key = com::IEquals(hive, kCurrentUser)    ? &currentUser
               : com::IEquals(hive, kLocalMachine) ? &localMachine
                                                   : nullptr;
    for (std::size_t depth = 1; key && sep != std::string_view::npos; ++depth) {
      // depth counts names below the hive: 512 names pass, 513 fail.
      if (depth > kMaxKeyDepth) return nullptr;
      path.remove_prefix(sep + 1);
      sep = path.find('\\');
      std::string name(path.substr(0, sep));
      if (name.empty()) return nullptr;
      auto sub = key->FindSubKey(name);
      if (!sub) {
        sub = std::make_shared<Key>();
        sub->name = name;
        key->subKeys.emplace(name, sub);
      }
      key = sub.get();
    }
    return key;
  }

  // A quoted text at pos; pos moves past its closing quote.
  static bool QuotedText(std::string_view s, std::size_t& pos, std::string& out) {
    if (pos >= s.size() || s[pos] != '"') return false;
    for (++pos; pos < s.size(); ++pos) {
      char c = s[pos];
      if (c == '"') {
        ++pos;
        return true;
      }
      // A backslash takes the next character literally; a backslash at the very end leaves the
      // text unterminated.
      if (c == '\\') {
        if (++pos == s.size()) return false;
        c = s[pos];
      }
      out += c;
    }
    return false;
  }

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  }

  static bool ValueLine(std::string_view line, Key& key) {
    Key::Value v;
    std::size_t pos = 0;
    if (line[0] == '@') {
      pos = 1;
    } else if (!QuotedText(line, pos, v.name)) {
      return false;
    }
    if (pos >= line.size() || line[pos] != '=') return false;
    std::string_view data = Trimmed(line.substr(pos + 1));
    if (!data.empty() && data.front() == '"') {
      std::size_t p = 0;
      if (!QuotedText(data, p, v.data) || p != data.size()) return false;
      // Refused because SetValue would cut the string at that zero.
      if (v.data.find('\0') != std::string::npos) return false;
      v.type = REG_SZ;
    } else if (data.substr(0, 6) == "dword:") {
      std::string_view digits = data.substr(6);
      // At most eight digits, so the number fits 32 bits; its bytes are stored least significant
      // first.
      if (digits.empty() || digits.size() > 8) return false;
      std::uint32_t n = 0;
      for (char c : digits) {
        int d = HexDigit(c);
        if (d < 0) return false;
        n = (n << 4) | static_cast<std::uint32_t>(d);
      }
      v.type = REG_DWORD;
      for (int i = 0; i < 4; ++i) v.data += static_cast<char>((n >> (8 * i)) & 0xFF);
    } else if (data.substr(0, 7) == "hex(1):") {
      std::string bytes;
      std::string_view list = data.substr(7);
      while (!list.empty()) {
        std::size_t comma = list.find(',');
        std::string_view item = Trimmed(list.substr(0, comma));
        // Each item must be exactly two hex digits after trimming; "hex(1):" with nothing after it
        // gives an empty string.
        if (item.size() != 2 || HexDigit(item[0]) < 0 || HexDigit(item[1]) < 0) return false;
        bytes += static_cast<char>(HexDigit(item[0]) * 16 + HexDigit(item[1]));
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
      }
      // The text, then the zeros that end it; a zero inside it is refused.
      bytes.erase(bytes.find_last_not_of('\0') + 1);
      if (bytes.find('\0') != std::string::npos) return false;
      v.type = REG_SZ;
      v.data = std::move(bytes);
    } else {
      return false;
    }
    // A repeated name keeps its first position while the later data wins.
    if (auto* existing = key.FindValue(v.name)) {
      existing->type = v.type;
      existing->data = std::move(v.data);
    } else {
      key.values.push_back(std::move(v));
    }
    return true;
  }

  std::vector<std::string> m_Lines;
};

}  // namespace

// Two line ends give the blank line before the first section.
std::string Format(const Key& currentUser, const Key& localMachine) {
  std::string out(kHeader);
  out += kEol;
  out += kEol;
  WriteKey(out, std::string(kCurrentUser), currentUser, true);
  WriteKey(out, std::string(kLocalMachine), localMachine, true);
  return out;
}

bool Parse(std::string_view text, Key& currentUser, Key& localMachine) {
  return Reader(text).Run(currentUser, localMachine);
}

}  // namespace reg::RegFile
