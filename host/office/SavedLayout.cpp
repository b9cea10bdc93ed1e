/*
 * Turns the per-kind bar layouts into line-based text and back, and reads or writes that text as a
 * file. Format writes the header, then each section with one bar line per bar and indented control
 * lines, two spaces per level, so a popup's controls follow it one level deeper. Parse reads the
 * same shape, keeps the open control list at each depth, and replaces both layouts only once the
 * whole text is accepted, so a rejected text leaves the current layouts as they were.
 */
#include "host/office/SavedLayout.h"

#include <charconv>
#include <map>
#include <optional>

#include "host/win/Files.h"

namespace office {

namespace {

constexpr std::string_view kHeader = "Command bar layout 1";
constexpr std::string_view kSections[2] = {"[Explorer]", "[Inspector]"};

// Escapes backslash and quote with a backslash, and newline and carriage return as \n and \r, so
// every value stays on one line; a"b becomes "a\"b", and ParseLine reverses it.
std::string Quoted(std::string_view s) {
  std::string r = "\"";
  for (char c : s) {
    switch (c) {
      case '\\':
      case '"':
        r += '\\', r += c;
        break;
      case '\n':
        r += "\\n";
        break;
      case '\r':
        r += "\\r";
        break;
      default:
        r += c;
    }
  }
  return r + '"';
}

std::string Flag(bool b) {
  return b ? "1" : "0";
}

void WriteControls(std::string& out, const std::vector<ControlState>& controls, int depth) {
  for (const auto& c : controls) {
    // Depth 1 gives two spaces for a bar's controls, depth 2 gives four for a popup's.
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + "control type=" + std::to_string(c.Type) +
           " id=" + std::to_string(c.Id) + " builtin=" + Flag(c.BuiltIn) + " tag=" + Quoted(c.Tag) +
           " caption=" + Quoted(c.Caption) + " action=" + Quoted(c.OnAction) +
           " parameter=" + Quoted(c.Parameter) + " priority=" + std::to_string(c.Priority) +
           " visible=" + Flag(c.Visible) + " enabled=" + Flag(c.Enabled) + "\n";
    WriteControls(out, c.Controls, depth + 1);
  }
}

// One line: its indentation, its first word and its key=value pairs (quoted
// values unescaped). None when the line does not have that shape.
struct Line {
  std::size_t indent = 0;
  std::string word;
  std::map<std::string, std::string> values;
};

std::optional<Line> ParseLine(std::string_view s) {
  Line line;
  while (line.indent < s.size() && s[line.indent] == ' ') ++line.indent;
  std::size_t i = line.indent;
  while (i < s.size() && s[i] != ' ') line.word += s[i++];
  while (i < s.size()) {
    // Pairs are separated by a single space.
    if (s[i++] != ' ') return std::nullopt;
    std::string key;
    while (i < s.size() && s[i] != '=') key += s[i++];
    // A key with no '=' after it, or an empty key, rejects the line; i moves past the '='.
    if (i++ >= s.size() || key.empty()) return std::nullopt;
    std::string value;
    if (i < s.size() && s[i] == '"') {
      for (++i;; ++i) {
        // An unterminated quote rejects the line.
        if (i >= s.size()) return std::nullopt;
        if (s[i] == '"') break;
        if (s[i] == '\\') {
          if (++i >= s.size()) return std::nullopt;
          value += s[i] == 'n' ? '\n' : s[i] == 'r' ? '\r' : s[i];
        } else {
          value += s[i];
        }
      }
      ++i;
    } else {
      while (i < s.size() && s[i] != ' ') value += s[i++];
    }
    // A repeated key keeps its last value.
    line.values[key] = value;
  }
  return line;
}

// Reads the fields of one line; false when a number or flag is not one.
class Fields {
 public:
  explicit Fields(const Line& line) : m_Line(line) {}
  std::string Text(const std::string& key) const {
    auto it = m_Line.values.find(key);
    return it == m_Line.values.end() ? std::string() : it->second;
  }
  // A missing key leaves out as it was, so the field keeps its default; text that is not wholly a
  // decimal int32, such as "12x" or an out-of-range value, clears m_Ok.
  void Number(const std::string& key, std::int32_t& out) {
    auto it = m_Line.values.find(key);
    if (it == m_Line.values.end()) return;
    const auto& v = it->second;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    if (ec != std::errc() || end != v.data() + v.size()) m_Ok = false;
  }
  void Flag(const std::string& key, bool& out) {
    // Starts from the current value, so a missing key keeps it; visible=2 clears m_Ok.
    std::int32_t n = out ? 1 : 0;
    Number(key, n);
    if (n != 0 && n != 1) m_Ok = false;
    out = n == 1;
  }
  bool Ok() const { return m_Ok; }

