#include "sandbox/MailboxSchema.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <utility>

#include "host/mapi/ItemFields.h"
#include "host/mapi/Tags.h"
#include "sandbox/ShownText.h"

namespace sandbox::MailboxSchema {

const std::vector<Named> kFolderTypes = {
    {"mail", mapi::olMailItem}, {"appointment", mapi::olAppointmentItem},   {"contact", mapi::olContactItem},
    {"task", mapi::olTaskItem}, {"journal", mapi::olJournalItem},           {"note", mapi::olNoteItem},
    {"post", mapi::olPostItem}, {"distlist", mapi::olDistributionListItem},
};

const std::vector<Named> kUserPropTypes = {
    {"text", mapi::olText},       {"number", mapi::olNumber},     {"datetime", mapi::olDateTime},
    {"yesno", mapi::olYesNo},     {"duration", mapi::olDuration}, {"keywords", mapi::olKeywords},
    {"percent", mapi::olPercent}, {"currency", mapi::olCurrency}, {"integer", mapi::olInteger},
};

const std::vector<Named> kRecipientKinds = {{"to", mapi::olTo}, {"cc", mapi::olCC}, {"bcc", mapi::olBCC}};

const std::vector<Named> kPropTypes = {
    {"PT_INTEGER", mapi::PT_INTEGER},       {"PT_LONG", mapi::PT_LONG},
    {"PT_SINGLE", mapi::PT_SINGLE},         {"PT_DOUBLE", mapi::PT_DOUBLE},
    {"PT_CURRENCY", mapi::PT_CURRENCY},     {"PT_APPTIME", mapi::PT_APPTIME},
    {"PT_BOOLEAN", mapi::PT_BOOLEAN},       {"PT_STRING8", mapi::PT_STRING8},
    {"PT_UNICODE", mapi::PT_UNICODE},       {"PT_SYSTIME", mapi::PT_SYSTIME},
    {"PT_BINARY", mapi::PT_BINARY},         {"PT_MV_STRING8", mapi::PT_MV_STRING8},
    {"PT_MV_UNICODE", mapi::PT_MV_UNICODE},
};

std::int32_t ByName(const std::vector<Named>& table, const std::string& name, const std::string& where) {
  std::string all;
  for (const auto& e : table) {
    if (name == e.Name) return e.Value;
    all += (all.empty() ? "\"" : ", \"") + std::string(e.Name) + "\"";
  }
  Fail(where, "\"" + name + "\" is not one of " + all);
}

const char* NameOf(const std::vector<Named>& table, std::int32_t value) {
  for (const auto& e : table)
    if (e.Value == value) return e.Name;
  return nullptr;
}

// Most are the client's own fields, kept where the client keeps them; the
// sender's address type, the sender's SMTP address and the message flags have
// no field of the client's.
const std::vector<Known>& KnownFields() {
  static const std::vector<Known> table = [] {
    std::vector<Known> t;
    auto client = [&t](const char* name) {
      if (const auto* f = mapi::ItemFields::Find(name)) {
        std::optional<mapi::PropName> n;
        if (f->Tag == 0) n = f->PropName ? mapi::PropName(f->PropName) : mapi::PropName(f->Lid);
        t.push_back(Known{name, f->Tag, f->Guid ? f->Guid : "", n, f->Type});
      }
    };
    client("Subject");
    client("SenderName");
    client("SenderEmailAddress");
    t.push_back(Known{"SenderAddressType", mapi::PR_SENDER_ADDRTYPE, "", std::nullopt, mapi::PT_STRING8});
    t.push_back(Known{"SenderSmtpAddress", 0, mapi::PSETID_ClientFields, mapi::PropName("SenderSmtpAddress"),
                      mapi::PT_STRING8});
    for (const char* name : {"SentOn", "ReceivedTime", "CreationTime", "LastModificationTime"}) client(name);
    t.push_back(Known{"Flags", mapi::PR_MESSAGE_FLAGS, "", std::nullopt, mapi::PT_LONG});
    for (const char* name : {"Sensitivity", "FullName", "FileAs", "CompanyName", "BusinessAddress",
                             "Email1Address", "Email2Address", "Email3Address", "Companies", "Categories",
                             "Type", "Ownership", "Delegator", "Owner", "Body"})
      client(name);
    return t;
  }();
  return table;
}

const Known* FindKnown(std::string_view key) {
  for (const auto& k : KnownFields())
    if (k.Key == key) return &k;
  return nullptr;
}

Form PropForm(std::int32_t propType) {
  switch (propType) {
    case mapi::PT_STRING8:
    case mapi::PT_UNICODE:
      return Form::Text;
    case mapi::PT_INTEGER:
    case mapi::PT_LONG:
      return Form::Whole;
    case mapi::PT_BOOLEAN:
      return Form::Boolean;
    case mapi::PT_SINGLE:
    case mapi::PT_DOUBLE:
    case mapi::PT_CURRENCY:
    case mapi::PT_APPTIME:
      return Form::Number;
    case mapi::PT_SYSTIME:
      return Form::DateTime;
    case mapi::PT_BINARY:
      return Form::Hex;
    case mapi::PT_MV_STRING8:
    case mapi::PT_MV_UNICODE:
      return Form::TextList;
    default:
      return Form::None;
  }
}

Form UserForm(std::int32_t userType) {
  switch (userType) {
    case mapi::olText:
    case mapi::olKeywords:
      return Form::Text;
    case mapi::olYesNo:
      return Form::Boolean;
    case mapi::olDateTime:
      return Form::DateTime;
    case mapi::olInteger:
      return Form::Whole;
    default:
      return Form::Number;
  }
}

std::optional<com::Date> DateOfText(const std::string& s) {
  const char* shape = "dddd-dd-dd dd:dd:dd";
  bool ok = s.size() == 19;
  for (std::size_t i = 0; ok && i < s.size(); ++i)
    ok = shape[i] == 'd' ? (s[i] >= '0' && s[i] <= '9') : s[i] == shape[i];
  if (!ok) return std::nullopt;
  auto num = [&s](std::size_t at, std::size_t n) { return std::stoi(s.substr(at, n)); };
  int y = num(0, 4), mo = num(5, 2), d = num(8, 2), h = num(11, 2), mi = num(14, 2), sec = num(17, 2);
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (y >= 100 && mo >= 1 && mo <= 12 && d >= 1 && d <= days[mo - 1] + (mo == 2 && leap ? 1 : 0) && h < 24 &&
      mi < 60 && sec < 60)
    return com::Date::FromParts(y, mo, d, h, mi, sec);
  return std::nullopt;
}

com::Date LastDate() {
  return com::Date::FromParts(9999, 12, 31, 23, 59, 59);
}

com::Date FirstDate() {
  return com::Date::FromParts(100, 1, 1);
}

namespace {

// The parser's events, building the value as they come and refusing, as
// they come, a key twice in one object and anything nested deeper than
// kMaxDepth: in time and memory linear in the text.
class CheckedBuilder {
 public:
  explicit CheckedBuilder(Json& root) : m_Root(root) {}

