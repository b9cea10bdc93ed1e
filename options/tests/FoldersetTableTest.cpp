/*
 * Tests that writing a folderset table stores every per-field list and the count together, and
 * that reading refuses lists whose lengths disagree. Row builds a folderset whose identifiers
 * carry its name, so rows can be told apart after a write.
 */
#include <gtest/gtest.h>

#include "addin/core/ParleyholdClasses.h"
#include "host/com/Error.h"
#include "options/FoldersetTable.h"
#include "testsupport/HostState.h"

namespace options {
namespace {

// The identifiers end in the row's name; fields left unset stay empty in every list.
Folderset Row(const std::string& name, std::int32_t flags) {
  Folderset f;
  f.ContactFolderEntryID = name + "-C";
  f.ContactFolderStoreID = "S";
  f.JournalFolderEntryID = name + "-J";
  f.JournalFolderStoreID = "S";
  f.SharedTaskListEntryID = name + "-T";
  f.FoldersetFlags = flags;
  return f;
}

class FoldersetTableTest : public ::testing::Test {
 protected:
  testsupport::ScopedRegistry m_Registry;
  Settings m_Settings = (ParleyholdClasses::Register(), Settings::New());
};

TEST_F(FoldersetTableTest, WritesEveryListAndTheCountTogether) {
  const FoldersetTable table{Row("A", 1), Row("B", 2), Row("C", 3)};
  WriteFoldersets(m_Settings, table);
  EXPECT_EQ(m_Settings.Long("FoldersetCount"), 3);
  // The lists count from 1, so item 2 is the second row, B.
  EXPECT_EQ(m_Settings.List("SharedTaskListEntryIDs").Item(2).AsString(), "B-T");
  EXPECT_EQ(ReadFoldersets(m_Settings), table);

  // Removing the middle folderset keeps the last one's folders and flags together.
  FoldersetTable shorter = table;
  shorter.erase(shorter.begin() + 1);
  WriteFoldersets(m_Settings, shorter);
  EXPECT_EQ(ReadFoldersets(m_Settings), shorter);
  // With B erased, position 2 now holds C's flags, 3, so the lists moved up together.
  EXPECT_EQ(m_Settings.List("FoldersetFlags").Item(2).AsLong(), 3);
}

TEST_F(FoldersetTableTest, RefusesListsOutOfStep) {
  WriteFoldersets(m_Settings, {Row("A", 1), Row("B", 2)});
  // That list is now one shorter than the stored count of 2.
  m_Settings.List("EmailFolderStoreIDs").Remove(1);
  try {
    ReadFoldersets(m_Settings);
    FAIL() << "no error";
  } catch (const com::Error& e) {
    // The error names the list that is out of step.
    EXPECT_EQ(e.Number(), com::errSubscript);
    EXPECT_NE(e.Description().find("EmailFolderStoreIDs"), std::string::npos);
  }
}

}  // namespace
}  // namespace options
