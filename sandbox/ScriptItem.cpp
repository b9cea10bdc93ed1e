#include "sandbox/ScriptItem.h"

#include <nlohmann/json.hpp>
#include <string>

#include "host/mapi/Folder.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"
#include "sandbox/MailboxJson.h"
#include "sandbox/MailboxSchema.h"

namespace sandbox::ScriptItem {

namespace {

using Json = MailboxSchema::Json;

const char kWhere[] = "stores[0].root.items[0]";

// Read as the mailbox reader reads a file: no key twice in an object, and
// nothing nested too deep to be walked.
Json ParseObject(std::string_view json, const std::string& what) {
  Json j;
  try {
    j = MailboxSchema::Parse(json);
  } catch (const MailboxFileError& e) {
    throw MailboxFileError(what + ": " + e.what());
  }
  if (!j.is_object()) throw MailboxFileError(what + ": not a JSON object");
  return j;
}

// The item read as the only item of a mailbox of its own, so that the reader
// checks it as it checks a mailbox file's items; its places are named from
// the item on.
Item ReadWrapped(const Json& item, const std::string& what) {
  Json doc = {{"format", 1}, {"stores", Json::array({{{"name", "script"}, {"root", {{"name", "script"}}}}})}};
  doc["stores"][0]["root"]["items"] = Json::array({item});
  std::shared_ptr<mapi::Session> holder;
  try {
    holder = MailboxJson::Read(doc.dump());
  } catch (const MailboxFileError& e) {
    std::string text = e.what();
    if (auto at = text.find(kWhere); at != std::string::npos)
      text.replace(at, sizeof kWhere - 1, what);
    else
      text = what + ": " + text;  // of the whole, such as its depth once wrapped
    throw MailboxFileError(text);
  }
  return Item{holder, holder->DefaultStore()->RootFolder()->Messages().front()};
}

}  // namespace

Item Read(std::string_view json) {
  return ReadWrapped(ParseObject(json, "item"), "item");
}

Fields ReadFields(std::string_view json) {
  const Json fields = ParseObject(json, "fields");
  std::vector<const mapi::ItemFields::Field*> named;
  for (const auto& [name, value] : fields.items()) {
    const auto* field = mapi::ItemFields::Find(name);
    if (!field) throw MailboxFileError("fields." + name + ": not a field the client sets by name");
    named.push_back(field);
  }
  Item carrier;
  try {
    carrier = ReadWrapped(Json{{"class", "IPM.Note"}, {"fields", fields}}, "item");
  } catch (const MailboxFileError& e) {
    std::string text = e.what();
    if (text.starts_with("item.")) text.erase(0, 5);
    if (text.starts_with("item: ")) text.replace(0, 4, "fields");
    throw MailboxFileError(text);
  }
  Fields out;
  for (const auto* field : named) out.emplace_back(field, mapi::ItemFields::Get(*carrier.Message, *field));
  return out;
}

}  // namespace sandbox::ScriptItem
