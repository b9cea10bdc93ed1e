// Mailbox files: the message store as JSON, read into a new store session and
// written back from one. Reading is strict: a key that is not listed here, a
// value of the wrong kind, a duplicate key, identifier or property, or
// nesting deeper than 64 levels is refused with a MailboxFileError that names
// the place ("stores[0].root.folders[3].items[1].fields.SentOn: ..."), and
// nothing of the file is kept. Writing gives one canonical text: loading it
// and writing again gives the same bytes.
//
// The format (keys marked * are required; the writer leaves out empty texts,
// empty lists and defaults):
//
//   { "format"*: 1,
//     "user": { "name", "smtp", "x500" },          the profile's user
//     "stores"*: [ store... ] }                     the first is the default store
//   store:  { "name"*, "id": hex,
//             "namedProperties": [ { "set"*: "{GUID}", "name": text | "lid": number }... ],
//                 (in identifier order; names that items use are added as they come)
//             "root": folder }                      its "name" defaults to the store's
//   folder: { "name"*, "id": hex, "type": "mail" (default) | "appointment" | "contact" | "task" |
//                 "journal" | "note" | "post" | "distlist",
//             "default": number,                    default-folder number (Inbox 6...)
//             "fields": [ { "name"*, "type"*: user-property type }... ],
//             "items": [ item... ], "folders": [ folder... ] }
//   item:   { "class"*: "IPM.Note"..., "id": hex (none for an embedded item),
//             "fields": { name: value },            the well-known properties below
//             "props": [ { "id": "0x0E07" | "set": "{GUID}" with "name" or "lid",
//                          "type"*: "PT_LONG"..., "value"* }... ],
//             "recipients": [ { "name", "address", "addressType", "smtp",
//                               "kind": "to" (default) | "cc" | "bcc" }... ],
//             "attachments": [ { "displayName", "fileName", "type": 1 (default, by value) | 4 | 5,
//                                "position", "data": hex, "item": item }... ],
//             "links": [ { "name", "entryId", "storeId" }... ],
//             "userProperties": [ { "name"*, "type"*, "value" }... ],
//             "senderResolvable": false }
//
// Well-known fields: Subject, SenderName, SenderEmailAddress, SenderAddressType,
// SenderSmtpAddress, SentOn, ReceivedTime, CreationTime, LastModificationTime,
// Flags, Sensitivity, FullName, FileAs, CompanyName, BusinessAddress,
// Email1Address..Email3Address, Companies, Categories, Type (journal), Ownership,
// Delegator, Owner, Body. A property that is absent from the file is absent
// from the item (a new item's unsent flag included).
//
// Values by property type: texts for PT_STRING8 and PT_UNICODE, whole numbers
// for PT_INTEGER and PT_LONG, numbers for PT_SINGLE, PT_DOUBLE, PT_CURRENCY and
// PT_APPTIME, true/false for PT_BOOLEAN, "yyyy-mm-dd hh:nn:ss" for PT_SYSTIME
// (to the whole second, as the clock gives them), hexadecimal text for
// PT_BINARY, lists of texts for PT_MV_STRING8 and PT_MV_UNICODE. User-property
// types: "text", "number", "datetime" (null when unset), "yesno", "duration",
// "keywords", "percent", "currency", "integer".
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "sandbox/MailboxFileError.h"

namespace mapi {
class Session;
}

namespace sandbox::MailboxJson {

// A new session holding the stores of the text; MailboxFileError when the text
// is not a mailbox file.
std::shared_ptr<mapi::Session> Read(std::string_view text);
// The session's stores as a mailbox file; MailboxFileError when something in
// them has no form in the file (a property type without one, a folder that is
// the default folder for two numbers...).
std::string Write(const mapi::Session& session);

// The same on files; the error texts start with the file's path.
std::shared_ptr<mapi::Session> LoadFile(const std::string& path);
void SaveFile(const mapi::Session& session, const std::string& path);

}  // namespace sandbox::MailboxJson
