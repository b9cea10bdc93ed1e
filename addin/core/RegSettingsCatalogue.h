// The catalogue of settings, written once. Each row is one stored property of
// RegSettings; the rows stand in the order in which Read visits them. The
// class's members and accessors, Read, Save and every default come from here:
// a new setting is one new row here, its rows in the settings tests, and, if
// the user is to change it, its control on the options page (docs/guide.md,
// "Adding a setting", says what each takes).
//
// X(stretch, kept, type, property, stored as, default, accessors)
//   stretch    Read and Save visit the stretches in different orders (see
//              RegSettings.cpp), each stretch in the order of its rows.
//   kept       Local: always in this machine's registry. Shared: in the
//              enterprise settings file while that is in use, else in the
//              registry. LocalOverride: local, and True counts only where the
//              policy allows a local override.
//   type       bool, a number, an enumeration, std::string, or a list
//              (StringList, LongList).
//   stored as  the name under the settings key ("Logging\LogPath" is the
//              value "LogPath" of the subkey "Logging").
//   default    what a setting missing from storage reads as; Save deletes a
//              value equal to it instead of storing it. ListCount marks a
//              count: it has none, and Save always writes it. A list's column
//              is the count that says how many of its elements are read.
//   accessors  Plain: generated. Own: written in RegSettings.h.
#pragma once

