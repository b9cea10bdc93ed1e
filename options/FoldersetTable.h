// The foldersets of a settings object as one table. The settings keep them
// in thirteen parallel lists, entry i of each describing folderset i; the
// page and its dialogs edit whole rows of this table and write the table
// back in one go, so a failure half-way never leaves a folderset's shared
// folders or flags beside another folderset's contact folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "options/Settings.h"

namespace options {

struct Folderset {
  std::string ContactFolderEntryID, ContactFolderStoreID;
  std::string EmailFolderEntryID, EmailFolderStoreID;
  std::string JournalFolderEntryID, JournalFolderStoreID;
  std::string SharedCalendarEntryID, SharedCalendarStoreID;
  std::string SharedJournalEntryID, SharedJournalStoreID;
  std::string SharedTaskListEntryID, SharedTaskListStoreID;
  std::int32_t FoldersetFlags = 0;  // 1: log routed items; 2: leave a personal copy

  bool operator==(const Folderset&) const = default;
};

using FoldersetTable = std::vector<Folderset>;

// The settings' foldersets, position i - 1 holding folderset i. Lists that
// are not all FoldersetCount long raise error 9 with a description and
// nothing is read.
FoldersetTable ReadFoldersets(const Settings& settings);
// Replaces the settings' thirteen lists and FoldersetCount with the table.
// The new lists are built first; only then are they handed over.
void WriteFoldersets(const Settings& settings, const FoldersetTable& table);

}  // namespace options
