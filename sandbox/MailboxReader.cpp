// Reading a mailbox file into a new store session (MailboxJson.h).
#include <cctype>
#include <cmath>
#include <limits>
#include <set>

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/mapi/Folder.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"
#include "host/mapi/Tags.h"
#include "sandbox/MailboxJson.h"
#include "sandbox/MailboxSchema.h"
#include "sandbox/ShownText.h"
#include "sandbox/WholeFile.h"

namespace sandbox::MailboxJson {

namespace {

namespace schema = MailboxSchema;
using schema::Fail;
using schema::Json;

// Joins a key onto a path with a dot, except at the top: At("", "format") gives "format" and
// At("stores[0]", "root") gives "stores[0].root".
std::string At(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}
// An element's place: At("stores", 2) gives "stores[2]", so a message reads like
// "stores[2].root.items[0]: ...".
std::string At(const std::string& path, std::size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

// ---- Reading values ----

void CheckKeys(const Json& j, const std::string& path, schema::Keys allowed) {
  // Only refuses keys that are not allowed; a required key that is missing is caught later by
  // ReqText or by the caller's own Member check.
  if (!j.is_object()) Fail(path, "expected an object");
  for (const auto& [key, value] : j.items()) {
    bool known = false;
    for (auto a : allowed) known = known || key == a;
    if (!known) Fail(path, "unknown key \"" + key + "\"");
  }
}

// A member, as writable as the object that holds it.
template <class J>
J* Member(J& j, std::string_view key) {
  // Returns a pointer into j, or nullptr when the key is absent; with a const object the pointer
  // is const as well.
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

std::string Text(const Json& j, const std::string& path) {
  if (!j.is_string()) Fail(path, "expected a text");
  return j.get<std::string>();
}

// An absent key gives an empty string, so a missing member and "" read the same.
std::string OptText(const Json& obj, std::string_view key, const std::string& path) {
  const Json* j = Member(obj, key);
  return j ? Text(*j, At(path, key)) : std::string();
}

// Unlike OptText, an absent key is an error that names the key, e.g. "stores[0]: \"name\" is
// missing".
std::string ReqText(const Json& obj, std::string_view key, const std::string& path) {
  const Json* j = Member(obj, key);
  if (!j) Fail(path, "\"" + std::string(key) + "\" is missing");
  return Text(*j, At(path, key));
}

// For example, 3000000000 arrives as an unsigned integer and fails the fits test; 1e20 is a whole
// float beyond the limit and is refused here; 2.5, or 2.0 which is whole but small, passes this
// check and is refused below as not a whole number.
std::int32_t Long(const Json& j, const std::string& path) {
  // A whole number past 64 bits is read as a floating-point one: it is out
  // of range as much as one that fits in 64 bits and not in 32.
  if (j.is_number_float() && std::isfinite(j.get<double>()) &&
      std::trunc(j.get<double>()) == j.get<double>() &&
      std::abs(j.get<double>()) > std::numeric_limits<std::int32_t>::max())
    Fail(path, "the number is out of range");
  if (!j.is_number_integer()) Fail(path, "expected a whole number");
  bool fits =
      j.is_number_unsigned()
          ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
          : j.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                j.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
  if (!fits) Fail(path, "the number is out of range");
  // Once the range check has passed, reading as 64 bits and narrowing keeps the value for both
  // signed and unsigned integers.
  return static_cast<std::int32_t>(j.get<std::int64_t>());
}

double Number(const Json& j, const std::string& path) {
  // Integers are taken as well and returned as doubles.
  if (!j.is_number()) Fail(path, "expected a number");
  return j.get<double>();
}

bool Bool(const Json& j, const std::string& path) {
  if (!j.is_boolean()) Fail(path, "expected true or false");
  return j.get<bool>();
}

// Calls each(element, its path) for every element of a list.
template <class J, class F>
void ForEach(J& list, const std::string& path, F&& each) {
  if (!list.is_array()) Fail(path, "expected a list");
  // Each element's path carries its index, so a failure inside it names the element.
  for (std::size_t i = 0; i < list.size(); ++i) each(list[i], At(path, i));
}

// The same for the list an object holds under key, when it holds one.
template <class J, class F>
void ForEachIn(J& obj, std::string_view key, const std::string& path, F&& each) {
  // An absent key calls nothing; a key that is present but holds no list is refused by ForEach.
  if (J* list = Member(obj, key)) ForEach(*list, At(path, key), each);
}

com::Date DateOf(const Json& j, const std::string& path) {
  std::string s = Text(j, path);
  if (auto d = schema::DateOfText(s)) return *d;
  // Fail always throws, so control never leaves the function without a date; the offending text is
  // passed through ShownText::Cut before it is quoted.
  Fail(path, "expected a date and time \"yyyy-mm-dd hh:nn:ss\", got \"" + ShownText::Cut(s) + "\"");
}

std::string HexOf(const Json& j, const std::string& path, bool allowEmpty) {
  std::string s = Text(j, path);
  // An odd length is refused, and so is empty text unless allowEmpty is set: identifiers pass
  // false and binary data passes true. For example, "0aF" fails and "0aFf" passes; the text is
  // returned unchanged, with its case as written.
  bool ok = s.size() % 2 == 0 && (allowEmpty || !s.empty());
  for (char c : s) ok = ok && std::isxdigit(static_cast<unsigned char>(c));
  if (!ok) Fail(path, "expected hexadecimal text, two digits a byte");
  return s;
}

std::string GuidOf(const Json& j, const std::string& path) {
  std::string s = Text(j, path);
  // Only the shape is checked: 38 characters, with braces and hyphens at the shape's positions and
  // hex digits everywhere else. The text is returned as written.
  const char* shape = "{hhhhhhhh-hhhh-hhhh-hhhh-hhhhhhhhhhhh}";
  bool ok = s.size() == 38;
  for (std::size_t i = 0; ok && i < s.size(); ++i)
    ok = shape[i] == 'h' ? std::isxdigit(static_cast<unsigned char>(s[i])) != 0 : s[i] == shape[i];
  if (!ok) Fail(path, "expected a property set \"{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}\"");
  return s;
}

// A value in the form the schema gives it.
mapi::PropValue ValueIn(schema::Form form, const Json& j, const std::string& path) {
  // Each form has exactly one JSON kind. Form::None breaks out of the switch and reaches the Fail
  // below.
  switch (form) {
    case schema::Form::Text:
      return Text(j, path);
    case schema::Form::Whole:
      return Long(j, path);
    case schema::Form::Boolean:
      return Bool(j, path);
    case schema::Form::Number:
      return Number(j, path);
    case schema::Form::DateTime:
      return DateOf(j, path);
    case schema::Form::Hex:
      return mapi::Binary{mapi::FromHex(HexOf(j, path, true))};
    case schema::Form::TextList: {
      mapi::StringList list;
      // Every element must be text; a failure names the element, e.g. "...value[1]".
      ForEach(j, path, [&](const Json& e, const std::string& ep) { list.push_back(Text(e, ep)); });
      return list;
    }
    case schema::Form::None:
      break;
  }
  Fail(path, "this value has no form in a mailbox file");
}

// A value of the property type.
mapi::PropValue ValueOf(const Json& j, std::int32_t type, const std::string& path) {
  // A type with no form is refused here, before the value is looked at, so the message names the
  // type's number.
  const auto form = schema::PropForm(type);
  if (form == schema::Form::None)
    Fail(path, "a property of type " + std::to_string(type) + " has no form in a mailbox file");
  return ValueIn(form, j, path);
}

// A value of the user-property type; an unset date is null.
com::Variant UserValue(const Json& j, std::int32_t type, const std::string& path) {
  // UserForm has a default branch, so it never gives Form::None. Null is taken only for a date;
  // for any other type, null fails in that form's reader.
  const auto form = schema::UserForm(type);
  if (form == schema::Form::DateTime && j.is_null()) return {};
  return ValueIn(form, j, path).ToVariant();
}

// ---- Building the store ----

class Loader {
 public:
  // One Loader serves every store of a file; m_Store and m_Defaults are reset by each ReadStore.
  explicit Loader(std::shared_ptr<mapi::Session> session) : m_Session(std::move(session)) {}

  // Both identifiers are read and checked for collisions before AddStore, so a clash is refused
  // before the store is added to the session.
  void ReadStore(Json& j, const std::string& path) {
    CheckKeys(j, path, schema::kStore);
    std::string name = ReqText(j, "name", path);
    std::string id;
    if (const Json* v = Member(j, "id")) id = HexOf(*v, At(path, "id"), false);
    Json* root = Member(j, "root");
    std::string rootPath = At(path, "root");
    if (root) CheckKeys(*root, rootPath, schema::kFolder);
    std::string rootId;
    if (const Json* v = root ? Member(*root, "id") : nullptr) rootId = HexOf(*v, At(rootPath, "id"), false);
    // FindStore sees stores added earlier in this file, which is how a duplicate store identifier
    // is caught.
    if (!id.empty() && m_Session->FindStore(id)) Fail(At(path, "id"), "another store has this identifier");
    if (!rootId.empty() && m_Session->IdInUse(rootId))
      Fail(At(rootPath, "id"), "another folder or item has this identifier");
    m_Store = m_Session->AddStore(name, id, rootId);
    // Default folder numbers are unique only within one store, so each store starts with an empty
    // set.
    m_Defaults.clear();

    // The store's named properties are read before any folder, ahead of the items that may add
    // more through NamedTag.
    ForEachIn(j, "namedProperties", path, [&](const Json& e, const std::string& ep) {
      CheckKeys(e, ep, schema::kNamedProperty);
      auto [guid, propName] = NamedKey(e, ep);
      auto before = m_Store->NamedProps().size();
      m_Store->NamedTag(guid, propName, true);
      // NamedTag with true adds a missing name; when the count does not grow, the name was already
      // in the store.
      if (m_Store->NamedProps().size() == before) Fail(ep, "this named property is listed twice");
    });
    // Without "root", the store keeps the root folder that AddStore made, under that folder's own
    // name.
    if (root) {
      auto folder = m_Store->RootFolder();
      if (const Json* v = Member(*root, "name")) folder->SetName(Text(*v, At(rootPath, "name")));
      ReadFolderBody(folder, *root, rootPath);
    }
  }

 private:
  std::pair<std::string, mapi::PropName> NamedKey(const Json& j, const std::string& path) {
    const Json* set = Member(j, "set");
    if (!set) Fail(path, "\"set\" is missing");
    std::string guid = GuidOf(*set, At(path, "set"));
    const Json* name = Member(j, "name");
    const Json* lid = Member(j, "lid");
    // Exactly one of the two is required: both, or neither, is refused.
    if ((name != nullptr) == (lid != nullptr)) Fail(path, "give either \"name\" or \"lid\"");
    if (name) {
      std::string n = Text(*name, At(path, "name"));
      if (n.empty()) Fail(At(path, "name"), "the name is empty");
      return {guid, mapi::PropName(n)};
    }
    // A lid goes through Long, so it has to fit in 32 bits.
    return {guid, mapi::PropName(Long(*lid, At(path, "lid")))};
  }

  std::int32_t ReadFolderType(const Json& j, const std::string& path) {
    const Json* v = Member(j, "type");
    // With no "type", a folder holds mail.
    return v ? schema::ByName(schema::kFolderTypes, Text(*v, At(path, "type")), At(path, "type"))
             : mapi::olMailItem;
  }

  void ReadFolder(const std::shared_ptr<mapi::Folder>& parent, Json& j, const std::string& path) {
    CheckKeys(j, path, schema::kFolder);
    std::string name = ReqText(j, "name", path);
    std::string id;
    if (const Json* v = Member(j, "id")) {
      id = HexOf(*v, At(path, "id"), false);
      // The identifier is checked before AddFolder, so a clash leaves no half-made folder behind.
      if (m_Session->IdInUse(id)) Fail(At(path, "id"), "another folder or item has this identifier");
    }
    ReadFolderBody(parent->AddFolder(name, ReadFolderType(j, path), id), j, path);
  }

  // Each item's values are let go of once the item is in the store: a large
  // folder is never held whole twice, as the file's values and as items.
  void ReadFolderBody(const std::shared_ptr<mapi::Folder>& folder, Json& j, const std::string& path) {
    // This check is for the root only (no parent): its type is fixed by the store, and a "type"
    // key must match it. Other folders get their type through AddFolder.
    if (Member(j, "type") && !folder->Parent())
      if (ReadFolderType(j, path) != folder->DefaultItemType())
        Fail(At(path, "type"), "a store's root folder holds mail");
    if (const Json* v = Member(j, "default")) {
      std::int32_t number = Long(*v, At(path, "default"));
      // insert fails on a second folder of this store that claims the same number.
      if (!m_Defaults.insert(number).second)
        Fail(At(path, "default"), "another folder of the store is default folder " + std::to_string(number));
      m_Store->SetDefaultFolder(number, folder);
    }
    ForEachIn(j, "fields", path, [&](const Json& e, const std::string& fp) {
      CheckKeys(e, fp, schema::kField);
      std::string name = ReqText(e, "name", fp);
      std::int32_t type = schema::ByName(schema::kUserPropTypes, ReqText(e, "type", fp), At(fp, "type"));
      if (name.empty()) Fail(At(fp, "name"), "the name is empty");
      // A new name is compared with com::IEquals against each field the folder already has.
      for (const auto& f : folder->UserFields())
        if (com::IEquals(f.Name, name)) Fail(At(fp, "name"), "the folder has this field already");
      folder->AddUserField(name, type);
    });
    ForEachIn(j, "items", path, [&](Json& e, const std::string& ip) {
      ReadItem(folder, e, ip);
      // The element is replaced by null rather than removed, so the list keeps its length and the
      // later indexes in paths stay right.
      e = nullptr;
    });
    // Subfolders are read after this folder's fields and items, depth first.
    ForEachIn(j, "folders", path, [&](Json& e, const std::string& fp) { ReadFolder(folder, e, fp); });
  }

  // An item of the folder, committed as it stands; an embedded item (no
  // folder) is returned uncommitted.
  std::shared_ptr<mapi::Message> ReadItem(const std::shared_ptr<mapi::Folder>& folder, const Json& j,
                                          const std::string& path) {
    CheckKeys(j, path, schema::kItem);
    std::string cls = ReqText(j, "class", path);
    if (cls.empty()) Fail(At(path, "class"), "the message class is empty");
    auto m = mapi::Message::Create(m_Store, folder, cls);
    // This is set before the fields, so a "Flags" field or a prop with the same identifier read
    // below replaces it.
    m->SetProp(mapi::PR_MESSAGE_FLAGS, mapi::PropValue());
    // Duplicates are keyed by property identifier, not by full tag, so the same identifier under
    // two types counts as twice. The class's identifier is seeded here because "class" already
    // sets it.
    std::set<std::uint32_t> seen{mapi::PropIdOf(mapi::PR_MESSAGE_CLASS)};
    auto once = [&seen](std::int32_t tag, const std::string& p) {
      if (!seen.insert(mapi::PropIdOf(tag)).second) Fail(p, "the item has this property already");
    };

    if (const Json* fields = Member(j, "fields")) {
      std::string p = At(path, "fields");
      if (!fields->is_object()) Fail(p, "expected an object");
      for (const auto& [key, value] : fields->items()) {
        std::string fp = At(p, key);
        const schema::Known* k = schema::FindKnown(key);
        if (!k) Fail(p, "unknown field \"" + key + "\"");
        mapi::PropValue v = ValueOf(value, k->Type, fp);
        // A known field with no fixed tag is a named property; it is resolved through the store
        // and added there when missing.
        std::int32_t tag = k->Tag != 0 ? k->Tag : m_Store->NamedTag(k->Guid, *k->Name, true);
        once(tag, fp);
        m->SetProp(mapi::MakeTag(mapi::PropIdOf(tag), k->Type), v);
      }
    }
    ForEachIn(j, "props", path, [&](const Json& e, const std::string& pp) {
      CheckKeys(e, pp, schema::kProp);
      std::int32_t type = schema::ByName(schema::kPropTypes, ReqText(e, "type", pp), At(pp, "type"));
      const Json* value = Member(e, "value");
      if (!value) Fail(pp, "\"value\" is missing");
      std::uint32_t id;
      if (const Json* idj = Member(e, "id")) {
        // An explicit id excludes every key of a named property.
        if (Member(e, "set") || Member(e, "name") || Member(e, "lid"))
          Fail(pp, "give either \"id\" or a named property");
        id = PropId(*idj, At(pp, "id"));
      } else {
        auto [guid, name] = NamedKey(e, pp);
        id = mapi::PropIdOf(m_Store->NamedTag(guid, name, true));
      }
      // The identifier and the type given in the file make the tag, so the type decides how the
      // value is read.
      std::int32_t tag = mapi::MakeTag(id, type);
      mapi::PropValue v = ValueOf(*value, type, At(pp, "value"));
      // The value is read first, so an ill-formed value is reported before a duplicate.
      once(tag, pp);
      m->SetProp(tag, v);
    });
    ForEachIn(j, "recipients", path, [&](const Json& e, const std::string& rp) {
      CheckKeys(e, rp, schema::kRecipient);
      mapi::Recipient r;
      r.Name = OptText(e, "name", rp);
      r.Address = OptText(e, "address", rp);
      r.AddressType = OptText(e, "addressType", rp);
      r.SmtpAddress = OptText(e, "smtp", rp);
      if (const Json* kind = Member(e, "kind"))
        r.Type = schema::ByName(schema::kRecipientKinds, Text(*kind, At(rp, "kind")), At(rp, "kind"));
      m->AddRecipient(std::move(r));
    });
    ForEachIn(j, "attachments", path, [&](const Json& e, const std::string& ap) {
      CheckKeys(e, ap, schema::kAttachment);
      mapi::Attachment a;
      a.DisplayName = OptText(e, "displayName", ap);
      a.FileName = OptText(e, "fileName", ap);
      if (const Json* v = Member(e, "type")) a.Type = Long(*v, At(ap, "type"));
      if (const Json* v = Member(e, "position")) a.Position = Long(*v, At(ap, "position"));
      if (const Json* v = Member(e, "data")) a.Data = mapi::FromHex(HexOf(*v, At(ap, "data"), true));
      if (const Json* v = Member(e, "item")) {
        // This is refused before the item is read; otherwise ReadItem, which handles ids only for
        // items with a folder, would pass over it without a word.
        if (Member(*v, "id")) Fail(At(At(ap, "item"), "id"), "an embedded item has no identifier");
        // The recursion is bounded by the parser's depth limit, since each level of embedding is
        // one more nested object.
        a.Embedded = ReadItem(nullptr, *v, At(ap, "item"));
      }
      m->AddAttachment(std::move(a));
    });
    ForEachIn(j, "links", path, [&](const Json& e, const std::string& lp) {
      CheckKeys(e, lp, schema::kLink);
      m->AddLink(mapi::LinkRef{OptText(e, "name", lp), OptText(e, "entryId", lp), OptText(e, "storeId", lp)});
    });
    ForEachIn(j, "userProperties", path, [&](const Json& e, const std::string& up) {
      CheckKeys(e, up, schema::kUserProperty);
      std::string name = ReqText(e, "name", up);
      std::int32_t type = schema::ByName(schema::kUserPropTypes, ReqText(e, "type", up), At(up, "type"));
      if (name.empty()) Fail(At(up, "name"), "the name is empty");
      // FindUserProp gives a negative value when the name is absent.
      if (m->FindUserProp(name) >= 0) Fail(At(up, "name"), "the item has this user property already");
      com::Variant value;
      // Without "value", the empty Variant is stored.
      if (const Json* v = Member(e, "value")) value = UserValue(*v, type, At(up, "value"));
      int index = m->AddUserProp(name, type, false);
      if (index < 0) Fail(up, "the user property could not be added");
      m->SetUserPropValue(static_cast<std::size_t>(index), value);
    });
    if (const Json* v = Member(j, "senderResolvable"))
      m->SetSenderResolvable(Bool(*v, At(path, "senderResolvable")));

    // Only items in a folder get an identifier and a Restore; an embedded item is returned as it
    // stands and goes into its attachment.
    if (folder) {
      if (const Json* v = Member(j, "id")) {
        std::string id = HexOf(*v, At(path, "id"), false);
        // The identifier is checked last, after all the content has been read, against every
        // folder and item of the session.
        if (m_Session->IdInUse(id)) Fail(At(path, "id"), "another folder or item has this identifier");
        m->AssignEntryID(id);
      }
      m->Restore();
    }
    return m;
  }

  // The text must be exactly "0x" and four hex digits: "0x001A" gives 26, and "0x1A" or "001A" is
  // refused.
  static std::uint32_t PropId(const Json& j, const std::string& path) {
    std::string s = Text(j, path);
    bool ok = s.size() == 6 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    for (std::size_t i = 2; ok && i < s.size(); ++i)
      ok = std::isxdigit(static_cast<unsigned char>(s[i])) != 0;
    if (!ok) Fail(path, "expected a property identifier \"0x0000\"");
    auto id = static_cast<std::uint32_t>(std::stoul(s.substr(2), nullptr, 16));
    // Identifiers in the named range, and zero, are refused, because named properties are given
    // through "set".
    if (id == 0 || id >= mapi::kFirstNamedId)
      Fail(path, "named properties are given by \"set\" and \"name\" or \"lid\"");
    if (id == mapi::PropIdOf(mapi::PR_ENTRYID))
      Fail(path, "the entry identifier is given by the item's \"id\"");
    if (id == mapi::PropIdOf(mapi::PR_MESSAGE_CLASS)) Fail(path, "the message class is given by \"class\"");
    return id;
  }

  // Each item and folder is checked against this session for identifier clashes.
  std::shared_ptr<mapi::Session> m_Session;
  // The store being read; every item's named tags resolve here.
  std::shared_ptr<mapi::Store> m_Store;
  // The default folder numbers already claimed in the current store.
  std::set<std::int32_t> m_Defaults;
};

}  // namespace

std::shared_ptr<mapi::Session> Read(std::string_view text) {
  // Duplicate keys, excess depth and raw zero bytes are refused here, before any content is
  // checked.
  Json doc = schema::Parse(text);
  CheckKeys(doc, "", schema::kDocument);
  const Json* format = Member(doc, "format");
  if (!format) Fail("", "\"format\" is missing: this is not a mailbox file");
  // The format is checked before a session exists; a format that is not a whole number is refused
  // by Long, under "format".
  if (Long(*format, "format") != schema::kFormat)
    Fail("format", "only format " + std::to_string(schema::kFormat) + " is known");

  // If anything below throws, the session is dropped with the exception, so none of the file is
  // kept.
  auto session = mapi::Session::Create();
  try {
    if (const Json* user = Member(doc, "user")) {
      CheckKeys(*user, "user", schema::kUser);
      session->SetCurrentUser(mapi::Session::User{
          OptText(*user, "name", "user"), OptText(*user, "smtp", "user"), OptText(*user, "x500", "user")});
    }
    Json* stores = Member(doc, "stores");
    if (!stores) Fail("", "\"stores\" is missing");
    Loader loader(session);
    // Stores are read in file order, and the first failure stops the whole read.
    ForEach(*stores, "stores", [&](Json& e, const std::string& sp) { loader.ReadStore(e, sp); });
  } catch (const com::Error& e) {
    // The checks above come first; whatever the store still refuses is reported as it is.
    throw MailboxFileError("the store refused the file: " + e.Description());
  }
  // The fault counts start from zero for the caller, whatever loading did to them.
  session->Faults().ResetCounts();
  return session;
}

std::shared_ptr<mapi::Session> LoadFile(const std::string& path) {
  std::string text;
  try {
    // The read error's text is passed on as it stands, with no path added here.
    text = WholeFile::Read(path);
  } catch (const std::runtime_error& e) {
    throw MailboxFileError(e.what());
  }
  try {
    return Read(text);
  } catch (const MailboxFileError& e) {
    // A content error gets the path in front, e.g. "box.json: stores[0]: \"name\" is missing".
    throw MailboxFileError(path + ": " + e.what());
  }
}

}  // namespace sandbox::MailboxJson
