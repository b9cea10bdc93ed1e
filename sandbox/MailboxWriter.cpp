// Writing a store session as a mailbox file (MailboxJson.h).
#include <cmath>
#include <cstdio>
#include <map>
#include <type_traits>

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/mapi/Folder.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"
#include "host/mapi/Tags.h"
#include "sandbox/MailboxJson.h"
#include "sandbox/MailboxSchema.h"
#include "sandbox/WholeFile.h"

namespace sandbox::MailboxJson {

namespace {

namespace schema = MailboxSchema;
using schema::Fail;
using schema::Json;

// Writes the elements of a range as the list under key, one value each from
// make(element, its number from 1); an empty range writes nothing.
template <class Range, class F>
void PutList(Json& j, const char* key, const Range& range, F&& make) {
  // An empty range leaves the key out entirely, as the schema says the writer leaves out empty
  // lists.
  if (range.empty()) return;
  Json list = Json::array();
  std::size_t number = 0;
  // The number is raised before use, so the first element gets 1; callers use it to name places
  // such as "item 1".
  for (const auto& e : range) list.push_back(make(e, ++number));
  j[key] = std::move(list);
}

// A text, unless it is empty.
void PutText(Json& j, const char* key, const std::string& text) {
  if (!text.empty()) j[key] = text;
}

// A value (a property's or a user property's) in the form the schema gives
// it; `holder` names what holds a value of another kind.
template <class Value>
Json ValueJson(schema::Form form, const Value& v, const std::string& where, const char* holder) {
  // Each form takes only the one variant alternative it names. A value holding any other
  // alternative breaks out of the switch and reaches the Fail at the end.
  const auto& x = v.value();
  switch (form) {
    case schema::Form::Text:
      if (auto s = std::get_if<std::string>(&x)) return *s;
      break;
    case schema::Form::Whole:
      if (auto i = std::get_if<std::int32_t>(&x)) return *i;
      break;
    case schema::Form::Boolean:
      if (auto b = std::get_if<bool>(&x)) return *b;
      break;
    case schema::Form::Number:
      if (auto d = std::get_if<double>(&x)) {
        // NaN and infinities are refused, since the file has no form for them.
        if (!std::isfinite(*d)) Fail(where, "a number that is not finite has no form in a mailbox file");
        return *d;
      }
      break;
    case schema::Form::DateTime:
      if (auto d = std::get_if<com::Date>(&x)) {
        std::string s = d->ToIso();
        // The date is checked by reading its text back. A date outside FirstDate..LastDate is
        // refused here, at its own place, rather than when the file is read.
        if (!schema::DateOfText(s)) Fail(where, "the date " + s + " has no form in a mailbox file");
        return s;
      }
      break;
    case schema::Form::Hex:
      // Hex and text lists exist only for store properties. For a com::Variant these branches
      // compile away, and UserForm never gives these forms.
      if constexpr (std::is_same_v<Value, mapi::PropValue>)
        if (auto b = std::get_if<mapi::Binary>(&x)) return mapi::ToHex(b->bytes);
      break;
    case schema::Form::TextList:
      if constexpr (std::is_same_v<Value, mapi::PropValue>)
        if (auto l = std::get_if<mapi::StringList>(&x)) return *l;
      break;
    case schema::Form::None:
      break;
  }
  // Reached for Form::None and for any mismatch between value and type. Fail does not return, so
  // no value is needed after it.
  Fail(where, std::string("the ") + holder + " holds a value of another kind than its type");
}

Json WriteValue(const mapi::PropValue& v, std::int32_t type, const std::string& where) {
  const auto form = schema::PropForm(type);
  if (form == schema::Form::None)
    Fail(where, "a property of type " + std::to_string(type) + " has no form in a mailbox file");
  return ValueJson(form, v, where, "property");
}

Json WriteUserValue(const com::Variant& v, std::int32_t type, const std::string& where) {
  const auto form = schema::UserForm(type);
  // An unset date user property is written as null, which is the form UserForm gives it.
  if (form == schema::Form::DateTime && v.IsEmpty()) return nullptr;
  return ValueJson(form, v, where, "user property");
}

std::string PropIdText(std::uint32_t id) {
  char buf[16];
  // Gives at least four upper-case hex digits: 0xE07 becomes "0x0E07", and a wider id gets more
  // digits.
  std::snprintf(buf, sizeof buf, "0x%04X", id);
  return buf;
}

// The set and the name or number of a named property.
void PutNamed(Json& j, const mapi::Store::NamedEntry& named) {
  j["set"] = named.Guid;
  // A named property carries either "lid" or "name", never both, matching kNamedProperty.
  if (named.Name.IsNumber)
    j["lid"] = named.Name.Id;
  else
    j["name"] = named.Name.Name;
}

class Writer {
 public:
  Json WriteStore(const mapi::Store& store) {
    std::string where = "store \"" + store.Name() + "\"";
    Json j;
    j["name"] = store.Name();
    j["id"] = store.StoreID();
    PutList(j, "namedProperties", store.NamedProps(), [](const auto& e, std::size_t) {
      Json n;
      PutNamed(n, e);
      return n;
    });

    // Each default folder is mapped to its number before the tree is walked. WriteFolder counts
    // the ones it meets, and a shortfall means one lies outside the root's tree.
    m_Defaults.clear();
    std::size_t live = 0;
    for (const auto& [number, weak] : store.DefaultFolders()) {
      auto f = weak.lock();
      // Expired default-folder links are skipped and not counted in live.
      if (!f) continue;
      ++live;
      auto [it, added] = m_Defaults.emplace(f.get(), number);
      // One folder holding two default numbers is refused, since a folder has only one "default"
      // key.
      if (!added)
        Fail(where, "the folder \"" + f->Name() + "\" is default folder " + std::to_string(it->second) +
                        " and " + std::to_string(number));
    }
    m_DefaultsWritten = 0;
    // Must be set before WriteFolder, which reads it (as KnownFor does) for the store's name and
    // named properties.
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
    // The root's name is left out when it matches the store's, since the reader gives the root the
    // store's name by default.
    if (!root || f.Name() != m_Store->Name()) j["name"] = f.Name();
    j["id"] = f.EntryID();
    // Mail, the default type, is not written.
    if (f.DefaultItemType() != mapi::olMailItem) {
      const char* type = schema::NameOf(schema::kFolderTypes, f.DefaultItemType());
      if (!type)
        Fail(where, "the folder's item type " + std::to_string(f.DefaultItemType()) + " has no name");
      j["type"] = type;
    }
    if (auto it = m_Defaults.find(&f); it != m_Defaults.end()) {
      j["default"] = it->second;
      ++m_DefaultsWritten;
    }
    PutList(j, "fields", f.UserFields(), [&](const auto& uf, std::size_t) {
      const char* type = schema::NameOf(schema::kUserPropTypes, uf.Type);
      if (!type) Fail(where, "the field \"" + uf.Name + "\" has a type without a name");
      return Json{{"name", uf.Name}, {"type", type}};
    });
    PutList(j, "items", f.Messages(), [&](const auto& m, std::size_t number) {
      return WriteItem(*m, where + ", item " + std::to_string(number));
    });
    PutList(j, "folders", f.Folders(),
            [&](const auto& sub, std::size_t) { return WriteFolder(*sub, where); });
    return j;
  }