  bool null() { return Put(nullptr); }
  bool boolean(bool value) { return Put(value); }
  bool number_integer(Json::number_integer_t value) { return Put(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return Put(value); }
  bool number_float(Json::number_float_t value, const Json::string_t&) { return Put(value); }
  bool string(Json::string_t& value) { return Put(std::move(value)); }
  bool binary(Json::binary_t& value) { return Put(Json::binary(std::move(value))); }
  bool start_object(std::size_t) { return Open(Json::value_t::object); }
  bool start_array(std::size_t) { return Open(Json::value_t::array); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  bool key(Json::string_t& key) {
    CheckDepth();
    Level& level = m_Open.back();
    auto& members = level.Value->get_ref<Json::object_t&>();
    // A few members are compared one by one; a larger object keeps its keys in a set.
    if (!level.Keys && members.size() >= kFewMembers) {
      level.Keys = std::make_unique<std::unordered_set<std::string>>();
      for (const auto& member : members) level.Keys->insert(member.first);
    }
    if (level.Keys ? !level.Keys->insert(key).second
                   : std::any_of(members.begin(), members.end(),
                                 [&key](const auto& member) { return member.first == key; }))
      Twice(key);
    // Appended as it is: the key is known to be new, and the map's own
    // insert would look for it again among all the members.
    members.Json::object_t::Container::emplace_back(std::move(key), nullptr);
    m_Member = &members.back().second;
    return true;
  }

  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& e) {
    throw e;
  }

 private:
  static constexpr std::size_t kFewMembers = 16;
  struct Level {
    Json* Value;
    std::unique_ptr<std::unordered_set<std::string>> Keys;
  };

  // How deeply the lists and objects being read are nested: a file nested
  // deeper than the reader takes is refused.
  void CheckDepth() const {
    if (m_Open.size() > static_cast<std::size_t>(kMaxDepth))
      throw MailboxFileError("it nests deeper than " + std::to_string(kMaxDepth) + " levels");
  }
  [[noreturn]] static void Twice(const std::string& key) {
    throw MailboxFileError("the key \"" + ShownText::Cut(key) + "\" appears twice in one object");
  }

  // Where the next value goes: the top, the next element of the open list,
  // or the member whose key came last.
  Json* Slot() {
    if (m_Open.empty()) return &m_Root;
    Json& open = *m_Open.back().Value;
    if (open.is_array()) {
      auto& elements = open.get_ref<Json::array_t&>();
      elements.emplace_back();
      return &elements.back();
    }
    return m_Member;
  }

  template <class Value>
  bool Put(Value&& value) {
    CheckDepth();
    *Slot() = Json(std::forward<Value>(value));
    return true;
  }

  bool Open(Json::value_t kind) {
    CheckDepth();
    Json* slot = Slot();
    *slot = Json(kind);
    m_Open.push_back(Level{slot, nullptr});
    return true;
  }

  bool Close() {
    m_Open.pop_back();
    return true;
  }

  Json& m_Root;
  std::vector<Level> m_Open;
  Json* m_Member = nullptr;
};

}  // namespace

Json Parse(std::string_view text) {
  // The parser takes a raw zero byte for the end of the text: what followed
  // it would be dropped without a word, and a write-back would lose it.
  if (const auto zero = text.find('\0'); zero != std::string_view::npos)
    throw MailboxFileError("not valid JSON: a raw zero byte at offset " + std::to_string(zero) +
                           " (a text writes one as \\u0000)");
  Json parsed;
  CheckedBuilder builder(parsed);
  try {
    Json::sax_parse(text.begin(), text.end(), &builder);
  } catch (const Json::exception& e) {
    // "[json.exception.parse_error.101] parse error at line 1, column 2: ..." -> what follows "] ".
    std::string what = e.what();
    auto cut = what.find("] ");
    throw MailboxFileError("not valid JSON: " + (cut == std::string::npos ? what : what.substr(cut + 2)));
  }
  return parsed;
}

namespace {

// Whether a value inside `open` lists and objects, or one of its members,
// is where Parse would refuse the depth; `place` then gains the way to it.
bool NestsTooDeep(const Json& value, std::size_t open, std::string& place) {
  if (open > static_cast<std::size_t>(kMaxDepth)) return true;
  if (value.is_object()) {
    for (const auto& member : value.items())
      if (NestsTooDeep(member.value(), open + 1, place)) {
        place = "." + member.key() + place;
        return true;
      }
  } else if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i)
      if (NestsTooDeep(value[i], open + 1, place)) {
        place = "[" + std::to_string(i) + "]" + place;
        return true;
      }
  }
  return false;
}

}  // namespace

std::optional<std::string> TooDeep(const Json& file) {
  std::string place;
  if (!NestsTooDeep(file, 0, place)) return std::nullopt;
  return place.starts_with(".") ? place.substr(1) : place;
}

void Fail(const std::string& where, const std::string& what) {
  throw MailboxFileError(where.empty() ? what : where + ": " + what);
}

}  // namespace sandbox::MailboxSchema
