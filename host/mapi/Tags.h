// Property types, the few property tags and property sets that the store and
// its callers use, and the store's error numbers.
#pragma once

#include <cstdint>

namespace mapi {

// Value types of a property tag (its low 16 bits).
enum PropType : std::int32_t {
  PT_UNSPECIFIED = 0,
  PT_NULL = 1,
  PT_INTEGER = 2,
  PT_LONG = 3,
  PT_SINGLE = 4,
  PT_DOUBLE = 5,
  PT_CURRENCY = 6,
  PT_APPTIME = 7,
  PT_ERROR = 10,
  PT_BOOLEAN = 11,
  PT_STRING8 = 30,
  PT_UNICODE = 31,
  PT_SYSTIME = 64,
  PT_CLSID = 72,
  PT_BINARY = 258,
  PT_ARRAY = 4096,
  PT_MV_STRING8 = PT_ARRAY | PT_STRING8,
  PT_MV_UNICODE = PT_ARRAY | PT_UNICODE,
};

constexpr std::int32_t MakeTag(std::uint32_t id, std::int32_t type) {
  return static_cast<std::int32_t>((id << 16) | (static_cast<std::uint32_t>(type) & 0xFFFFu));
}
constexpr std::uint32_t PropIdOf(std::int32_t tag) {
  return static_cast<std::uint32_t>(tag) >> 16;
}
constexpr std::int32_t PropTypeOf(std::int32_t tag) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(tag) & 0xFFFFu);
}

// Tags of the store's own properties.
constexpr std::int32_t PR_MESSAGE_CLASS = MakeTag(0x001A, PT_STRING8);
constexpr std::int32_t PR_SENSITIVITY = MakeTag(0x0036, PT_LONG);
constexpr std::int32_t PR_SUBJECT = MakeTag(0x0037, PT_STRING8);
constexpr std::int32_t PR_CLIENT_SUBMIT_TIME = MakeTag(0x0039, PT_SYSTIME);
constexpr std::int32_t PR_SENDER_NAME = MakeTag(0x0C1A, PT_STRING8);
constexpr std::int32_t PR_SENDER_ADDRTYPE = MakeTag(0x0C1E, PT_STRING8);
constexpr std::int32_t PR_SENDER_EMAIL_ADDRESS = MakeTag(0x0C1F, PT_STRING8);
constexpr std::int32_t PR_MESSAGE_DELIVERY_TIME = MakeTag(0x0E06, PT_SYSTIME);
constexpr std::int32_t PR_MESSAGE_FLAGS = MakeTag(0x0E07, PT_LONG);
constexpr std::int32_t PR_ENTRYID = MakeTag(0x0FFF, PT_BINARY);
constexpr std::int32_t PR_BODY = MakeTag(0x1000, PT_STRING8);
constexpr std::int32_t PR_DISPLAY_NAME = MakeTag(0x3001, PT_STRING8);
constexpr std::int32_t PR_CREATION_TIME = MakeTag(0x3007, PT_SYSTIME);
constexpr std::int32_t PR_LAST_MODIFICATION_TIME = MakeTag(0x3008, PT_SYSTIME);
constexpr std::int32_t PR_SEARCH_KEY = MakeTag(0x300B, PT_BINARY);
constexpr std::int32_t PR_IPM_WASTEBASKET_ENTRYID = MakeTag(0x35E3, PT_BINARY);
constexpr std::int32_t PR_SMTP_ADDRESS = MakeTag(0x39FE, PT_STRING8);

// PR_MESSAGE_FLAGS bits.
constexpr std::int32_t MSGFLAG_READ = 1;
constexpr std::int32_t MSGFLAG_UNSENT = 8;

// Identifiers from 0x8000 up are named properties, resolved per store.
constexpr std::uint32_t kFirstNamedId = 0x8000;

// The address property set of contacts, and the e-mail address properties 1 to 3 in it.
inline constexpr const char* PSETID_Address = "{00062004-0000-0000-C000-000000000046}";
constexpr std::int32_t kLidEmail1 = 0x8083;
constexpr std::int32_t kLidEmail2 = 0x8093;
constexpr std::int32_t kLidEmail3 = 0x80A3;

// The mail client's own property set: where it keeps the item fields that
// have no tag of their own (file-as name, categories, journal type...).
inline constexpr const char* PSETID_ClientFields = "{7C3B5E10-2A94-4F0D-8B6E-51C0D2A9E3F7}";

// Error numbers of the store, as the client and the library report them.
enum ErrNumber : std::int32_t {
  errNotFound = static_cast<std::int32_t>(0x8004010Fu),        // no object with that identifier
  errMovedOrDeleted = static_cast<std::int32_t>(0x8004010Au),  // the item has been moved or deleted
  errNetworkError = static_cast<std::int32_t>(0x80040115u),    // the folder cannot be reached
  errFail = static_cast<std::int32_t>(0x80004005u),            // unspecified failure
  errNoSupport = static_cast<std::int32_t>(0x80040102u),       // the object does not have that property
  errNoAccess = static_cast<std::int32_t>(0x80070005u),        // the store refuses the change
};

// Item types of the mail client (also the default item types of folders).
enum ItemType : std::int32_t {
  olMailItem = 0,
  olAppointmentItem = 1,
  olContactItem = 2,
  olTaskItem = 3,
  olJournalItem = 4,
  olNoteItem = 5,
  olPostItem = 6,
  olDistributionListItem = 7,
};

// Default-folder numbers.
enum DefaultFolder : std::int32_t {
  olFolderDeletedItems = 3,
  olFolderOutbox = 4,
  olFolderSentMail = 5,
  olFolderInbox = 6,
  olFolderCalendar = 9,
  olFolderContacts = 10,
  olFolderJournal = 11,
  olFolderNotes = 12,
  olFolderTasks = 13,
  olFolderDrafts = 16,
};

// User-property types.
enum UserPropertyType : std::int32_t {
  olText = 1,
  olNumber = 3,
  olDateTime = 5,
  olYesNo = 6,
  olDuration = 7,
  olKeywords = 11,
  olPercent = 12,
  olCurrency = 14,
  olInteger = 20,
};

// Attachment types.
enum AttachmentType : std::int32_t { olByValue = 1, olByReference = 4, olEmbeddeditem = 5 };

// Recipient types.
enum RecipientType : std::int32_t { olTo = 1, olCC = 2, olBCC = 3 };

}  // namespace mapi
