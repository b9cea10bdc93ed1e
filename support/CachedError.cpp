/*
 * Holds a caught error's six values so it can be raised again, logged or shown, and threads a
 * propagation trail through Source: the first entry follows "\r\n-->", each later one "-->", each
 * written as Module.Proc with an optional "(line)". Every trail reader splits Source at the first
 * "\r\n-->", takes entry 0 as the innermost and the last as the outermost, and reads module,
 * method and line back out of the entry text.
 */
#include "support/CachedError.h"

#include "host/com/Text.h"
#include "support/modErrorHandling.h"
#include "support/modResourceAccess.h"

namespace {
const char kCrLf[] = "\r\n";
const char kFirstSeparator[] = "\r\n-->";
const char kSeparator[] = "-->";
}  // namespace

void CachedError::Raise() const {
  if (m_Number == 0) return;
  throw com::Error(m_Number, m_Source, m_Description, m_HelpFile, m_HelpContext);
}

void CachedError::SetTo(const com::Error& ErrObject, const std::string& ModName, const std::string& ProcName,
                        std::int32_t Line) {
  m_Description = ErrObject.Description();
  m_HelpContext = ErrObject.HelpContext();
  m_HelpFile = ErrObject.HelpFile();
  m_LastDLLError = com::LastDllError();
  m_Number = ErrObject.Number();
  m_Source = ErrObject.Source();
  // A call naming neither module nor procedure nor line adds no entry; a single missing name is
  // written as "?".
  if (!(ModName.empty() && ProcName.empty() && Line == 0)) AddToTrail(ModName, ProcName, Line);
}

void CachedError::AddToTrail(const std::string& ModName, const std::string& ProcName, std::int32_t line) {
  std::string entry;
  if (!ModName.empty() && !ProcName.empty())
    entry = ModName + "." + ProcName;
  else if (!ModName.empty())
    entry = ModName + ".?";
  else if (!ProcName.empty())
    entry = "?." + ProcName;
  else
    entry = "?.?";
  // HasTrail picks the separator: Source "Parleyhold" with ("modA","Run",12) becomes
  // "Parleyhold\r\n-->modA.Run(12)", and a later ("modB","",0) appends "-->modB.?".
  m_Source += HasTrail() ? kSeparator : kFirstSeparator;
  m_Source += entry;
  if (line != 0) m_Source += "(" + std::to_string(line) + ")";
}

bool CachedError::HasTrail() const {
  return m_Source.find(kFirstSeparator) != std::string::npos;
}

CachedError CachedError::Clone() const {
  CachedError c;
  c.CopyFrom(*this);
  return c;
}

void CachedError::CopyFrom(const CachedError& other) {
  m_Description = other.Description();
  m_HelpContext = other.HelpContext();
  m_HelpFile = other.HelpFile();
  m_LastDLLError = other.LastDLLError();
  m_Number = other.Number();
  m_Source = other.Source();
}

// Assigning a fresh object resets all six values to empty and zero.
void CachedError::Clear() {
  *this = CachedError();
}

std::optional<std::vector<std::string>> CachedError::PropogationArray() const {
  const auto p = m_Source.find(kFirstSeparator);
  if (p == std::string::npos) return std::nullopt;
  std::vector<std::string> out;
  // Skips the five characters of "\r\n-->"; each "-->" found after that ends one entry and start
  // moves past its three characters, so "a.b(3)-->c.d" yields "a.b(3)" and "c.d".
  std::string rest = m_Source.substr(p + 5);
  std::size_t start = 0;
  for (;;) {
    auto q = rest.find(kSeparator, start);
    out.push_back(rest.substr(start, q == std::string::npos ? std::string::npos : q - start));
    if (q == std::string::npos) break;
    start = q + 3;
  }
  return out;
}

std::string CachedError::PropogationString() const {
  const auto p = m_Source.find(kFirstSeparator);
  return p == std::string::npos ? std::string() : m_Source.substr(p + 5);
}

std::int32_t CachedError::PropogationCount() const {
  auto a = PropogationArray();
  return a ? static_cast<std::int32_t>(a->size()) : 0;
}

std::string CachedError::Entry(std::int32_t index) const {
  auto a = PropogationArray();
  // The trail is dereferenced without a check, so this is called only after HasTrail, as each of
  // its callers does.
  if (index < 0 || index >= static_cast<std::int32_t>(a->size())) com::Raise(com::errSubscript);
  return (*a)[static_cast<std::size_t>(index)];
}