// clang-format off
#define PLH_REGSETTINGS(X) \
  X(Logging,  Local,  std::string,    LogPath,                     "Logging\\LogPath",                     PLHGlobal::DefaultLogFolder(), Plain) \
  X(Logging,  Local,  LogLevels,      LogLevel,                    "Logging\\LogLevel",                    LogNone,                 Plain) \
  X(Logging,  Local,  bool,           LogReporting,                "Logging\\ErrorReporting",              false,                   Plain) \
  X(Logging,  Local,  std::int16_t,   LogMaxSizeKB,                "Logging\\MaxLogSizeKB",                2048,                    Plain) \
  X(Override, LocalOverride, bool,    DontUseEnterpriseSettings,   "DontUseEnterpriseSettings",            false,                   Plain) \
  X(Main,     Shared, bool,           RunJobsAsync,                "RunJobsAsync",                         true,                    Plain) \
  X(Main,     Shared, std::int32_t,   QueuedWorkTimeInterval,      "QueuedWorkTimeInterval",               10,                      Plain) \
  X(Main,     Shared, std::int32_t,   QueuedWorkTimechunk,         "QueuedWorkTimechunk",                  10,                      Plain) \
  X(Main,     Shared, bool,           ShowPLH2Buttons,             "ShowPLH2Buttons",                      false,                   Plain) \
  X(Main,     Shared, bool,           ShowPLH2ButtonsOnInspectors, "ShowPLH2ButtonsOnInspectors",          false,                   Plain) \
  X(Main,     Shared, bool,           NeverLoadToolbars,           "NeverLoadToolbars",                    false,                   Plain) \
  X(Main,     Shared, bool,           CacheContactFolders,         "Foldersets\\CacheContactFolders",      true,                    Plain) \
  X(Main,     Shared, bool,           KeepCacheSynched,            "Foldersets\\KeepCacheSynched",         true,                    Plain) \
  X(Main,     Shared, bool,           StopFillingCachesOnExit,     "Foldersets\\StopFillingCachesOnExit",  false,                   Plain) \
  X(Main,     Shared, bool,           UniqueEmailAddresses,        "Foldersets\\UniqueEmailAddresses",     true,                    Plain) \
  X(Main,     Shared, std::int16_t,   GetRowChunkSize,             "Foldersets\\GetRowChunkSize",          100,                     Plain) \
  /* The folderset lists are parallel: element i of each describes folderset i. */ \
  X(Main,     Shared, std::int32_t,   FoldersetCount,              "Foldersets\\Count",                    ListCount,               Plain) \
  X(Main,     Shared, StringList,     ContactFolderEntryIDs,       "Foldersets\\Contact\\EntryID",         FoldersetCount(),        Plain) \
  X(Main,     Shared, StringList,     ContactFolderStoreIDs,       "Foldersets\\Contact\\StoreID",         FoldersetCount(),        Plain) \
  X(Main,     Shared, StringList,     EmailFolderEntryIDs,         "Foldersets\\Email\\EntryID",           FoldersetCount(),        Plain) \
  X(Main,     Shared, StringList,     EmailFolderStoreIDs,         "Foldersets\\Email\\StoreID",           FoldersetCount(),        Plain) \
  X(Main,     Shared, StringList,     JournalFolderEntryIDs,       "Foldersets\\Journal\\EntryID",         FoldersetCount(),        Plain) \
  X(Main,     Shared, StringList,     JournalFolderStoreIDs,       "Foldersets\\Journal\\StoreID",         FoldersetCount(),        Plain) \
  X(Main,     Shared, StringList,     SharedCalendarEntryIDs,      "Foldersets\\SharedCalendar\\EntryID",  FoldersetCount(),        Plain) \
  X(Main,     Shared, StringList,     SharedCalendarStoreIDs,      "Foldersets\\SharedCalendar\\StoreID",  FoldersetCount(),        Plain) \
  X(Main,     Shared, StringList,     SharedJournalEntryIDs,       "Foldersets\\SharedJournal\\EntryID",   FoldersetCount(),        Plain) \
  X(Main,     Shared, StringList,     SharedJournalStoreIDs,       "Foldersets\\SharedJournal\\StoreID",   FoldersetCount(),        Plain) \
  X(Main,     Shared, StringList,     SharedTaskListEntryIDs,      "Foldersets\\SharedTaskList\\EntryID",  FoldersetCount(),        Plain) \
  X(Main,     Shared, StringList,     SharedTaskListStoreIDs,      "Foldersets\\SharedTaskList\\StoreID",  FoldersetCount(),        Plain) \
  X(Main,     Shared, LongList,       FoldersetFlags,              "Foldersets\\Flags",                    FoldersetCount(),        Plain) \
  X(Main,     Shared, MonitorMethods, MonitorMethod,               "Monitoring\\MonitoringMethod",         MonitorDefault,          Plain) \
  /* The monitored-folder lists are parallel in the same way. */ \
  X(Main,     Shared, std::int32_t,   MonitorFoldersCount,         "Monitoring\\Folders\\FolderCount",     ListCount,               Plain) \
  X(Main,     Shared, StringList,     MonitorFolderEntryIDs,       "Monitoring\\Folders\\EntryID",         MonitorFoldersCount(),   Plain) \
  X(Main,     Shared, StringList,     MonitorFolderStoreIDs,       "Monitoring\\Folders\\StoreID",         MonitorFoldersCount(),   Plain) \
  X(Main,     Shared, LongList,       MonitorFolderFlags,          "Monitoring\\Folders\\Flags",           MonitorFoldersCount(),   Plain) \
  X(Main,     Shared, bool,           AuditTrail,                  "AuditTrail",                           false,                   Plain) \
  X(Main,     Shared, bool,           KeepSharedCopiesUpToDate,    "KeepSharedCopiesUpToDate",             true,                    Plain) \
  X(Main,     Shared, bool,           KeepLoggedCopiesUpToDate,    "KeepLoggedCopiesUpToDate",             false,                   Plain) \
  X(Main,     Shared, std::int32_t,   MinAuditInterval,            "MinAuditInterval",                     20,                      Plain) \
  X(Main,     Shared, bool,           ScanInbox,                   "ScanInbox",                            true,                    Plain) \
  X(Main,     Shared, bool,           IgnoreItemsFromInternal,     "IgnoreItemsFromInternal",              true,                    Plain) \
  X(Contacts, Shared, std::string,    TrackedContactCategories,    "TrackedContactCategories",             "",                      Plain) \
  X(Contacts, Shared, bool,           IgnorePrivateContacts,       "IgnorePrivateContacts",                true,                    Plain) \
  X(Contacts, Shared, bool,           EnableBlanketDomain,         "EnableBlanketDomain",                  true,                    Plain) \
  X(Contacts, Shared, bool,           StripAttachments,            "StripAttachments",                     false,                   Plain) \
  X(Search,   Shared, bool,           SearchEmailAddresses,        "SearchEmailAddresses",                 true,                    Plain) \
  X(Search,   Shared, bool,           OnlySearchIfNoLinks,         "OnlySearchIfNoLinks",                  false,                   Plain) \
  X(Search,   Shared, bool,           UseRedemptionCopy,           "UseRedemptionCopy",                    true,                    Plain) \
  X(Search,   Shared, bool,           EditFolderFields,            "EditFolderFields",                     true,                    Plain) \
  X(Search,   Shared, bool,           MakeWorkingCopy,             "MakeWorkingCopy",                      false,                   Plain) \
  X(Tail,     Shared, bool,           AlwaysUseFolderFields,       "AlwaysUseFolderFields",                false,                   Plain) \
  X(Tail,     Shared, bool,           InboxIsOutgoingToo,          "InboxIsOutgoingToo",                   false,                   Plain) \
  X(Tail,     Shared, std::int32_t,   QuickscanOverlapHours,       "QuickscanOverlapHours",                0,                       Plain) \
  X(Tail,     Shared, std::int32_t,   ProcessingDelay,             "ProcessingDelay",                      2000,                    Own)
// clang-format on