 private:
  // A reference, so Fields must not outlive the parsed Line.
  const Line& m_Line;
  bool m_Ok = true;
};

}  // namespace

SavedLayout& SavedLayout::Instance() {
  static SavedLayout layout;
  return layout;
}

std::string SavedLayout::Format() const {
  std::string out = std::string(kHeader) + "\n";
  for (std::size_t k = 0; k < 2; ++k) {
    out += std::string(kSections[k]) + "\n";
    for (const auto& bar : m_Layouts[k]) {
      out += "bar name=" + Quoted(bar.Name) + " builtin=" + Flag(bar.BuiltIn) +
             " position=" + std::to_string(bar.Position) + " visible=" + Flag(bar.Visible) +
             " protection=" + std::to_string(bar.Protection) + "\n";
      WriteControls(out, bar.Controls, 1);
    }
  }
  return out;
}

bool SavedLayout::Parse(std::string_view text, std::string* why) {
  Layout layouts[2];
  Layout* section = nullptr;
  // The control lists open at each depth: [0] is the current bar's.
  std::vector<std::vector<ControlState>*> open;
  bool first = true;
  // number counts lines from 1 and is used only in the error message.
  for (std::size_t number = 1; !text.empty(); ++number) {
    const std::size_t eol = text.find('\n');
    std::string_view raw = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    // Drops a trailing carriage return so CRLF text parses as well.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (first) {
      // The first line must be exactly the header; even a blank first line rejects the text.
      if (raw != kHeader) return false;
      first = false;
      continue;
    }
    if (raw.empty()) continue;
    // A section line closes every open list, so controls cannot attach to a bar of the other
    // section.
    if (raw == kSections[0] || raw == kSections[1]) {
      section = &layouts[raw == kSections[0] ? 0 : 1];
      open.clear();
      continue;
    }
    auto line = ParseLine(raw);
    // A line before any section, or with odd indentation, rejects the whole text.
    if (!line || !section || line->indent % 2 != 0) return false;
    const std::size_t depth = line->indent / 2;
    Fields f(*line);
    if (line->word == "bar" && depth == 0) {
      BarState bar;
      bar.Name = f.Text("name");
      f.Flag("builtin", bar.BuiltIn);
      f.Number("position", bar.Position);
      f.Flag("visible", bar.Visible);
      f.Number("protection", bar.Protection);
      section->push_back(std::move(bar));
      open.assign(1, &section->back().Controls);
    } else if (line->word == "control" && depth >= 1 && depth <= open.size() && depth <= kMaxDepth) {
      ControlState c;
      f.Number("type", c.Type);
      f.Number("id", c.Id);
      f.Flag("builtin", c.BuiltIn);
      c.Tag = f.Text("tag");
      c.Caption = f.Text("caption");
      c.OnAction = f.Text("action");
      c.Parameter = f.Text("parameter");
      f.Number("priority", c.Priority);
      f.Flag("visible", c.Visible);
      f.Flag("enabled", c.Enabled);
      // Read, it would fail every window that opens with it.
      if (f.Ok() && !IsControlType(c.Type)) {
        if (why)
          *why = "line " + std::to_string(number) + ": the control type=" + std::to_string(c.Type) +
                 " tag=" + Quoted(c.Tag) + " is of no type the client has";
        return false;
      }
      // Trims open to the list for this depth: depth 2 keeps open[0] and open[1] and adds to
      // open[1].
      open.resize(depth);
      open.back()->push_back(std::move(c));
      // Each kept pointer refers to the last entry of the list one level up, and resize drops it
      // before that list grows, so a reallocating push never leaves a dangling pointer in use.
      open.push_back(&open.back()->back().Controls);
    } else {
      return false;
    }
    // Also catches a bad number or flag on a bar line.
    if (!f.Ok()) return false;
  }
  // Empty text fails; text with only the header gives two empty layouts.
  if (first) return false;
  m_Layouts[0] = std::move(layouts[0]);
  m_Layouts[1] = std::move(layouts[1]);
  return true;
}

bool SavedLayout::LoadFile(const std::string& path) {
  std::string text;
  try {
    // An unreadable file returns false and leaves the layouts unchanged.
    text = win::ReadFile(path);
  } catch (...) {
    return false;
  }
  return Parse(text);
}

bool SavedLayout::SaveFile(const std::string& path) const {
  try {
    // Any exception from formatting or writing gives false.
    win::WriteFileAtomic(path, Format());
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace office
