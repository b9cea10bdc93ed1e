/*
 * Parses filter text into a tree of Node values by recursive descent and tests that tree against
 * messages. Parse runs a Parser that must use up the whole text, and Matches walks the tree with
 * Eval, which stops early on Or and And and hands each leaf to Compare. Not binds tightest, then
 * and, then or, and parentheses group. Field names are looked up while parsing, so evaluation
 * never meets an unknown field.
 */
#include "host/outlook/Filter.h"

#include <cctype>
#include <cstdlib>

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/mapi/Message.h"
#include "host/outlook/Constants.h"

namespace ol {

namespace {

// Builds an inner node; field, op and value stay empty, since only Compare nodes fill them.
Filter::Node MakeNode(Filter::Node::Kind kind, std::vector<Filter::Node> children = {}) {
  Filter::Node n{kind, std::move(children), nullptr, {}, {}, false};
  return n;
}

class Parser {
 public:
  explicit Parser(const std::string& text) : m_Text(text) {}

  // Anything but blanks after the parsed expression fails, so a trailing fragment such as ") x" is
  // refused rather than ignored.
  Filter::Node Run() {
    auto n = OrExpr();
    SkipBlanks();
    if (m_Pos != m_Text.size()) Fail();
    return n;
  }

 private:
  // The message quotes the rest of the text from the current position; min keeps substr from
  // throwing if the position lies past the end.
  [[noreturn]] void Fail() const {
    com::Raise(errCannotParse, "Outlook",
               "Cannot parse condition. Error at \"" + m_Text.substr(std::min(m_Pos, m_Text.size())) + "\".");
  }
  void SkipBlanks() {
    while (m_Pos < m_Text.size() && std::isspace(static_cast<unsigned char>(m_Text[m_Pos]))) ++m_Pos;
  }
  // A keyword at `pos` ends where a blank, a parenthesis, a bracket or the end follows.
  bool KeywordAt(std::size_t pos, std::string_view word) const {
    if (pos + word.size() > m_Text.size()) return false;
    if (!com::IEquals(std::string_view(m_Text).substr(pos, word.size()), word)) return false;
    std::size_t after = pos + word.size();
    if (after == m_Text.size()) return true;
    char c = m_Text[after];
    // So "order" is never read as "or", while "or(" and "not[" are.
    return std::isspace(static_cast<unsigned char>(c)) || c == '(' || c == '[';
  }
  bool Keyword(std::string_view word) {
    SkipBlanks();
    if (!KeywordAt(m_Pos, word)) return false;
    m_Pos += word.size();
    return true;
  }