  // A known field matches only when its type matches too. A known tag matches by property id; a
  // named one (tag 0) matches by GUID, compared case-insensitively, and by name key. A property
  // with a known id but another type falls through to "props".
  const schema::Known* KnownFor(std::uint32_t id, std::int32_t type) const {
    const mapi::Store::NamedEntry* named = id >= mapi::kFirstNamedId ? m_Store->NamedById(id) : nullptr;
    for (const auto& k : schema::KnownFields()) {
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

    // The known fields are gathered first and written afterwards in KnownFields order, so the file
    // follows the schema's order rather than the store's property order.
    std::map<const schema::Known*, Json> known;
    Json props = Json::array();
    for (const auto& [id, entry] : m.Props()) {
      const auto& [type, value] = entry;
      // The message class is skipped here because it is written as "class".
      if (id == mapi::PropIdOf(mapi::PR_MESSAGE_CLASS)) continue;
      std::string pw = where + ", property " + PropIdText(id);
      if (const schema::Known* k = KnownFor(id, type)) {
        known[k] = WriteValue(value, type, pw);
        continue;
      }
      const char* typeName = schema::NameOf(schema::kPropTypes, type);
      if (!typeName)
        Fail(pw, "a property of type " + std::to_string(type) + " has no form in a mailbox file");
      Json p;
      if (id >= mapi::kFirstNamedId) {
        const auto* named = m_Store->NamedById(id);
        // A named id with no entry in the store's named-property table cannot be written, so it is
        // refused.
        if (!named) Fail(pw, "the named property has no name in the store");
        PutNamed(p, *named);
      } else {
        p["id"] = PropIdText(id);
      }
      p["type"] = typeName;
      p["value"] = WriteValue(value, type, pw);
      props.push_back(std::move(p));
    }
    if (!known.empty()) {
      Json fields = Json::object();
      for (const auto& k : schema::KnownFields())
        if (auto it = known.find(&k); it != known.end()) fields[k.Key] = it->second;
      j["fields"] = std::move(fields);
    }
    if (!props.empty()) j["props"] = std::move(props);

    PutList(j, "recipients", m.Recipients(), [&](const mapi::Recipient& r, std::size_t) {
      Json e = Json::object();
      PutText(e, "name", r.Name);
      PutText(e, "address", r.Address);
      PutText(e, "addressType", r.AddressType);
      PutText(e, "smtp", r.SmtpAddress);
      // "to" is the default kind and is left out.
      if (r.Type != mapi::olTo) {
        const char* kind = schema::NameOf(schema::kRecipientKinds, r.Type);
        if (!kind)
          Fail(where, "a recipient of type " + std::to_string(r.Type) + " has no form in a mailbox file");
        e["kind"] = kind;
      }
      return e;
    });
    PutList(j, "attachments", m.Attachments(), [&](const mapi::Attachment& a, std::size_t number) {
      Json e = Json::object();
      PutText(e, "displayName", a.DisplayName);
      PutText(e, "fileName", a.FileName);
      if (a.Type != mapi::olByValue) e["type"] = a.Type;
      if (a.Position != 0) e["position"] = a.Position;
      if (!a.Data.empty()) e["data"] = mapi::ToHex(a.Data);
      // An embedded item is written recursively, its place named by its attachment's number from
      // 1.
      if (a.Embedded) e["item"] = WriteItem(*a.Embedded, where + ", attachment " + std::to_string(number));
      return e;
    });
    PutList(j, "links", m.Links(), [](const mapi::LinkRef& l, std::size_t) {
      Json e = Json::object();
      PutText(e, "name", l.Name);
      PutText(e, "entryId", l.EntryID);
      PutText(e, "storeId", l.StoreID);
      return e;
    });
    PutList(j, "userProperties", m.UserProps(), [&](const mapi::UserProp& u, std::size_t) {
      std::string uw = where + ", user property \"" + u.Name + "\"";
      const char* type = schema::NameOf(schema::kUserPropTypes, u.Type);
      if (!type) Fail(uw, "the type " + std::to_string(u.Type) + " has no name");
      return Json{{"name", u.Name}, {"type", type}, {"value", WriteUserValue(u.Value, u.Type, uw)}};
    });
    // Only false is written; true is the default.
    if (!m.SenderResolvable()) j["senderResolvable"] = false;
    return j;
  }

  // Set per store by WriteStore; valid only while that store is being written.
  const mapi::Store* m_Store = nullptr;
  // Cleared for each store, so the defaults of one store never leak into the next.
  std::map<const mapi::Folder*, std::int32_t> m_Defaults;
  std::size_t m_DefaultsWritten = 0;
};

// The session's stores as the file's JSON.
Json Document(const mapi::Session& session) {
  Json doc;
  doc["format"] = schema::kFormat;
  const auto& u = session.CurrentUser();
  Json user = Json::object();
  PutText(user, "name", u.Name);
  PutText(user, "smtp", u.SmtpAddress);
  PutText(user, "x500", u.X500Address);
  // The user object is left out when all three of its texts are empty.
  if (!user.empty()) doc["user"] = std::move(user);
  Json stores = Json::array();
  Writer writer;
  for (const auto& store : session.Stores()) stores.push_back(writer.WriteStore(*store));
  doc["stores"] = std::move(stores);
  // The reader refuses a file too deep without saying where: here it is said.
  if (const auto place = schema::TooDeep(doc))
    Fail(*place, "it would nest deeper than " + std::to_string(schema::kMaxDepth) +
                     " levels, which no mailbox file may");
  return doc;
}

// The document's text; the document, handed over whole, goes with the call.
std::string Dump(Json doc) {
  try {
    // nlohmann throws when it dumps a text that is not valid UTF-8; that throw becomes a
    // MailboxFileError here.
    return doc.dump(2) + "\n";
  } catch (const Json::exception&) {
    throw MailboxFileError("a text in the store is not valid UTF-8");
  }
}

}  // namespace

std::string Write(const mapi::Session& session) {
  std::string text = Dump(Document(session));
  // Written only as the reader takes it: a file that would not load again
  // is no file to replace a mailbox with. The document is gone by now, so
  // that the store read back does not come on top of it.
  try {
    // The parsed result is discarded; only whether Read throws matters.
    Read(text);
  } catch (const MailboxFileError& e) {
    throw MailboxFileError(std::string("it would not load again: ") + e.what());
  }
  return text;
}

void SaveFile(const mapi::Session& session, const std::string& path) {
  std::string text;
  try {
    text = Write(session);
  } catch (const MailboxFileError& e) {
    // The error is prefixed with the file's path, so the message says which file would not be
    // written.
    throw MailboxFileError(path + ": " + e.what());
  }
  // Whole or not at all: a write that fails half-way leaves the file as it was.
  try {
    WholeFile::Write(path, text);
  } catch (const std::runtime_error& e) {
    // A failed write is reported as a MailboxFileError, like the other failures of this call.
    throw MailboxFileError(e.what());
  }
}

}  // namespace sandbox::MailboxJson
