/*
 * Turns a mailbox file (JSON text in format 1) into a session holding stores, folders and items,
 * and turns a session back into that text. Read parses the text with a hook that refuses deep
 * nesting and repeated keys, checks the top level, then passes each store to a Loader, which
 * builds folders and items depth first and names every fault by a path such as
 * "stores[0].root.items[2]". Write passes each store to a Writer, which walks the same tree and
 * leaves out several values when they hold the reader's default. The name tables and KnownFields
 * serve both directions, so the writer only emits names that the reader accepts. LoadFile and
 * SaveFile add file access and put the file's path in front of each error.
 */
#include "sandbox/MailboxJson.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/mapi/Folder.h"
#include "host/mapi/ItemFields.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"
#include "host/mapi/Tags.h"

namespace sandbox::MailboxJson {

namespace {

using Json = nlohmann::ordered_json;

// The only format number that Read accepts, and the one that Write stamps into "format".
constexpr int kFormat = 1;
// Deep enough for any real folder tree, shallow enough that nothing that walks
// the file or the store runs out of stack.
constexpr int kMaxDepth = 64;

// Every error goes through here so that its text starts with where in the file it arose; an empty
// path, meaning the document's top level, keeps only the text. For example, Fail("stores[0].id",
// "another store has this identifier") gives "stores[0].id: another store has this identifier".
[[noreturn]] void Fail(const std::string& path, const std::string& what) {
  throw MailboxFileError(path.empty() ? what : path + ": " + what);
}

// Extends a dotted path with an object key; from the top an empty path gives just the key, so
// At("", "format") is "format" and At("stores[0]", "root") is "stores[0].root".
std::string At(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}
// Extends a path with a list index: At("stores", 2) is "stores[2]".
std::string At(const std::string& path, std::size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

// ---- Names the file uses for the store's numbers ----

template <class T>
struct Named {
  // Name is the text the file uses and Value is the store's number; ByName reads a table one way
  // and NameOf reads it the other.
  const char* Name;
  T Value;
};

// Folder item types. A folder read without "type" is mail, and the writer leaves "type" out for
// mail folders, so the two sides agree.
const Named<std::int32_t> kFolderTypes[] = {
    {"mail", mapi::olMailItem}, {"appointment", mapi::olAppointmentItem},   {"contact", mapi::olContactItem},
    {"task", mapi::olTaskItem}, {"journal", mapi::olJournalItem},           {"note", mapi::olNoteItem},
    {"post", mapi::olPostItem}, {"distlist", mapi::olDistributionListItem},
};

// Types for a folder's "fields" and an item's "userProperties"; UserValue and WriteUserValue
// choose the JSON kind from them.
const Named<std::int32_t> kUserPropTypes[] = {
    {"text", mapi::olText},       {"number", mapi::olNumber},     {"datetime", mapi::olDateTime},
    {"yesno", mapi::olYesNo},     {"duration", mapi::olDuration}, {"keywords", mapi::olKeywords},
    {"percent", mapi::olPercent}, {"currency", mapi::olCurrency}, {"integer", mapi::olInteger},
};

// Recipient kinds. The writer leaves "to" out, and a recipient read without "kind" keeps the Type
// of a fresh mapi::Recipient.
const Named<std::int32_t> kRecipientKinds[] = {{"to", mapi::olTo}, {"cc", mapi::olCC}, {"bcc", mapi::olBCC}};

// The property types allowed under an item's "props". The writer refuses a property whose type is
// not listed here.
const Named<std::int32_t> kPropTypes[] = {
    {"PT_INTEGER", mapi::PT_INTEGER},       {"PT_LONG", mapi::PT_LONG},
    {"PT_SINGLE", mapi::PT_SINGLE},         {"PT_DOUBLE", mapi::PT_DOUBLE},
    {"PT_CURRENCY", mapi::PT_CURRENCY},     {"PT_APPTIME", mapi::PT_APPTIME},
    {"PT_BOOLEAN", mapi::PT_BOOLEAN},       {"PT_STRING8", mapi::PT_STRING8},
    {"PT_UNICODE", mapi::PT_UNICODE},       {"PT_SYSTIME", mapi::PT_SYSTIME},
    {"PT_BINARY", mapi::PT_BINARY},         {"PT_MV_STRING8", mapi::PT_MV_STRING8},
    {"PT_MV_UNICODE", mapi::PT_MV_UNICODE},
};

// Builds the list of allowed names for error texts, quoted and comma-separated; for
// kRecipientKinds it gives "to", "cc", "bcc".
template <class T, std::size_t N>
std::string AllNames(const Named<T> (&table)[N]) {
  std::string out;
  for (const auto& e : table) out += (out.empty() ? "\"" : ", \"") + std::string(e.Name) + "\"";
  return out;
}

// Matching is exact and case-sensitive, so "Mail" is refused. An unknown name fails with the whole
// list of allowed names, so this function only returns a value from the table.
template <class T, std::size_t N>
T ByName(const Named<T> (&table)[N], const std::string& name, const std::string& path) {
  for (const auto& e : table)
    if (name == e.Name) return e.Value;
  Fail(path, "\"" + name + "\" is not one of " + AllNames(table));
}

// The reverse lookup, used when writing; the first matching entry wins. It returns nullptr for a
// number the file has no name for, and each caller turns that into its own error.
template <class T, std::size_t N>
const char* NameOf(const Named<T> (&table)[N], T value) {
  for (const auto& e : table)
    if (e.Value == value) return e.Name;
  return nullptr;
}

// ---- The well-known properties an item's "fields" holds ----

struct Known {
  // The key of the entry under an item's "fields" object in the file.
  std::string Key;
  std::int32_t Tag;  // a tag of its own, or 0 for a named property
  // The property set of a named property; empty when Tag is set.
  std::string Guid;
  // Set only when Tag is 0; KnownFor compares it with the store's name for the property through
  // Key().
  std::optional<mapi::PropName> Name;
  // The type a value under this key is read and written as. A store property with the same id but
  // another type does not match this entry, so it goes to "props".
  std::int32_t Type;
};

// In the order the writer gives them. Most are the client's own fields, kept
// where the client keeps them; the sender's address type, the sender's SMTP
// address and the message flags have no field of the client's.
const std::vector<Known>& KnownFields() {
  // Built once, on first use, by the lambda; C++ runs the initialisation of a static local only
  // once, even across threads.
  static const std::vector<Known> table = [] {
    std::vector<Known> t;
    auto client = [&t](const char* name) {
      // A name that ItemFields cannot find is skipped, so the table only holds fields found there.
      // A named field keeps its string name when it has one, and otherwise its numeric Lid.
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
    // The order of the pushes is the order in which keys appear under "fields" in a written file,
    // because the writer walks this table.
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

// A linear search by exact key; a nullptr result makes ReadItem refuse the field as unknown.
const Known* FindKnown(std::string_view key) {
  for (const auto& k : KnownFields())
    if (k.Key == key) return &k;
  return nullptr;
}

// ---- Parsing the text ----

Json Parse(std::string_view text) {
  // The keys seen so far in each object being parsed, to refuse a key that
  // comes twice (the parser itself would keep one of them silently).
  std::vector<std::set<std::string>> open;
  // The parser calls this for every event with the current depth, and returning true keeps every
  // value. Keys are checked only against the innermost open object, so {"a":1,"a":2} fails while
  // the same key in two sibling objects does not, because object_end drops the set before the next
  // object_start opens a new one.
  auto check = [&open](int depth, Json::parse_event_t event, Json& parsed) {
    if (depth > kMaxDepth)
      throw MailboxFileError("the file nests deeper than " + std::to_string(kMaxDepth) + " levels");
    switch (event) {
      case Json::parse_event_t::object_start:
        open.emplace_back();
        break;
      case Json::parse_event_t::object_end:
        if (!open.empty()) open.pop_back();
        break;
      case Json::parse_event_t::key:
        // For a key event, parsed holds the key as a string; insert reports false as its second
        // result when the set already held that key.
        if (!open.empty() && !open.back().insert(parsed.get<std::string>()).second)
          throw MailboxFileError("the key \"" + parsed.get<std::string>() + "\" appears twice in one object");
        break;
      default:
        break;
    }
    return true;
  };
  try {
    // A MailboxFileError thrown from check is not a Json::exception, so it passes the catch below
    // unchanged. Parsing the whole range also makes text after the document an error.
    return Json::parse(text.begin(), text.end(), check);
  } catch (const Json::exception& e) {
    // "[json.exception.parse_error.101] parse error at line 1, column 2: ..." -> what follows "] ".
    std::string what = e.what();
    // When the library message has no "] ", it is kept whole.
    auto cut = what.find("] ");
    throw MailboxFileError("not valid JSON: " + (cut == std::string::npos ? what : what.substr(cut + 2)));
  }
}

// ---- Reading values ----

void CheckKeys(const Json& j, const std::string& path, std::initializer_list<std::string_view> allowed) {
  // Every object the reader accepts is checked here before its members are used, so a misspelt or
  // extra key fails instead of being ignored. Matching is exact and case-sensitive, and a value
  // that is not an object fails at once.
  if (!j.is_object()) Fail(path, "expected an object");
  for (const auto& [key, value] : j.items()) {
    bool known = false;
    for (auto a : allowed) known = known || key == a;
    if (!known) Fail(path, "unknown key \"" + key + "\"");
  }
}

// Returns null when the key is absent; the caller decides whether that is an error (ReqText) or
// means a default (OptText).
const Json* Member(const Json& j, std::string_view key) {
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

// No conversion happens here: a number where text is expected fails instead of becoming text.
std::string Text(const Json& j, const std::string& path) {
  if (!j.is_string()) Fail(path, "expected a text");
  return j.get<std::string>();
}

// An absent key reads as empty text, so a caller cannot tell a missing key from an empty string.
std::string OptText(const Json& obj, std::string_view key, const std::string& path) {
  const Json* j = Member(obj, key);
  return j ? Text(*j, At(path, key)) : std::string();
}

std::string ReqText(const Json& obj, std::string_view key, const std::string& path) {
  const Json* j = Member(obj, key);
  if (!j) Fail(path, "\"" + std::string(key) + "\" is missing");
  return Text(*j, At(path, key));
}

// Only JSON integers pass, so 3.0 is refused. The unsigned branch comes first because the parser
// stores non-negative integers as unsigned. 4294967296 fails as above 2147483647, and -2147483649
// fails as below the minimum. Only after this check is the narrowing cast exact.
std::int32_t Long(const Json& j, const std::string& path) {
  if (!j.is_number_integer()) Fail(path, "expected a whole number");
  bool fits =
      j.is_number_unsigned()
          ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
          : j.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                j.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
  if (!fits) Fail(path, "the number is out of range");
  return static_cast<std::int32_t>(j.get<std::int64_t>());
}

// Integers pass as well and are converted, so 5 and 5.0 read the same.
double Number(const Json& j, const std::string& path) {
  if (!j.is_number()) Fail(path, "expected a number");
  return j.get<double>();
}

bool Bool(const Json& j, const std::string& path) {
  if (!j.is_boolean()) Fail(path, "expected true or false");
  return j.get<bool>();
}

// Returns the same node so that a loop can check and size it in one expression; because the check
// sits in each loop's condition, a non-list fails before any element is read.
const Json& Array(const Json& j, const std::string& path) {
  if (!j.is_array()) Fail(path, "expected a list");
  return j;
}

// "yyyy-mm-dd hh:nn:ss", as the writer gives it.
com::Date DateOf(const Json& j, const std::string& path) {
  // The text must match the shape position by position, so a one-digit month or a trailing zone
  // letter fails before any number is converted.
  std::string s = Text(j, path);
  const char* shape = "dddd-dd-dd dd:dd:dd";
  bool ok = s.size() == 19;
  for (std::size_t i = 0; ok && i < s.size(); ++i)
    ok = shape[i] == 'd' ? (s[i] >= '0' && s[i] <= '9') : s[i] == shape[i];
  // stoi runs only after every digit position has passed the check, so it sees only digits.
  auto num = [&s](std::size_t at, std::size_t n) { return std::stoi(s.substr(at, n)); };
  if (ok) {
    int y = num(0, 4), mo = num(5, 2), d = num(8, 2), h = num(11, 2), mi = num(14, 2), sec = num(17, 2);
    // February gets a 29th day in leap years: years divisible by 4 but not by 100, or divisible by
    // 400. So year 400 is leap and year 100 is not.
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // Years below 100 are refused. Hours, minutes and seconds only need upper bounds, because the
    // shape check already rules out signs.
    ok = y >= 100 && mo >= 1 && mo <= 12 && d >= 1 && d <= days[mo - 1] + (mo == 2 && leap ? 1 : 0) &&
         h < 24 && mi < 60 && sec < 60;
    if (ok) return com::Date::FromParts(y, mo, d, h, mi, sec);
  }
  // Reached when either the shape check or the range check failed; the text as given is quoted
  // back.
  Fail(path, "expected a date and time \"yyyy-mm-dd hh:nn:ss\", got \"" + s + "\"");
}

// The letter case of the digits is not checked, so "aB" passes, and an odd count such as "abc"
// fails. allowEmpty lets binary values and attachment data be empty, while identifiers, read with
// false, must hold at least one byte. The text is returned unconverted.
std::string HexOf(const Json& j, const std::string& path, bool allowEmpty) {
  std::string s = Text(j, path);
  bool ok = s.size() % 2 == 0 && (allowEmpty || !s.empty());
  for (char c : s) ok = ok && std::isxdigit(static_cast<unsigned char>(c));
  if (!ok) Fail(path, "expected hexadecimal text, two digits a byte");
  return s;
}

std::string GuidOf(const Json& j, const std::string& path) {
  std::string s = Text(j, path);
  // Braces and hyphens must sit where the shape has them, and the hex digits may be either case.
  // The text is kept as written, and KnownFor later compares sets without regard to case.
  const char* shape = "{hhhhhhhh-hhhh-hhhh-hhhh-hhhhhhhhhhhh}";
  bool ok = s.size() == 38;
  for (std::size_t i = 0; ok && i < s.size(); ++i)
    ok = shape[i] == 'h' ? std::isxdigit(static_cast<unsigned char>(s[i])) != 0 : s[i] == shape[i];
  if (!ok) Fail(path, "expected a property set \"{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}\"");
  return s;
}

// A value of the property type.
mapi::PropValue ValueOf(const Json& j, std::int32_t type, const std::string& path) {
  // The JSON kind is chosen by the property type and not by the value, so a PT_LONG given as "5"
  // fails instead of being converted. The single, double, currency and app-time types all read as
  // double, and both string types read the same text.
  switch (type) {
    case mapi::PT_STRING8:
    case mapi::PT_UNICODE:
      return Text(j, path);
    case mapi::PT_INTEGER:
    case mapi::PT_LONG:
      return Long(j, path);
    case mapi::PT_BOOLEAN:
      return Bool(j, path);
    case mapi::PT_SINGLE:
    case mapi::PT_DOUBLE:
    case mapi::PT_CURRENCY:
    case mapi::PT_APPTIME:
      return Number(j, path);
    case mapi::PT_SYSTIME:
      return DateOf(j, path);
    case mapi::PT_BINARY:
      // Binary values are hex in the file, and an empty string gives an empty value.
      return mapi::Binary{mapi::FromHex(HexOf(j, path, true))};
    case mapi::PT_MV_STRING8:
    case mapi::PT_MV_UNICODE: {
      mapi::StringList list;
      // Each element must be text, and its error path carries the index, as in
      // "props[0].value[3]".
      for (std::size_t i = 0; i < Array(j, path).size(); ++i) list.push_back(Text(j[i], At(path, i)));
      return list;
    }
    default:
      // Reached for any type without a case above, including a KnownFields type that ItemFields
      // supplied.
      Fail(path, "a property of type " + std::to_string(type) + " has no form in a mailbox file");
  }
}

// ---- Building the store ----

class Loader {
 public:
  // One Loader reads every store of a file into one session. ReadStore replaces m_Store and clears
  // m_Defaults, so stores must be read one at a time.
  explicit Loader(std::shared_ptr<mapi::Session> session) : m_Session(std::move(session)) {}

  // Identifiers are checked against the session before AddStore, so a clash is reported with its
  // path in the file. The root's keys are checked here, ahead of its id, because the root is read
  // through ReadFolderBody, which runs no CheckKeys of its own. Any failure throws, leaving a
  // half-built session that Read does not return.
  void ReadStore(const Json& j, const std::string& path) {
    CheckKeys(j, path, {"name", "id", "namedProperties", "root"});
    std::string name = ReqText(j, "name", path);
    std::string id;
    if (const Json* v = Member(j, "id")) id = HexOf(*v, At(path, "id"), false);
    const Json* root = Member(j, "root");
    std::string rootPath = At(path, "root");
    if (root) CheckKeys(*root, rootPath, {"name", "id", "type", "default", "fields", "items", "folders"});
    std::string rootId;
    if (const Json* v = root ? Member(*root, "id") : nullptr) rootId = HexOf(*v, At(rootPath, "id"), false);
    if (!id.empty() && m_Session->FindStore(id)) Fail(At(path, "id"), "another store has this identifier");
    if (!rootId.empty() && m_Session->IdInUse(rootId))
      Fail(At(rootPath, "id"), "another folder or item has this identifier");
    m_Store = m_Session->AddStore(name, id, rootId);
    // Default-folder numbers must be unique within a store, not within the file, so the set starts
    // empty for each store.
    m_Defaults.clear();

    // Named properties are registered before any folder or item, so their order in the file sets
    // their order in the store. NamedTag with true adds an entry that is new; a list that did not
    // grow means the set and name were there already, which is how a duplicate is found.
    if (const Json* named = Member(j, "namedProperties")) {
      std::string p = At(path, "namedProperties");
      for (std::size_t i = 0; i < Array(*named, p).size(); ++i) {
        std::string ep = At(p, i);
        CheckKeys((*named)[i], ep, {"set", "name", "lid"});
        auto [guid, propName] = NamedKey((*named)[i], ep);
        auto before = m_Store->NamedProps().size();
        m_Store->NamedTag(guid, propName, true);
        if (m_Store->NamedProps().size() == before) Fail(ep, "this named property is listed twice");
      }
    }
    // The root's "name" is optional because the writer leaves it out when it equals the store's
    // name. Without "root", the store keeps the root folder that AddStore gave it.
    if (root) {
      auto folder = m_Store->RootFolder();
      if (const Json* v = Member(*root, "name")) folder->SetName(Text(*v, At(rootPath, "name")));
      ReadFolderBody(folder, *root, rootPath);
    }
  }

 private:
  // "set" is required and checked first. Exactly one of "name" and "lid" must follow, so giving
  // both or neither fails. A name must be non-empty, and a lid is any 32-bit whole number.
  std::pair<std::string, mapi::PropName> NamedKey(const Json& j, const std::string& path) {
    const Json* set = Member(j, "set");
    if (!set) Fail(path, "\"set\" is missing");
    std::string guid = GuidOf(*set, At(path, "set"));
    const Json* name = Member(j, "name");
    const Json* lid = Member(j, "lid");
    if ((name != nullptr) == (lid != nullptr)) Fail(path, "give either \"name\" or \"lid\"");
    if (name) {
      std::string n = Text(*name, At(path, "name"));
      if (n.empty()) Fail(At(path, "name"), "the name is empty");
      return {guid, mapi::PropName(n)};
    }
    return {guid, mapi::PropName(Long(*lid, At(path, "lid")))};
  }

  // A missing "type" means mail, which matches what the writer leaves out.
  std::int32_t ReadFolderType(const Json& j, const std::string& path) {
    const Json* v = Member(j, "type");
    return v ? ByName(kFolderTypes, Text(*v, At(path, "type")), At(path, "type")) : mapi::olMailItem;
  }

  // The id is checked before AddFolder, so nothing is added for a clashing id. The new folder's
  // body is then read, and that recurses into its own "folders"; depth is bounded by the parser's
  // kMaxDepth.
  void ReadFolder(const std::shared_ptr<mapi::Folder>& parent, const Json& j, const std::string& path) {
    CheckKeys(j, path, {"name", "id", "type", "default", "fields", "items", "folders"});
    std::string name = ReqText(j, "name", path);
    std::string id;
    if (const Json* v = Member(j, "id")) {
      id = HexOf(*v, At(path, "id"), false);
      if (m_Session->IdInUse(id)) Fail(At(path, "id"), "another folder or item has this identifier");
    }
    ReadFolderBody(parent->AddFolder(name, ReadFolderType(j, path), id), j, path);
  }

  // Serves the root and every other folder, always in this order: root type, default number, user
  // fields, items, subfolders. Items of a folder are therefore read before its subfolders,
  // whatever the key order in the file.
  void ReadFolderBody(const std::shared_ptr<mapi::Folder>& folder, const Json& j, const std::string& path) {
    // Only the root's type is checked here, because a subfolder's type was already used by
    // AddFolder. The root may state a type only when it equals the one it already has.
    if (Member(j, "type") && !folder->Parent())
      if (ReadFolderType(j, path) != folder->DefaultItemType())
        Fail(At(path, "type"), "a store's root folder holds mail");
    if (const Json* v = Member(j, "default")) {
      std::int32_t number = Long(*v, At(path, "default"));
      // A number may mark only one folder per store: two folders with the same "default" fail on
      // the second.
      if (!m_Defaults.insert(number).second)
        Fail(At(path, "default"), "another folder of the store is default folder " + std::to_string(number));
      m_Store->SetDefaultFolder(number, folder);
    }
    if (const Json* fields = Member(j, "fields")) {
      std::string p = At(path, "fields");
      for (std::size_t i = 0; i < Array(*fields, p).size(); ++i) {
        std::string fp = At(p, i);
        CheckKeys((*fields)[i], fp, {"name", "type"});
        std::string name = ReqText((*fields)[i], "name", fp);
        std::int32_t type = ByName(kUserPropTypes, ReqText((*fields)[i], "type", fp), At(fp, "type"));
        if (name.empty()) Fail(At(fp, "name"), "the name is empty");
        // Field names compare without regard to case, so "Rank" and "rank" clash; the name is
        // stored as the file writes it.
        for (const auto& f : folder->UserFields())
          if (com::IEquals(f.Name, name)) Fail(At(fp, "name"), "the folder has this field already");
        folder->AddUserField(name, type);
      }
    }
    if (const Json* items = Member(j, "items")) {
      std::string p = At(path, "items");
      for (std::size_t i = 0; i < Array(*items, p).size(); ++i) ReadItem(folder, (*items)[i], At(p, i));
    }
    if (const Json* folders = Member(j, "folders")) {
      std::string p = At(path, "folders");
      for (std::size_t i = 0; i < Array(*folders, p).size(); ++i) ReadFolder(folder, (*folders)[i], At(p, i));
    }
  }

  // An item of the folder, committed as it stands; an embedded item (no
  // folder) is returned uncommitted.
  std::shared_ptr<mapi::Message> ReadItem(const std::shared_ptr<mapi::Folder>& folder, const Json& j,
                                          const std::string& path) {
    // The parts are read in a fixed order whatever the key order in the file: fields, props,
    // recipients, attachments, links, user properties, sender flag, and last the id and the
    // commit.
    CheckKeys(j, path,
              {"class", "id", "fields", "props", "recipients", "attachments", "links", "userProperties",
               "senderResolvable"});
    std::string cls = ReqText(j, "class", path);
    if (cls.empty()) Fail(At(path, "class"), "the message class is empty");
    auto m = mapi::Message::Create(m_Store, folder, cls);
    // The flags get an empty value before any of the file's properties. Because seen does not hold
    // the flags, the file may still give "Flags" once.
    m->SetProp(mapi::PR_MESSAGE_FLAGS, mapi::PropValue());
    // Property ids, not whole tags, are tracked. So the same property under two types, or once
    // under "fields" and once under "props", fails. The message class counts as given already,
    // because "class" set it.
    std::set<std::uint32_t> seen{mapi::PropIdOf(mapi::PR_MESSAGE_CLASS)};
    auto once = [&seen](std::int32_t tag, const std::string& p) {
      if (!seen.insert(mapi::PropIdOf(tag)).second) Fail(p, "the item has this property already");
    };

    if (const Json* fields = Member(j, "fields")) {
      std::string p = At(path, "fields");
      if (!fields->is_object()) Fail(p, "expected an object");
      // Keys are visited in file order, since ordered_json keeps it, and each must name a
      // KnownFields entry exactly. A named field's tag comes from the store, which registers the
      // name if it is new. The value is stored under the entry's own type.
      for (const auto& [key, value] : fields->items()) {
        std::string fp = At(p, key);
        const Known* k = FindKnown(key);
        if (!k) Fail(p, "unknown field \"" + key + "\"");
        mapi::PropValue v = ValueOf(value, k->Type, fp);
        std::int32_t tag = k->Tag != 0 ? k->Tag : m_Store->NamedTag(k->Guid, *k->Name, true);
        once(tag, fp);
        m->SetProp(mapi::MakeTag(mapi::PropIdOf(tag), k->Type), v);
      }
    }
    if (const Json* props = Member(j, "props")) {
      std::string p = At(path, "props");
      for (std::size_t i = 0; i < Array(*props, p).size(); ++i) {
        std::string pp = At(p, i);
        const Json& e = (*props)[i];
        // A property is given either by "id" or by "set" with "name" or "lid"; mixing the two
        // fails. Without "id", NamedKey requires "set".
        CheckKeys(e, pp, {"id", "set", "name", "lid", "type", "value"});
        std::int32_t type = ByName(kPropTypes, ReqText(e, "type", pp), At(pp, "type"));
        const Json* value = Member(e, "value");
        if (!value) Fail(pp, "\"value\" is missing");
        std::uint32_t id;
        if (const Json* idj = Member(e, "id")) {
          if (Member(e, "set") || Member(e, "name") || Member(e, "lid"))
            Fail(pp, "give either \"id\" or a named property");
          id = PropId(*idj, At(pp, "id"));
        } else {
          auto [guid, name] = NamedKey(e, pp);
          id = mapi::PropIdOf(m_Store->NamedTag(guid, name, true));
        }
        // The value is checked before the duplicate check, so a bad value is reported even for a
        // repeated property.
        std::int32_t tag = mapi::MakeTag(id, type);
        mapi::PropValue v = ValueOf(*value, type, At(pp, "value"));
        once(tag, pp);
        m->SetProp(tag, v);
      }
    }
    if (const Json* recipients = Member(j, "recipients")) {
      std::string p = At(path, "recipients");
      for (std::size_t i = 0; i < Array(*recipients, p).size(); ++i) {
        std::string rp = At(p, i);
        const Json& e = (*recipients)[i];
        CheckKeys(e, rp, {"name", "address", "addressType", "smtp", "kind"});
        // Texts that are absent stay empty.
        mapi::Recipient r;
        r.Name = OptText(e, "name", rp);
        r.Address = OptText(e, "address", rp);
        r.AddressType = OptText(e, "addressType", rp);
        r.SmtpAddress = OptText(e, "smtp", rp);
        if (const Json* kind = Member(e, "kind"))
          r.Type = ByName(kRecipientKinds, Text(*kind, At(rp, "kind")), At(rp, "kind"));
        m->AddRecipient(std::move(r));
      }
    }
    if (const Json* attachments = Member(j, "attachments")) {
      std::string p = At(path, "attachments");
      for (std::size_t i = 0; i < Array(*attachments, p).size(); ++i) {
        std::string ap = At(p, i);
        const Json& e = (*attachments)[i];
        CheckKeys(e, ap, {"displayName", "fileName", "type", "position", "data", "item"});
        mapi::Attachment a;
        a.DisplayName = OptText(e, "displayName", ap);
        a.FileName = OptText(e, "fileName", ap);
        if (const Json* v = Member(e, "type")) a.Type = Long(*v, At(ap, "type"));
        if (const Json* v = Member(e, "position")) a.Position = Long(*v, At(ap, "position"));
        if (const Json* v = Member(e, "data")) a.Data = mapi::FromHex(HexOf(*v, At(ap, "data"), true));
        // An embedded item is read by this same method with no folder, so it may hold attachments
        // with items of their own. It may not carry "id".
        if (const Json* v = Member(e, "item")) {
          if (Member(*v, "id")) Fail(At(At(ap, "item"), "id"), "an embedded item has no identifier");
          a.Embedded = ReadItem(nullptr, *v, At(ap, "item"));
        }
        m->AddAttachment(std::move(a));
      }
    }
    if (const Json* links = Member(j, "links")) {
      std::string p = At(path, "links");
      for (std::size_t i = 0; i < Array(*links, p).size(); ++i) {
        std::string lp = At(p, i);
        CheckKeys((*links)[i], lp, {"name", "entryId", "storeId"});
        // Each of the three texts is optional and reads as empty when absent.
        m->AddLink(mapi::LinkRef{OptText((*links)[i], "name", lp), OptText((*links)[i], "entryId", lp),
                                 OptText((*links)[i], "storeId", lp)});
      }
    }
    if (const Json* props = Member(j, "userProperties")) {
      std::string p = At(path, "userProperties");
      for (std::size_t i = 0; i < Array(*props, p).size(); ++i) {
        std::string up = At(p, i);
        const Json& e = (*props)[i];
        CheckKeys(e, up, {"name", "type", "value"});
        std::string name = ReqText(e, "name", up);
        std::int32_t type = ByName(kUserPropTypes, ReqText(e, "type", up), At(up, "type"));
        if (name.empty()) Fail(At(up, "name"), "the name is empty");
        // A non-negative index from FindUserProp means the name is present already, so a repeat
        // fails before anything is added.
        if (m->FindUserProp(name) >= 0) Fail(At(up, "name"), "the item has this user property already");
        com::Variant value;
        // Without "value", the property is added with an empty Variant.
        if (const Json* v = Member(e, "value")) value = UserValue(*v, type, At(up, "value"));
        int index = m->AddUserProp(name, type, false);
        if (index < 0) Fail(up, "the user property could not be added");
        m->SetUserPropValue(static_cast<std::size_t>(index), value);
      }
    }
    if (const Json* v = Member(j, "senderResolvable"))
      m->SetSenderResolvable(Bool(*v, At(path, "senderResolvable")));

    if (folder) {
      // The id is checked against the session only after every other part of the item has been
      // read.
      if (const Json* v = Member(j, "id")) {
        std::string id = HexOf(*v, At(path, "id"), false);
        if (m_Session->IdInUse(id)) Fail(At(path, "id"), "another folder or item has this identifier");
        m->AssignEntryID(id);
      }
      m->Restore();
    }
    return m;
  }

  // The id must be "0x" or "0X" followed by exactly four hex digits; "0x1234" gives 0x1234 before
  // the range checks. Zero and ids from kFirstNamedId up are refused, since named properties have
  // their own form. The entry id and the message class are refused too, because the item gives
  // them through "id" and "class".
  static std::uint32_t PropId(const Json& j, const std::string& path) {
    std::string s = Text(j, path);
    bool ok = s.size() == 6 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    for (std::size_t i = 2; ok && i < s.size(); ++i)
      ok = std::isxdigit(static_cast<unsigned char>(s[i])) != 0;
    if (!ok) Fail(path, "expected a property identifier \"0x0000\"");
    auto id = static_cast<std::uint32_t>(std::stoul(s.substr(2), nullptr, 16));
    if (id == 0 || id >= mapi::kFirstNamedId)
      Fail(path, "named properties are given by \"set\" and \"name\" or \"lid\"");
    if (id == mapi::PropIdOf(mapi::PR_ENTRYID))
      Fail(path, "the entry identifier is given by the item's \"id\"");
    if (id == mapi::PropIdOf(mapi::PR_MESSAGE_CLASS)) Fail(path, "the message class is given by \"class\"");
    return id;
  }

  // Text and keywords read as text, yes/no as a boolean, and integer as a 32-bit whole number.
  // Every other user type reads as a double. A date may be null, which leaves the value empty and
  // matches the null that WriteUserValue writes for an empty date.
  static com::Variant UserValue(const Json& j, std::int32_t type, const std::string& path) {
    switch (type) {
      case mapi::olText:
      case mapi::olKeywords:
        return Text(j, path);
      case mapi::olYesNo:
        return Bool(j, path);
      case mapi::olDateTime:
        if (j.is_null()) return {};
        return DateOf(j, path);
      case mapi::olInteger:
        return Long(j, path);
      default:
        return Number(j, path);
    }
  }

  std::shared_ptr<mapi::Session> m_Session;
  // The store being read; ReadItem uses it to register named properties.
  std::shared_ptr<mapi::Store> m_Store;
  // Default-folder numbers already taken in the current store.
  std::set<std::int32_t> m_Defaults;
};

// ---- Writing ----

std::string DateText(com::Date d, const std::string& where) {
  // The date is formatted by ToIso and then run through the reader's own check, so writing fails
  // on any date DateOf would refuse, such as a year below 100.
  std::string s = d.ToIso();
  try {
    DateOf(Json(s), where);
  } catch (const MailboxFileError&) {
    Fail(where, "the date " + s + " has no form in a mailbox file");
  }
  return s;
}

// The kind of value held must agree with the declared type; a mismatch drops out of the switch to
// the last Fail. Non-finite doubles fail because JSON cannot hold NaN or infinity.
Json WriteValue(const mapi::PropValue& v, std::int32_t type, const std::string& where) {
  const auto& x = v.value();
  switch (type) {
    case mapi::PT_STRING8:
    case mapi::PT_UNICODE:
      if (auto s = std::get_if<std::string>(&x)) return *s;
      break;
    case mapi::PT_INTEGER:
    case mapi::PT_LONG:
      if (auto i = std::get_if<std::int32_t>(&x)) return *i;
      break;
    case mapi::PT_BOOLEAN:
      if (auto b = std::get_if<bool>(&x)) return *b;
      break;
    case mapi::PT_SINGLE:
    case mapi::PT_DOUBLE:
    case mapi::PT_CURRENCY:
    case mapi::PT_APPTIME:
      if (auto d = std::get_if<double>(&x)) {
        if (!std::isfinite(*d)) Fail(where, "a number that is not finite has no form in a mailbox file");
        return *d;
      }
      break;
    case mapi::PT_SYSTIME:
      if (auto d = std::get_if<com::Date>(&x)) return DateText(*d, where);
      break;
    case mapi::PT_BINARY:
      if (auto b = std::get_if<mapi::Binary>(&x)) return mapi::ToHex(b->bytes);
      break;
    case mapi::PT_MV_STRING8:
    case mapi::PT_MV_UNICODE:
      if (auto l = std::get_if<mapi::StringList>(&x)) return *l;
      break;
    default:
      Fail(where, "a property of type " + std::to_string(type) + " has no form in a mailbox file");
  }
  Fail(where, "the property holds a value of another kind than its type");
}

// Works like WriteValue, except that an empty date becomes null, which UserValue reads back as
// empty.
Json WriteUserValue(const com::Variant& v, std::int32_t type, const std::string& where) {
  const auto& x = v.value();
  switch (type) {
    case mapi::olText:
    case mapi::olKeywords:
      if (auto s = std::get_if<std::string>(&x)) return *s;
      break;
    case mapi::olYesNo:
      if (auto b = std::get_if<bool>(&x)) return *b;
      break;
    case mapi::olDateTime:
      if (v.IsEmpty()) return nullptr;
      if (auto d = std::get_if<com::Date>(&x)) return DateText(*d, where);
      break;
    case mapi::olInteger:
      if (auto i = std::get_if<std::int32_t>(&x)) return *i;
      break;
    default:
      if (auto d = std::get_if<double>(&x)) {
        if (!std::isfinite(*d)) Fail(where, "a number that is not finite has no form in a mailbox file");
        return *d;
      }
  }
  Fail(where, "the user property holds a value of another kind than its type");
}

// Pads to at least four upper-case hex digits: 0x1A gives "0x001A", the shape PropId reads for ids
// below 0x10000.
std::string PropIdText(std::uint32_t id) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%04X", id);
  return buf;
}

// WriteStore resets all per-store state, so one Writer serves every store of a session in turn.
class Writer {
 public:
  Json WriteStore(const mapi::Store& store) {
    std::string where = "store \"" + store.Name() + "\"";
    Json j;
    j["name"] = store.Name();
    j["id"] = store.StoreID();
    Json named = Json::array();
    for (const auto& e : store.NamedProps()) {
      Json n;
      n["set"] = e.Guid;
      if (e.Name.IsNumber)
        n["lid"] = e.Name.Id;
      else
        n["name"] = e.Name.Name;
      named.push_back(std::move(n));
    }
    if (!named.empty()) j["namedProperties"] = std::move(named);

    // Maps each live default folder to its number. A folder that is default under two numbers
    // fails, because the file has room for only one "default" per folder. Expired weak pointers
    // are skipped and not counted.
    m_Defaults.clear();
    std::size_t live = 0;
    for (const auto& [number, weak] : store.DefaultFolders()) {
      auto f = weak.lock();
      if (!f) continue;
      ++live;
      auto [it, added] = m_Defaults.emplace(f.get(), number);
      if (!added)
        Fail(where, "the folder \"" + f->Name() + "\" is default folder " + std::to_string(it->second) +
                        " and " + std::to_string(number));
    }
    // WriteFolder counts each default it writes. A shortfall after the walk means a live default
    // folder is not under the root, and the file would lose it.
    m_DefaultsWritten = 0;
    m_Store = &store;
    j["root"] = WriteFolder(*store.RootFolder(), where);
    if (m_DefaultsWritten != live) Fail(where, "a default folder lies outside the store's folder tree");
    return j;
  }

 private:
  Json WriteFolder(const mapi::Folder& f, const std::string& parentWhere) {
    std::string where = parentWhere + ", folder \"" + f.Name() + "\"";
    Json j;
    bool root = !f.Parent();
    // The root's name is left out when it equals the store's name. A subfolder's name is always
    // written, because ReadFolder requires it.
    if (!root || f.Name() != m_Store->Name()) j["name"] = f.Name();
    j["id"] = f.EntryID();
    // Mail folders get no "type", which matches the reader's default.
    if (f.DefaultItemType() != mapi::olMailItem) {
      const char* type = NameOf(kFolderTypes, f.DefaultItemType());
      if (!type)
        Fail(where, "the folder's item type " + std::to_string(f.DefaultItemType()) + " has no name");
      j["type"] = type;
    }
    if (auto it = m_Defaults.find(&f); it != m_Defaults.end()) {
      j["default"] = it->second;
      ++m_DefaultsWritten;
    }
    if (!f.UserFields().empty()) {
      Json fields = Json::array();
      for (const auto& uf : f.UserFields()) {
        const char* type = NameOf(kUserPropTypes, uf.Type);
        if (!type) Fail(where, "the field \"" + uf.Name + "\" has a type without a name");
        fields.push_back(Json{{"name", uf.Name}, {"type", type}});
      }
      j["fields"] = std::move(fields);
    }
    if (!f.Messages().empty()) {
      Json items = Json::array();
      // Items are numbered from 1 in error texts.
      for (std::size_t i = 0; i < f.Messages().size(); ++i)
        items.push_back(WriteItem(*f.Messages()[i], where + ", item " + std::to_string(i + 1)));
      j["items"] = std::move(items);
    }
    if (!f.Folders().empty()) {
      Json folders = Json::array();
      for (const auto& sub : f.Folders()) folders.push_back(WriteFolder(*sub, where));
      j["folders"] = std::move(folders);
    }
    return j;
  }

  // A property maps to a "fields" key only when its type also matches. A tagged entry matches by
  // id. A named entry matches through the store's entry for the id, comparing the set without
  // regard to case and the name by Key(). For example, the sender's address type stored as
  // PT_UNICODE does not match its PT_STRING8 entry, so it goes to "props".
  const Known* KnownFor(std::uint32_t id, std::int32_t type) const {
    const mapi::Store::NamedEntry* named = id >= mapi::kFirstNamedId ? m_Store->NamedById(id) : nullptr;
    for (const auto& k : KnownFields()) {
      if (k.Type != type) continue;
      if (k.Tag != 0 ? mapi::PropIdOf(k.Tag) == id
                     : named && com::IEquals(named->Guid, k.Guid) && named->Name.Key() == k.Name->Key())
        return &k;
    }
    return nullptr;
  }

  Json WriteItem(const mapi::Message& m, const std::string& where) {
    Json j;
    if (m.MessageClass().empty()) Fail(where, "the item has no message class");
    j["class"] = m.MessageClass();
    if (!m.EntryIdBytes().empty()) j["id"] = m.EntryID();

    // Known values are gathered per entry and then emitted in KnownFields order, so the "fields"
    // keys come out in the same order whatever order Props() holds.
    std::map<const Known*, Json> known;
    Json props = Json::array();
    for (const auto& [id, entry] : m.Props()) {
      const auto& [type, value] = entry;
      // The class is written as "class" above, and PropId refuses it under "props".
      if (id == mapi::PropIdOf(mapi::PR_MESSAGE_CLASS)) continue;
      std::string pw = where + ", property " + PropIdText(id);
      if (const Known* k = KnownFor(id, type)) {
        known[k] = WriteValue(value, type, pw);
        continue;
      }
      const char* typeName = NameOf(kPropTypes, type);
      if (!typeName)
        Fail(pw, "a property of type " + std::to_string(type) + " has no form in a mailbox file");
      Json p;
      // A named id is written as its set plus a lid or a name, the form NamedKey reads back.
      if (id >= mapi::kFirstNamedId) {
        const auto* named = m_Store->NamedById(id);
        if (!named) Fail(pw, "the named property has no name in the store");
        p["set"] = named->Guid;
        if (named->Name.IsNumber)
          p["lid"] = named->Name.Id;
        else
          p["name"] = named->Name.Name;
      } else {
        p["id"] = PropIdText(id);
      }
      p["type"] = typeName;
      p["value"] = WriteValue(value, type, pw);
      props.push_back(std::move(p));
    }
    if (!known.empty()) {
      Json fields = Json::object();
      for (const auto& k : KnownFields())
        if (auto it = known.find(&k); it != known.end()) fields[k.Key] = it->second;
      j["fields"] = std::move(fields);
    }
    if (!props.empty()) j["props"] = std::move(props);

    if (!m.Recipients().empty()) {
      Json list = Json::array();
      for (const auto& r : m.Recipients()) {
        Json e = Json::object();
        if (!r.Name.empty()) e["name"] = r.Name;
        if (!r.Address.empty()) e["address"] = r.Address;
        if (!r.AddressType.empty()) e["addressType"] = r.AddressType;
        if (!r.SmtpAddress.empty()) e["smtp"] = r.SmtpAddress;
        // "to" is left out, and a recipient type with no name in the table fails.
        if (r.Type != mapi::olTo) {
          const char* kind = NameOf(kRecipientKinds, r.Type);
          if (!kind)
            Fail(where, "a recipient of type " + std::to_string(r.Type) + " has no form in a mailbox file");
          e["kind"] = kind;
        }
        list.push_back(std::move(e));
      }
      j["recipients"] = std::move(list);
    }
    if (!m.Attachments().empty()) {
      Json list = Json::array();
      for (std::size_t i = 0; i < m.Attachments().size(); ++i) {
        const auto& a = m.Attachments()[i];
        Json e = Json::object();
        if (!a.DisplayName.empty()) e["displayName"] = a.DisplayName;
        if (!a.FileName.empty()) e["fileName"] = a.FileName;
        // An attachment type of olByValue and a position of 0 are left out.
        if (a.Type != mapi::olByValue) e["type"] = a.Type;
        if (a.Position != 0) e["position"] = a.Position;
        if (!a.Data.empty()) e["data"] = mapi::ToHex(a.Data);
        if (a.Embedded) e["item"] = WriteItem(*a.Embedded, where + ", attachment " + std::to_string(i + 1));
        list.push_back(std::move(e));
      }
      j["attachments"] = std::move(list);
    }
    if (!m.Links().empty()) {
      Json list = Json::array();
      for (const auto& l : m.Links()) {
        Json e = Json::object();
        if (!l.Name.empty()) e["name"] = l.Name;
        if (!l.EntryID.empty()) e["entryId"] = l.EntryID;
        if (!l.StoreID.empty()) e["storeId"] = l.StoreID;
        list.push_back(std::move(e));
      }
      j["links"] = std::move(list);
    }
    if (!m.UserProps().empty()) {
      Json list = Json::array();
      for (const auto& u : m.UserProps()) {
        std::string uw = where + ", user property \"" + u.Name + "\"";
        const char* type = NameOf(kUserPropTypes, u.Type);
        if (!type) Fail(uw, "the type " + std::to_string(u.Type) + " has no name");
        list.push_back(
            Json{{"name", u.Name}, {"type", type}, {"value", WriteUserValue(u.Value, u.Type, uw)}});
      }
      j["userProperties"] = std::move(list);
    }
    // Only false is written; true is left out.
    if (!m.SenderResolvable()) j["senderResolvable"] = false;
    return j;
  }

  // Set by WriteStore to the store being written; WriteFolder, KnownFor and WriteItem read it.
  const mapi::Store* m_Store = nullptr;
  // Each live default folder of the current store, mapped to its number.
  std::map<const mapi::Folder*, std::int32_t> m_Defaults;
  // The number of "default" keys written so far in the current store.
  std::size_t m_DefaultsWritten = 0;
};

}  // namespace

// The order is: parse, top-level keys, format, then build the session. Errors from the store layer
// (com::Error) become MailboxFileError, and the file's own errors pass through as they are.
std::shared_ptr<mapi::Session> Read(std::string_view text) {
  Json doc = Parse(text);
  CheckKeys(doc, "", {"format", "user", "stores"});
  const Json* format = Member(doc, "format");
  if (!format) Fail("", "\"format\" is missing: this is not a mailbox file");
  if (Long(*format, "format") != kFormat)
    Fail("format", "only format " + std::to_string(kFormat) + " is known");

  auto session = mapi::Session::Create();
  try {
    if (const Json* user = Member(doc, "user")) {
      CheckKeys(*user, "user", {"name", "smtp", "x500"});
      session->SetCurrentUser(mapi::Session::User{
          OptText(*user, "name", "user"), OptText(*user, "smtp", "user"), OptText(*user, "x500", "user")});
    }
    const Json* stores = Member(doc, "stores");
    if (!stores) Fail("", "\"stores\" is missing");
    Loader loader(session);
    for (std::size_t i = 0; i < Array(*stores, "stores").size(); ++i)
      loader.ReadStore((*stores)[i], At("stores", i));
  } catch (const com::Error& e) {
    // The checks above come first; whatever the store still refuses is reported as it is.
    throw MailboxFileError("the store refused the file: " + e.Description());
  }
  // Runs only after every store has been built.
  session->Faults().ResetCounts();
  return session;
}

// The user object is left out when all three texts are empty, and each empty text is left out,
// which matches OptText's empty default when reading.
std::string Write(const mapi::Session& session) {
  Json doc;
  doc["format"] = kFormat;
  const auto& u = session.CurrentUser();
  if (!u.Name.empty() || !u.SmtpAddress.empty() || !u.X500Address.empty()) {
    Json user = Json::object();
    if (!u.Name.empty()) user["name"] = u.Name;
    if (!u.SmtpAddress.empty()) user["smtp"] = u.SmtpAddress;
    if (!u.X500Address.empty()) user["x500"] = u.X500Address;
    doc["user"] = std::move(user);
  }
  Json stores = Json::array();
  Writer writer;
  for (const auto& store : session.Stores()) stores.push_back(writer.WriteStore(*store));
  doc["stores"] = std::move(stores);
  try {
    // dump throws on a string that is not valid UTF-8, so that library exception becomes this
    // error. The text is indented by two and ends with a newline.
    return doc.dump(2) + "\n";
  } catch (const Json::exception&) {
    throw MailboxFileError("a text in the store is not valid UTF-8");
  }
}

// Binary mode keeps the bytes as they are. Errors from Read get the file's path in front, so a
// message reads like "path: stores[0].id: …".
std::shared_ptr<mapi::Session> LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw MailboxFileError(path + ": the file cannot be opened");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw MailboxFileError(path + ": the file cannot be read");
  try {
    return Read(text.str());
  } catch (const MailboxFileError& e) {
    throw MailboxFileError(path + ": " + e.what());
  }
}

// The whole text is built before the file is opened, so a store that cannot be written fails
// before any existing file is truncated.
void SaveFile(const mapi::Session& session, const std::string& path) {
  std::string text;
  try {
    text = Write(session);
  } catch (const MailboxFileError& e) {
    throw MailboxFileError(path + ": " + e.what());
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw MailboxFileError(path + ": the file cannot be created");
  out << text;
  // close flushes the stream, so a failure on the last write shows in the state checked next.
  out.close();
  if (!out) throw MailboxFileError(path + ": the file cannot be written");
}

}  // namespace sandbox::MailboxJson
