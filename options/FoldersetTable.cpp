/*
 * Converts between the settings' parallel per-folderset lists and a table of Folderset rows.
 * ReadFoldersets checks each list's length against FoldersetCount before copying its entries into
 * the rows. WriteFoldersets builds every new list from the table before handing any to the
 * settings, then sets the count. Both walk kTextColumns in the same order, so each list name stays
 * paired with its field through one member pointer.
 */
#include "options/FoldersetTable.h"

#include <memory>

#include "host/com/Collection.h"
#include "host/com/CollectionObject.h"
#include "host/com/Error.h"

namespace options {

namespace {

// The thirteen lists by their names in the settings, with the column of a
// row each one holds.
struct TextColumn {
  const char* list;
  // Member pointer applied to a row with .*, so one loop serves every text column.
  std::string Folderset::*field;
};
constexpr TextColumn kTextColumns[] = {
    {"ContactFolderEntryIDs", &Folderset::ContactFolderEntryID},
    {"ContactFolderStoreIDs", &Folderset::ContactFolderStoreID},
    {"EmailFolderEntryIDs", &Folderset::EmailFolderEntryID},
    {"EmailFolderStoreIDs", &Folderset::EmailFolderStoreID},
    {"JournalFolderEntryIDs", &Folderset::JournalFolderEntryID},
    {"JournalFolderStoreIDs", &Folderset::JournalFolderStoreID},
    {"SharedCalendarEntryIDs", &Folderset::SharedCalendarEntryID},
    {"SharedCalendarStoreIDs", &Folderset::SharedCalendarStoreID},
    {"SharedJournalEntryIDs", &Folderset::SharedJournalEntryID},
    {"SharedJournalStoreIDs", &Folderset::SharedJournalStoreID},
    {"SharedTaskListEntryIDs", &Folderset::SharedTaskListEntryID},
    {"SharedTaskListStoreIDs", &Folderset::SharedTaskListStoreID},
};
constexpr char kFlagsList[] = "FoldersetFlags";

// Raises errSubscript naming the list and the expected count, e.g. "does not hold 3 entries", when
// the lengths differ.
void CheckLength(const SettingsList& list, std::int32_t count, const char* name) {
  if (list.Count() != count)
    com::Raise(
        com::errSubscript, "FoldersetTable",
        std::string("The folderset list ") + name + " does not hold " + std::to_string(count) + " entries");
}

}  // namespace

FoldersetTable ReadFoldersets(const Settings& settings) {
  const std::int32_t count = settings.Long("FoldersetCount");
  // A negative count is clamped to zero so the cast to size_t cannot wrap into a huge table.
  FoldersetTable table(static_cast<std::size_t>(count < 0 ? 0 : count));
  for (const auto& column : kTextColumns) {
    const SettingsList list = settings.List(column.list);
    CheckLength(list, count, column.list);
    // Settings lists are 1-based: item 1 fills row 0, item count fills row count - 1.
    for (std::int32_t i = 1; i <= count; ++i)
      table[static_cast<std::size_t>(i - 1)].*column.field = list.Item(i).AsString();
  }
  const SettingsList flags = settings.List(kFlagsList);
  CheckLength(flags, count, kFlagsList);
  for (std::int32_t i = 1; i <= count; ++i)
    table[static_cast<std::size_t>(i - 1)].FoldersetFlags = flags.Item(i).AsLong();
  return table;
}

void WriteFoldersets(const Settings& settings, const FoldersetTable& table) {
  std::vector<std::shared_ptr<com::Object>> texts;
  for (const auto& column : kTextColumns) {
    auto list = std::make_shared<com::Collection<std::string>>();
    for (const auto& row : table) list->Add(row.*column.field);
    texts.push_back(std::make_shared<com::CollectionObject<std::string>>(list));
  }
  auto flags = std::make_shared<com::Collection<std::int32_t>>();
  for (const auto& row : table) flags->Add(row.FoldersetFlags);

  std::size_t i = 0;
  // texts[i] lines up with column because this loop walks kTextColumns in the same order as the
  // building loop above.
  for (const auto& column : kTextColumns) settings.Let(column.list, com::Variant(texts[i++]));
  settings.Let(kFlagsList, com::Variant(std::make_shared<com::CollectionObject<std::int32_t>>(flags)));
  // The count is written after all the lists it describes.
  settings.Let("FoldersetCount", static_cast<std::int32_t>(table.size()));
}

}  // namespace options