namespace {
// Cuts a trailing "(n)" when the text ends with ")" and holds "(".
bool SplitLine(const std::string& s, std::string* head, std::string* number) {
  if (s.empty() || s.back() != ')') return false;
  auto open = s.rfind('(');
  if (open == std::string::npos) return false;
  if (head) *head = s.substr(0, open);
  // Keeps what lies between the parentheses: "Run(12)" has open 3 and size 7, giving "12".
  if (number) *number = s.substr(open + 1, s.size() - open - 2);
  return true;
}
}  // namespace

std::string CachedError::PropogatedMethod(std::int32_t i) const {
  if (!HasTrail()) return {};
  std::string s = Entry(i);
  // Takes the text after the first dot and drops a trailing "(n)": "modA.Run(12)" gives "Run",
  // "?.?" gives "?".
  if (auto dot = s.find('.'); dot != std::string::npos) s = s.substr(dot + 1);
  std::string head;
  if (SplitLine(s, &head, nullptr)) s = head;
  return s;
}

std::string CachedError::PropogatedModule(std::int32_t i) const {
  if (!HasTrail()) return {};
  std::string s = Entry(i);
  auto dot = s.find('.');
  return dot == std::string::npos ? std::string() : s.substr(0, dot);
}

std::int32_t CachedError::PropogatedLine(std::int32_t i) const {
  if (!HasTrail()) return 0;
  std::string number;
  if (!SplitLine(Entry(i), nullptr, &number)) return 0;
  // The numeric reading of text: leading digits only; anything else gives 0.
  std::int64_t v = 0;
  for (char c : number) {
    if (c < '0' || c > '9') break;
    v = v * 10 + (c - '0');
    // Reading stops at the first non-digit, so "12x" reads 12; a value past INT32_MAX reads as 0
    // rather than wrapping.
    if (v > INT32_MAX) return 0;
  }
  return static_cast<std::int32_t>(v);
}

std::string CachedError::OrgSource() const {
  const auto p = m_Source.find(kFirstSeparator);
  // Source as the error had it, before the first trail entry.
  return p == std::string::npos ? m_Source : m_Source.substr(0, p);
}

std::string CachedError::InnermostMethod() const {
  return HasTrail() ? PropogatedMethod(0) : std::string();
}
std::string CachedError::InnermostModule() const {
  return HasTrail() ? PropogatedModule(0) : std::string();
}
std::int32_t CachedError::InnermostLine() const {
  return HasTrail() ? PropogatedLine(0) : 0;
}
std::string CachedError::OutermostMethod() const {
  // The outermost entry is the last one, index count minus one.
  return HasTrail() ? PropogatedMethod(PropogationCount() - 1) : std::string();
}
std::string CachedError::OutermostModule() const {
  return HasTrail() ? PropogatedModule(PropogationCount() - 1) : std::string();
}
std::int32_t CachedError::OutermostLine() const {
  return HasTrail() ? PropogatedLine(PropogationCount() - 1) : 0;
}

std::string CachedError::toString(bool ForceEnglish) const {
  std::string intro, number, description, source, trail;
  if (ForceEnglish) {
    intro = "An error occurred.  Details are below.";
    number = "Error Number: ";
    description = "Description: ";
    source = "Source: ";
    trail = "Propogation Trail (for tech support): ";
  } else {
    intro = modResourceAccess::GetResString(110);
    number = modResourceAccess::GetResString(111);
    description = modResourceAccess::GetResString(112);
    source = modResourceAccess::GetResString(113);
    trail = modResourceAccess::GetResString(114);
  }
  // Two CRLFs follow the intro; the source section appears only when Source is not empty, and the
  // trail line only when a trail exists, each label coming from resource strings 110 to 114 unless
  // ForceEnglish asks for the fixed texts.
  std::string s =
      intro + kCrLf + kCrLf + number + std::to_string(m_Number) + kCrLf + description + m_Description;
  if (!m_Source.empty()) s += std::string(kCrLf) + kCrLf + source + OrgSource();
  if (const auto t = PropogationString(); !t.empty()) s += kCrLf + trail + t;
  return s;
}

void CachedError::Log() const {
  modErrorHandling::LogError(*this);
}
void CachedError::Display() const {
  modErrorHandling::ShowError(*this);
}
