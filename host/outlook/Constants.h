// Numbers of the mail client's object model.
#pragma once

#include <cstdint>

#include "host/mapi/Tags.h"

namespace ol {

using mapi::ItemType;
using mapi::olAppointmentItem;
using mapi::olContactItem;
using mapi::olDistributionListItem;
using mapi::olJournalItem;
using mapi::olMailItem;
using mapi::olNoteItem;
using mapi::olPostItem;
using mapi::olTaskItem;

using mapi::olFolderCalendar;
using mapi::olFolderContacts;
using mapi::olFolderDeletedItems;
using mapi::olFolderDrafts;
using mapi::olFolderInbox;
using mapi::olFolderJournal;
using mapi::olFolderNotes;
using mapi::olFolderOutbox;
using mapi::olFolderSentMail;
using mapi::olFolderTasks;

using mapi::olByValue;
using mapi::olEmbeddeditem;
using mapi::olText;
using mapi::olYesNo;

enum SaveMode : std::int32_t { olSave = 0, olDiscard = 1, olPromptForSave = 2 };
enum WindowState : std::int32_t { olMaximized = 0, olMinimized = 1, olNormalWindow = 2 };
enum Sensitivity : std::int32_t { olNormal = 0, olPersonal = 1, olPrivate = 2, olConfidential = 3 };
enum FolderDisplayMode : std::int32_t { olFolderDisplayNormal = 0, olFolderDisplayFolderOnly = 1 };

enum ErrNumber : std::int32_t {
  // Access to address fields refused by the user (the security prompt).
  errAddressAccessRefused = 287,
  // A filter or a sort field the client cannot understand.
  errCannotParse = static_cast<std::int32_t>(0x80020009u),
};

}  // namespace ol
