// The mailbox file's format, described once for its reader and its writer:
// the keys of each kind of object, the names the file gives the store's
// numbers, the well-known fields of an item, and the form a value of each
// property type takes.
//
// Keys are listed in the order the writer gives them; the reader takes them
// in any order and refuses any other. Keys marked * are required; the writer
// leaves out empty texts, empty lists and defaults.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/com/Date.h"
#include "host/mapi/PropName.h"
#include "sandbox/MailboxFileError.h"

namespace sandbox::MailboxSchema {

using Json = nlohmann::ordered_json;
using Keys = std::span<const std::string_view>;

inline constexpr int kFormat = 1;
// Deep enough for any real folder tree, shallow enough that nothing that walks
// the file or the store runs out of stack.
inline constexpr int kMaxDepth = 64;

// ---- The kinds of object ----

// The file: "format"* is 1; "user" is the profile's user; the first of
// "stores"* is the default store.
inline constexpr std::string_view kDocument[] = {"format", "user", "stores"};
inline constexpr std::string_view kUser[] = {"name", "smtp", "x500"};
// A store: "name"*, "id" (hex), "namedProperties" in identifier order (names
// that items use are added as they come), "root" (a folder whose "name"
// defaults to the store's).
inline constexpr std::string_view kStore[] = {"name", "id", "namedProperties", "root"};
// A named property: "set"* ("{GUID}") with either "name" (a text) or "lid"
// (a number).
inline constexpr std::string_view kNamedProperty[] = {"set", "name", "lid"};
// A folder: "name"*, "id" (hex), "type" (a folder type, default "mail"),
// "default" (the default-folder number, Inbox 6...), "fields", "items" and
// "folders" (lists).
inline constexpr std::string_view kFolder[] = {"name", "id", "type", "default", "fields", "items", "folders"};
// A folder's field: "name"*, "type"* (a user-property type).
inline constexpr std::string_view kField[] = {"name", "type"};
// An item: "class"* ("IPM.Note"...), "id" (hex; none for an embedded item),
// "fields" (an object of the well-known fields below), "props",
// "recipients", "attachments", "links", "userProperties" (lists),
// "senderResolvable" (false, or left out).
inline constexpr std::string_view kItem[] = {"class",           "id",          "fields", "props",
                                             "recipients",      "attachments", "links",  "userProperties",
                                             "senderResolvable"};
// A property: "id" ("0x0E07") or "set" with "name" or "lid", then "type"*
// ("PT_LONG"...) and "value"*.
inline constexpr std::string_view kProp[] = {"id", "set", "name", "lid", "type", "value"};
// A recipient: "kind" is a recipient kind, default "to".
inline constexpr std::string_view kRecipient[] = {"name", "address", "addressType", "smtp", "kind"};
// An attachment: "type" 1 (by value, the default), 4 or 5; "data" (hex);
// "item" (an embedded item).
inline constexpr std::string_view kAttachment[] = {"displayName", "fileName", "type",
                                                   "position",    "data",     "item"};
inline constexpr std::string_view kLink[] = {"name", "entryId", "storeId"};
// A user property: "name"*, "type"*, "value".
inline constexpr std::string_view kUserProperty[] = {"name", "type", "value"};

// ---- Names the file uses for the store's numbers ----

struct Named {
  const char* Name;
  std::int32_t Value;
};

extern const std::vector<Named> kFolderTypes;
extern const std::vector<Named> kUserPropTypes;
extern const std::vector<Named> kRecipientKinds;
extern const std::vector<Named> kPropTypes;

// The value of a name; MailboxFileError at `where` naming every name known.
std::int32_t ByName(const std::vector<Named>& table, const std::string& name, const std::string& where);
// The name of a value; none when the file has no name for it.
const char* NameOf(const std::vector<Named>& table, std::int32_t value);

// ---- The well-known properties an item's "fields" holds ----

struct Known {
  std::string Key;
  std::int32_t Tag;  // a tag of its own, or 0 for a named property
  std::string Guid;
  std::optional<mapi::PropName> Name;
  std::int32_t Type;
};

// In the order the writer gives them: Subject, SenderName,
// SenderEmailAddress, SenderAddressType, SenderSmtpAddress, SentOn,
// ReceivedTime, CreationTime, LastModificationTime, Flags, Sensitivity,
// FullName, FileAs, CompanyName, BusinessAddress, Email1Address..Email3Address,
// Companies, Categories, Type (journal), Ownership, Delegator, Owner, Body. A
// property that is absent from the file is absent from the item (a new item's
// unsent flag included).
const std::vector<Known>& KnownFields();
const Known* FindKnown(std::string_view key);

// ---- Values ----

// The form of a value in the file: texts, whole numbers, numbers, true or
// false, "yyyy-mm-dd hh:nn:ss" (to the whole second, as the clock gives
// them), hexadecimal text, lists of texts.
enum class Form { None, Text, Whole, Number, Boolean, DateTime, Hex, TextList };

// By property type: PT_STRING8 and PT_UNICODE texts, PT_INTEGER and PT_LONG
// whole numbers, PT_SINGLE, PT_DOUBLE, PT_CURRENCY and PT_APPTIME numbers,
// PT_BOOLEAN true or false, PT_SYSTIME dates, PT_BINARY hex, PT_MV_STRING8
// and PT_MV_UNICODE lists of texts; None for any other type.
Form PropForm(std::int32_t propType);
// By user-property type: "text" and "keywords" texts, "yesno" true or false,
// "datetime" dates (null when unset), "integer" whole numbers, the others
// ("number", "duration", "percent", "currency") numbers.
Form UserForm(std::int32_t userType);

// The date a text in the file stands for; none for a text that is not one.
std::optional<com::Date> DateOfText(const std::string& text);
// The latest date and time a file can hold: 9999-12-31 23:59:59. The
// earliest is 0100-01-01 00:00:00.
com::Date LastDate();
com::Date FirstDate();

// ---- Reading ----

// The JSON of a mailbox file or of a part of one; MailboxFileError when it is
// not valid JSON (a raw zero byte anywhere in it included, named by its
// offset; inside a text one is written \u0000), when an object holds a key
// twice (the parser would keep one of them silently), or when it nests deeper
// than kMaxDepth levels (refused as it is read, before anything walks it). Its time grows in line with the
// text, however many items one folder holds.
Json Parse(std::string_view text);
// The place ("stores[0].root.folders[2]") of the first value of a whole file
// that Parse would find nested deeper than kMaxDepth levels; none when
// there is none.
std::optional<std::string> TooDeep(const Json& file);

// ---- Errors ----

// Refuses the file, or the store being written, at `where` ("stores[0].root"
// or "store \"Box\", folder \"Inbox\"").
[[noreturn]] void Fail(const std::string& where, const std::string& what);

}  // namespace sandbox::MailboxSchema