  // A single operand comes back as is, without an Or node; "a or b or c" gives one Or node with
  // three children, not nested pairs.
  Filter::Node OrExpr() {
    Filter::Node first = AndExpr();
    if (!Keyword("or")) return first;
    Filter::Node n = MakeNode(Filter::Node::Or);
    n.children.push_back(std::move(first));
    do n.children.push_back(AndExpr());
    while (Keyword("or"));
    return n;
  }
  Filter::Node AndExpr() {
    Filter::Node first = UnaryExpr();
    if (!Keyword("and")) return first;
    Filter::Node n = MakeNode(Filter::Node::And);
    n.children.push_back(std::move(first));
    do n.children.push_back(UnaryExpr());
    while (Keyword("and"));
    return n;
  }
  Filter::Node UnaryExpr() {
    // Not applies to one operand only: "not [A]=1 and [B]=2" negates just the first comparison,
    // and "not not" nests.
    if (Keyword("not")) {
      auto inner = UnaryExpr();
      Filter::Node n = MakeNode(Filter::Node::Not);
      n.children.push_back(std::move(inner));
      return n;
    }
    SkipBlanks();
    if (m_Pos < m_Text.size() && m_Text[m_Pos] == '(') {
      ++m_Pos;
      auto n = OrExpr();
      SkipBlanks();
      if (m_Pos >= m_Text.size() || m_Text[m_Pos] != ')') Fail();
      ++m_Pos;
      return n;
    }
    return Comparison();
  }
  Filter::Node Comparison() {
    SkipBlanks();
    if (m_Pos >= m_Text.size() || m_Text[m_Pos] != '[') Fail();
    auto close = m_Text.find(']', m_Pos);
    if (close == std::string::npos) Fail();
    // The name runs to the first closing bracket, so a field name can hold no "]"; an unknown name
    // raises errCannotParse with its own message.
    std::string name = m_Text.substr(m_Pos + 1, close - m_Pos - 1);
    const auto* field = mapi::ItemFields::Find(name);
    if (!field) com::Raise(errCannotParse, "Outlook", "The property \"" + name + "\" is unknown.");
    m_Pos = close + 1;
    SkipBlanks();
    Filter::Node n = MakeNode(Filter::Node::Compare);
    n.field = field;
    // Two-character operators are tried first, so "<=" is not read as "<" with a stray "=".
    for (const char* op : {"<>", "<=", ">=", "=", "<", ">"}) {
      std::string_view o(op);
      if (m_Text.compare(m_Pos, o.size(), o) == 0) {
        n.op = op;
        m_Pos += o.size();
        break;
      }
    }
    if (n.op.empty()) Fail();
    SkipBlanks();
    if (m_Pos >= m_Text.size()) Fail();
    char q = m_Text[m_Pos];
    // Either quote opens a text, and only the same kind closes it; any other character must start
    // a number.
    if (q == '"' || q == '\'') {
      n.value = Quoted(q);
    } else {
      n.value = Number();
      n.numeric = true;
    }
    return n;
  }
  // A number: an optional minus, digits, and at most one decimal point that
  // digits follow. Anything else where a value belongs does not parse.
  std::string Number() {
    std::size_t start = m_Pos;
    auto digits = [&] {
      std::size_t from = m_Pos;
      while (m_Pos < m_Text.size() && std::isdigit(static_cast<unsigned char>(m_Text[m_Pos]))) ++m_Pos;
      return m_Pos > from;
    };
    if (m_Pos < m_Text.size() && m_Text[m_Pos] == '-') ++m_Pos;
    bool whole = digits();
    if (m_Pos < m_Text.size() && m_Text[m_Pos] == '.') {
      ++m_Pos;
      if (!digits()) Fail();
    } else if (!whole) {
      Fail();
    }
    // The number must end cleanly: "12abc", "1.2.3", "3-4" and "1@x" all fail instead of yielding
    // a prefix.
    if (m_Pos < m_Text.size() && (std::isalnum(static_cast<unsigned char>(m_Text[m_Pos])) ||
                                  m_Text[m_Pos] == '.' || m_Text[m_Pos] == '-' || m_Text[m_Pos] == '@'))
      Fail();
    return m_Text.substr(start, m_Pos - start);
  }
  std::string Quoted(char q) {
    ++m_Pos;
    std::string out;
    while (m_Pos < m_Text.size()) {
      char c = m_Text[m_Pos];
      if (c == q) {
        // A doubled quote adds one quote and scanning goes on: 'O''Brien' gives O'Brien.
        if (m_Pos + 1 < m_Text.size() && m_Text[m_Pos + 1] == q) {
          out += q;
          m_Pos += 2;
          continue;
        }
        ++m_Pos;
        return out;
      }
      out += c;
      ++m_Pos;
    }
    // Reaching the end without a closing quote does not parse.
    Fail();
  }

  const std::string& m_Text;
  std::size_t m_Pos = 0;
};

bool Compare(const Filter::Node& n, const mapi::Message& m) {
  auto v = mapi::ItemFields::Get(m, *n.field);
  int cmp;
  if (n.numeric) {
    // An empty field counts as 0 in a numeric comparison and as an empty text otherwise.
    double a = v.IsEmpty() ? 0.0 : v.ToVariant().AsDouble();
    double b = std::strtod(n.value.c_str(), nullptr);
    cmp = a < b ? -1 : (a > b ? 1 : 0);
  } else {
    // Both sides are upper-cased, so "Ann" = "ANN" holds; ordering is then by the upper-cased
    // texts.
    std::string a = com::UCase(v.IsEmpty() ? std::string() : v.ToVariant().AsString());
    std::string b = com::UCase(n.value);
    cmp = a.compare(b) < 0 ? -1 : (a.compare(b) > 0 ? 1 : 0);
  }
  if (n.op == "=") return cmp == 0;
  if (n.op == "<>") return cmp != 0;
  if (n.op == "<") return cmp < 0;
  if (n.op == ">") return cmp > 0;
  if (n.op == "<=") return cmp <= 0;
  // Only ">=" is left here, as the parser accepts no other operator.
  return cmp >= 0;
}

bool Eval(const Filter::Node& n, const mapi::Message& m) {
  switch (n.kind) {
    case Filter::Node::Or:
      for (auto& c : n.children)
        if (Eval(c, m)) return true;
      return false;
    case Filter::Node::And:
      for (auto& c : n.children)
        if (!Eval(c, m)) return false;
      return true;
    case Filter::Node::Not:
      // A Not node has exactly one child, the operand UnaryExpr parsed.
      return !Eval(n.children[0], m);
    default:
      return Compare(n, m);
  }
}

}  // namespace

Filter Filter::Parse(const std::string& text) {
  Filter f;
  f.m_Root = Parser(text).Run();
  return f;
}

bool Filter::Matches(const mapi::Message& m) const {
  return Eval(m_Root, m);
}

}  // namespace ol
