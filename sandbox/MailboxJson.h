// Mailbox files: the message store as JSON, read into a new store session and
// written back from one. Reading is strict: a key that the format does not list, a
// value of the wrong kind, a duplicate key, identifier or property, a raw
// zero byte (named by its offset), or nesting deeper than 64 levels is
// refused with a MailboxFileError that names the place
// ("stores[0].root.folders[3].items[1].fields.SentOn: ..."), and nothing of
// the file is kept. Writing gives one canonical text: loading it
// and writing again gives the same bytes. MailboxSchema.h describes the
// format; MailboxReader.cpp and MailboxWriter.cpp follow it.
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
// the default folder for two numbers, folders nested deeper than 64
// levels...): a file that Read would refuse is never written.
std::string Write(const mapi::Session& session);

// The same on files; the error texts start with the file's path.
std::shared_ptr<mapi::Session> LoadFile(const std::string& path);
void SaveFile(const mapi::Session& session, const std::string& path);

}  // namespace sandbox::MailboxJson
