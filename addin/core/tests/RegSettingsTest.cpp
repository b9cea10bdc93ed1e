#include <gtest/gtest.h>

#include <map>
#include <set>

#include "SettingsTestSupport.h"
#include "addin/core/RegSettings.h"
#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/mapi/Session.h"
#include "host/mapi/TVLMAPIUtils.h"
#include "host/registry/Registry.h"
#include "testsupport/SameList.h"

namespace settings_test {
namespace {

using Registry = reg::Registry;

class RegSettingsTest : public SettingsTest {};

TEST_F(RegSettingsTest, EmptyRegistryGivesEveryDefault) {
  auto s = ReadSettings();
  for (const auto& row : Catalogue()) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(row.Get(*s).AsString(), row.Default.AsString());
  }
  EXPECT_FALSE(s->UsingEnterpriseSettings());
  EXPECT_FALSE(s->MultiUser());
  EXPECT_FALSE(s->DontUseEnterpriseSettings());
  EXPECT_EQ(s->FoldersetCount(), 0);
  EXPECT_EQ(s->MonitorFoldersCount(), 0);
  EXPECT_EQ(s->ContactFolderEntryIDs()->Count(), 0);
  EXPECT_EQ(s->FoldersetFlags()->Count(), 0);
  EXPECT_EQ(s->MonitorFolderFlags()->Count(), 0);
}

// Read visits the settings in one order, as Save does (Save's is the order
// of the file it writes): the logging values first, then whether the shared
// file counts, then the rest, each list after its count. The order is
// written out here, not taken from the catalogue: a row of the catalogue
// that is moved, or new and not listed, fails the test.
TEST_F(RegSettingsTest, ReadVisitsTheSettingsInItsOrder) {
  std::vector<std::string> expected = {"Logging\\LogPath",
                                       "Logging\\LogLevel",
                                       "Logging\\ErrorReporting",
                                       "Logging\\MaxLogSizeKB",
                                       "DontUseEnterpriseSettings",
                                       "RunJobsAsync",
                                       "QueuedWorkTimeInterval",
                                       "QueuedWorkTimechunk",
                                       "ShowPLH2Buttons",
                                       "ShowPLH2ButtonsOnInspectors",
                                       "NeverLoadToolbars",
                                       "Foldersets\\CacheContactFolders",
                                       "Foldersets\\KeepCacheSynched",
                                       "Foldersets\\StopFillingCachesOnExit",
                                       "Foldersets\\UniqueEmailAddresses",
                                       "Foldersets\\GetRowChunkSize",
                                       "Foldersets\\Count"};
  for (const char* list :
       {"Contact", "Email", "Journal", "SharedCalendar", "SharedJournal", "SharedTaskList"})
    for (const char* id : {"EntryID", "StoreID"})
      expected.push_back(std::string("Foldersets\\") + list + "\\" + id + "\\1");
  for (const char* name : {"Foldersets\\Flags\\1",
                           "Monitoring\\MonitoringMethod",
                           "Monitoring\\Folders\\FolderCount",
                           "Monitoring\\Folders\\EntryID\\1",
                           "Monitoring\\Folders\\StoreID\\1",
                           "Monitoring\\Folders\\Flags\\1",
                           "AuditTrail",
                           "KeepSharedCopiesUpToDate",
                           "KeepLoggedCopiesUpToDate",
                           "MinAuditInterval",
                           "ScanInbox",
                           "IgnoreItemsFromInternal",
                           "TrackedContactCategories",
                           "IgnorePrivateContacts",
                           "EnableBlanketDomain",
                           "StripAttachments",
                           "SearchEmailAddresses",
                           "OnlySearchIfNoLinks",
                           "UseRedemptionCopy",
                           "EditFolderFields",
                           "MakeWorkingCopy",
                           "AlwaysUseFolderFields",
                           "InboxIsOutgoingToo",
                           "QuickscanOverlapHours",
                           "ProcessingDelay"})
    expected.push_back(name);
  // Every value of the catalogue is there, so that every key opens and a
  // row missing above is visited all the same; one element per list.
  for (const auto& row : CatalogueRows()) {
    if (row.Count)
      StoreLong(HKCU, row.Name, 1);
    else
      StoreString(HKCU, row.List ? row.Name + "\\1" : row.Name, "x");
  }

  auto& registry = Registry::Instance();
  registry.NoteValueReads();
  ReadSettings();
  std::vector<std::string> visited;
  const std::string prefix = kSettingsKey + "\\";
  for (const auto& read : registry.ValueReads()) {
    if (read.rfind(prefix, 0) != 0) continue;
    const std::string name = read.substr(prefix.size());
    if (visited.empty() || visited.back() != name) visited.push_back(name);
  }
  EXPECT_TRUE(testsupport::SameList(visited, expected));
}

// The table the round-trip, default, enterprise-file and policy tests walk
// holds each single value of the catalogue once, of its kind and kept where
// the catalogue keeps it.
TEST_F(RegSettingsTest, TheTestTableHasEverySingleValueOfTheCatalogue) {
  std::map<std::string, CatalogueRow> rows;
  for (const auto& row : CatalogueRows())
    if (!row.List && !row.Count && row.Kept != "LocalOverride") rows.emplace(row.Name, row);
  std::set<std::string> tested;
  for (const auto& setting : Catalogue()) {
    SCOPED_TRACE(setting.Name);
    EXPECT_TRUE(tested.insert(setting.Name).second) << "twice in the table";
    const auto row = rows.find(setting.Name);
    if (row == rows.end()) {
      ADD_FAILURE() << "not a single value of the catalogue";
      continue;
    }
    EXPECT_EQ(setting.Local, row->second.Kept == "Local");
    const Kind kind = row->second.Type == "bool"           ? Kind::Bool
                      : row->second.Type == "std::int16_t" ? Kind::Integer
                      : row->second.Type == "std::string"  ? Kind::String
                                                           : Kind::Long;
    EXPECT_EQ(setting.kind, kind) << row->second.Type;
  }
  for (const auto& [name, row] : rows)
    EXPECT_TRUE(tested.count(name)) << name << " has no row in Catalogue()";
}

TEST_F(RegSettingsTest, EverySettingRoundTripsThroughTheRegistryWhereItBelongs) {
  auto a = std::make_shared<RegSettings>();
  for (const auto& row : Catalogue()) row.Set(*a, row.Sample);
  a->Save(false);

  auto b = ReadSettings();
  for (const auto& row : Catalogue()) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(row.Get(*b).AsString(), row.Sample.AsString());
    // "Logging\LogPath" is the value "LogPath" of the key "...\PLH\Logging".
    EXPECT_EQ(StoredText(HKCU, row), TextOf(row, row.Sample));
    EXPECT_FALSE(StoredText(HKLM, row));
  }
}

TEST_F(RegSettingsTest, ValuesEqualToTheirDefaultsAreDeletedAndOnlyTheCountsStay) {
  for (const auto& row : Catalogue()) StoreSample(HKCU, row, row.Sample);
  StoreLong(HKCU, "DontUseEnterpriseSettings", 1);
  StoreString(HKCU, "Foldersets\\Contact\\EntryID\\1", "stale");
  StoreLong(HKCU, "Monitoring\\Folders\\Flags\\1", 64);

  auto s = std::make_shared<RegSettings>();
  for (const auto& row : Catalogue()) row.Set(*s, row.Default);
  s->Save(false);

  for (const auto& row : Catalogue()) {
    SCOPED_TRACE(row.Name);
    EXPECT_FALSE(StoredText(HKCU, row));
  }
  EXPECT_FALSE(StoredLong(HKCU, "DontUseEnterpriseSettings"));
  EXPECT_EQ(StoredLong(HKCU, "Foldersets\\Count"), 0);
  EXPECT_EQ(StoredLong(HKCU, "Monitoring\\Folders\\FolderCount"), 0);
  EXPECT_FALSE(KeyThere(HKCU, kSettingsKey + "\\Foldersets\\Contact\\EntryID"));
  EXPECT_FALSE(KeyThere(HKCU, kSettingsKey + "\\Monitoring\\Folders\\Flags"));
}

TEST_F(RegSettingsTest, ListsFollowTheirCounts) {
  StoreLong(HKCU, "Foldersets\\Count", 3);
  StoreString(HKCU, "Foldersets\\Contact\\EntryID\\1", "c1");
  StoreString(HKCU, "Foldersets\\Contact\\EntryID\\2", "c2");
  StoreString(HKCU, "Foldersets\\Contact\\EntryID\\4", "beyond the count");
  StoreLong(HKCU, "Foldersets\\Flags\\2", 3);
  StoreLong(HKCU, "Monitoring\\Folders\\FolderCount", -2);
  StoreString(HKCU, "Monitoring\\Folders\\EntryID\\1", "m1");

  auto s = ReadSettings();
  auto ids = s->ContactFolderEntryIDs();
  ASSERT_EQ(ids->Count(), 3);
  EXPECT_EQ(ids->Item(1), "c1");
  EXPECT_EQ(ids->Item(3), "");
  ASSERT_EQ(s->FoldersetFlags()->Count(), 3);
  EXPECT_EQ(s->FoldersetFlags()->Item(1), 0);
  EXPECT_EQ(s->FoldersetFlags()->Item(2), 3);
  EXPECT_EQ(s->SharedTaskListStoreIDs()->Count(), 3);
  // A negative count is damage: no list, and a count in step with it.
  EXPECT_EQ(s->MonitorFoldersCount(), 0);
  EXPECT_EQ(s->MonitorFolderEntryIDs()->Count(), 0);

  // The getter gives the object's own list; a list longer than its count is
  // saved whole, but reads back only as far as the count.
  ids->Add("c4");
  s->Save(false);
  EXPECT_EQ(StoredString(HKCU, "Foldersets\\Contact\\EntryID\\4"), "c4");
  EXPECT_EQ(StoredString(HKCU, "Foldersets\\Contact\\EntryID\\3"), "");
  EXPECT_EQ(ReadSettings()->ContactFolderEntryIDs()->Count(), 3);

  // Read replaces every list: one held from before is no longer the object's.
  s->Read(false, false, false);
  EXPECT_NE(s->ContactFolderEntryIDs(), ids);
}

TEST_F(RegSettingsTest, AListThatShrinksLosesItsOldElementsInTheRegistry) {
  auto s = std::make_shared<RegSettings>();
  for (const char* id : {"a", "b", "c"}) s->MonitorFolderEntryIDs()->Add(id);
  s->SetMonitorFoldersCount(3);
  s->Save(false);
  s->MonitorFolderEntryIDs()->Remove(3);
  s->MonitorFolderEntryIDs()->Remove(2);
  s->SetMonitorFoldersCount(1);
  s->Save(false);
  EXPECT_EQ(StoredString(HKCU, "Monitoring\\Folders\\EntryID\\1"), "a");
  EXPECT_FALSE(StoredString(HKCU, "Monitoring\\Folders\\EntryID\\2"));
}

TEST_F(RegSettingsTest, JustCriticalReadsOnlyTheLoggingValues) {
  for (const auto& row : Catalogue()) StoreSample(HKCU, row, row.Sample);
  StoreLong(HKCU, "Foldersets\\Count", 2);
  auto s = std::make_shared<RegSettings>();
  s->Read(true, false, false);
  for (const auto& row : Catalogue()) {
    SCOPED_TRACE(row.Name);
    const bool logging = row.Name.rfind("Logging\\", 0) == 0;
    const com::Variant untouched = row.kind == Kind::String ? com::Variant("")
                                   : row.kind == Kind::Bool ? com::Variant(false)
                                                            : com::Variant(std::int32_t{0});
    EXPECT_EQ(row.Get(*s).AsString(), (logging ? row.Sample : untouched).AsString());
  }
  EXPECT_EQ(s->FoldersetCount(), 0);
  EXPECT_EQ(s->ContactFolderEntryIDs()->Count(), 0);
}

// In the registry any number but 0 is True; a value of the other type is
// unreadable and gives the default.
TEST_F(RegSettingsTest, RegistryValuesReadByTheirStoredForm) {
  struct Row {
    const char* what;
    std::function<void()> store;
    bool audit, scan;
    std::int32_t interval;
    std::string categories;
  } rows[] = {
      {"2 and -1",
       [] {
         StoreLong(HKCU, "AuditTrail", 2);
         StoreLong(HKCU, "ScanInbox", -1);
       },
       true, true, 20, ""},
      {"0", [] { StoreLong(HKCU, "ScanInbox", 0); }, false, false, 20, ""},
      {"other types",
       [] {
         StoreString(HKCU, "AuditTrail", "1");
         StoreString(HKCU, "MinAuditInterval", "45");
         StoreLong(HKCU, "TrackedContactCategories", 7);
       },
       false, true, 20, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    Registry::Instance().Reset();
    r.store();
    auto s = ReadSettings();
    EXPECT_EQ(s->AuditTrail(), r.audit);
    EXPECT_EQ(s->ScanInbox(), r.scan);
    EXPECT_EQ(s->MinAuditInterval(), r.interval);
    EXPECT_EQ(s->TrackedContactCategories(), r.categories);
  }
}

TEST_F(RegSettingsTest, LogPathLosesOneTrailingSeparator) {
  struct Row {
    std::string stored, read;
  } rows[] = {
      {"/srv/logs/", "/srv/logs"}, {"C:\\Logs\\\\", "C:\\Logs\\"}, {"", ""}, {"/srv/logs", "/srv/logs"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.stored);
    StoreString(HKCU, "Logging\\LogPath", r.stored);
    EXPECT_EQ(ReadSettings()->LogPath(), r.read);
  }
}

// A stored number that does not fit a 16-bit setting is unreadable: the
// default applies and the rest of Read goes on.
TEST_F(RegSettingsTest, SixteenBitSettingOutOfRangeReadsAsItsDefault) {
  struct Row {
    std::int32_t stored;
    std::int16_t logMax, chunk;
  } rows[] = {{40000, 2048, 100}, {-40000, 2048, 100}, {32767, 32767, 32767}, {-32768, -32768, -32768}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.stored);
    StoreLong(HKCU, "Logging\\MaxLogSizeKB", r.stored);
    StoreLong(HKCU, "Foldersets\\GetRowChunkSize", r.stored);
    StoreLong(HKCU, "AuditTrail", 1);
    auto s = ReadSettings();
    EXPECT_EQ(s->LogMaxSizeKB(), r.logMax);
    EXPECT_EQ(s->GetRowChunkSize(), r.chunk);
    EXPECT_TRUE(s->AuditTrail());
  }
}

// A damaged count would make Read run for hours on the client's thread, or
// leave the lists out of step with the count, so that no folderset can be
// added.
TEST_F(RegSettingsTest, ListCountsOutsideTheirRangeReadAsZero) {
  struct Row {
    std::int32_t stored, read;
  } rows[] = {{RegSettings::MaxListCount + 1, 0},
              {2147483647, 0},
              {-1, 0},
              {-2147483647 - 1, 0},
              {RegSettings::MaxListCount, RegSettings::MaxListCount}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.stored);
    StoreLong(HKCU, "Monitoring\\Folders\\FolderCount", r.stored);
    StoreLong(HKCU, "Foldersets\\Count", r.stored == RegSettings::MaxListCount ? 1 : r.stored);
    auto s = ReadSettings();
    EXPECT_EQ(s->MonitorFoldersCount(), r.read);
    EXPECT_EQ(s->MonitorFolderFlags()->Count(), r.read);
    EXPECT_EQ(s->FoldersetCount(), r.stored == RegSettings::MaxListCount ? 1 : 0);
  }
}

// The clients that get no processing delay see 0; the stored value stays for
// the users whose client needs it.
TEST_F(RegSettingsTest, ForcedProcessingDelayIsSeenButNotSaved) {
  struct Row {
    bool outlook9, outlook12;
    std::int32_t seen;
  } rows[] = {{false, false, 500}, {true, false, 0}, {false, true, 0}, {true, true, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.outlook9) + std::to_string(r.outlook12));
    StoreLong(HKCU, "ProcessingDelay", 500);
    auto s = ReadSettings(r.outlook9, r.outlook12);
    EXPECT_EQ(s->ProcessingDelay(), r.seen);
    s->SetProcessingDelay(s->ProcessingDelay());  // as a dialog writes back what it showed
    s->Save(r.outlook9);
    EXPECT_EQ(StoredLong(HKCU, "ProcessingDelay"), 500);
    EXPECT_EQ(s->ProcessingDelay(), r.seen);
  }
  // A value the user chose is saved, also on a client that forces 0.
  auto s = ReadSettings(false, true);
  s->SetProcessingDelay(750);
  s->Save(false);
  EXPECT_EQ(StoredLong(HKCU, "ProcessingDelay"), 750);
  s->SetProcessingDelay(2000);
  s->Save(false);
  EXPECT_FALSE(StoredLong(HKCU, "ProcessingDelay"));
}

// ---------------------------------------------------------------------------
// Hive rule

TEST_F(RegSettingsTest, MultiUserFollowsTheMachineLoadKeyAndMovesTheSettings) {
  EXPECT_FALSE(std::make_shared<RegSettings>()->MultiUser());
  std::int32_t err = 0;
  modRegistry::SetDWORD(HKLM, kLoadKey, "LoadBehavior", 3, err);
  auto s = std::make_shared<RegSettings>();
  ASSERT_TRUE(s->MultiUser());

  StoreLong(HKLM, "AuditTrail", 1);
  StoreLong(HKCU, "AuditTrail", 0);
  s->Read(false, false, false);
  EXPECT_TRUE(s->AuditTrail());
  s->SetMinAuditInterval(33);
  s->SetDialogSuppressed(HideMsg_ProblemAuditingItem, true);
  s->SetUserFirstRun(false);
  s->Save(false);
  EXPECT_EQ(StoredLong(HKLM, "MinAuditInterval"), 33);
  EXPECT_FALSE(StoredLong(HKCU, "MinAuditInterval"));
  // The per-user values stay with the user.
  EXPECT_EQ(StoredLong(HKCU, "SuppressDialogs\\4"), 1);
  EXPECT_EQ(StoredLong(HKCU, "UserFirstRun"), 0);
  EXPECT_FALSE(StoredLong(HKLM, "SuppressDialogs\\4"));
  EXPECT_FALSE(StoredLong(HKLM, "UserFirstRun"));
}

TEST_F(RegSettingsTest, HasWriteAccessAsksTheHiveThatTheRuleGives) {
  struct Row {
    bool multiUser;
    ForceKeyLocation force;
    bool machine;
  } rows[] = {{false, kDefault, false}, {false, kHKCU, false}, {false, kHKLM, true},
              {true, kDefault, true},   {true, kHKCU, false},  {true, kHKLM, true}};
  Registry::Instance().Deny(HKLM, kSettingsKey, reg::kDenyWrite);
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.multiUser) + " " + std::to_string(r.force));
    RegSettings s;
    s.SetMultiUser(r.multiUser);
    EXPECT_EQ(s.HasWriteAccess(r.force), !r.machine);
  }
  // The test leaves no key behind.
  EXPECT_FALSE(KeyThere(HKCU, kSettingsKey));
}

TEST_F(RegSettingsTest, RefusedAccessGivesDefaultsAndDropsWrites) {
  StoreLong(HKCU, "AuditTrail", 1);
  StoreLong(HKCU, "Logging\\LogLevel", 3);
  Registry::Instance().Deny(HKCU, kSettingsKey, reg::kDenyRead);
  auto s = ReadSettings();
  EXPECT_FALSE(s->AuditTrail());
  EXPECT_EQ(s->LogLevel(), LogNone);
  EXPECT_TRUE(s->UserFirstRun());

  Registry::Instance().ClearDenials();
  Registry::Instance().Deny(HKCU, kSettingsKey, reg::kDenyWrite | reg::kDenyDelete);
  s->SetAuditTrail(false);
  s->SetMinAuditInterval(99);
  // The user who saved is told; the first refused write names its key.
  EXPECT_EQ(SaveRefusal(*s), NotSaved("HKEY_CURRENT_USER\\" + kSettingsKey + "\\Logging"));
  s->SetUserFirstRun(false);
  EXPECT_FALSE(s->HasWriteAccess());
  Registry::Instance().ClearDenials();
  EXPECT_EQ(StoredLong(HKCU, "AuditTrail"), 1);
  EXPECT_FALSE(StoredLong(HKCU, "MinAuditInterval"));
  EXPECT_FALSE(StoredLong(HKCU, "UserFirstRun"));
}

// A value that cannot be deleted is overwritten with its default instead.
TEST_F(RegSettingsTest, ADefaultThatCannotBeDeletedIsWrittenInstead) {
  StoreLong(HKCU, "AuditTrail", 1);
  // Deleting a value needs full access to its key; writing does not.
  Registry::Instance().Deny(HKCU, kSettingsKey, reg::kDenyDelete);
  auto s = ReadSettings();
  s->SetAuditTrail(false);
  s->Save(false);
  Registry::Instance().ClearDenials();
  EXPECT_EQ(StoredLong(HKCU, "AuditTrail"), 0);
  EXPECT_FALSE(ReadSettings()->AuditTrail());
}

// ---------------------------------------------------------------------------
// Policy key

TEST_F(RegSettingsTest, EnterprisePathComesFromTheUserThenTheMachine) {
  RegSettings s;
  EXPECT_EQ(s.EnterpriseSettingsPath(), "");
  std::int32_t err = 0;
  modRegistry::SetString(HKLM, kPolicyKey, "EnterpriseSettingsPath", "/srv/machine.txt", err);
  EXPECT_EQ(s.EnterpriseSettingsPath(), "/srv/machine.txt");
  modRegistry::SetString(HKCU, kPolicyKey, "EnterpriseSettingsPath", "", err);
  EXPECT_EQ(s.EnterpriseSettingsPath(), "/srv/machine.txt");
  modRegistry::SetString(HKCU, kPolicyKey, "EnterpriseSettingsPath", "/home/u/user.txt", err);
  EXPECT_EQ(s.EnterpriseSettingsPath(), "/home/u/user.txt");
}

TEST_F(RegSettingsTest, AllowLocalOverride) {
  struct Row {
    const char* what;
    bool path;
    std::optional<std::int32_t> allow;
    bool denyRead;
    bool result;
  } rows[] = {
      {"no path", false, 0, false, true}, {"no value", true, std::nullopt, false, true},
      {"1", true, 1, false, true},        {"0", true, 0, false, false},
      {"2", true, 2, false, false},       {"unreadable", true, 0, true, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    Registry::Instance().Reset();
    std::int32_t err = 0;
    if (r.path) modRegistry::SetString(HKCU, kPolicyKey, "EnterpriseSettingsPath", "/srv/plh.txt", err);
    if (r.allow) modRegistry::SetDWORD(HKLM, kPolicyKey, "AllowLocalOverride", *r.allow, err);
    if (r.denyRead) Registry::Instance().Deny(HKLM, kPolicyKey, reg::kDenyRead);
    EXPECT_EQ(RegSettings().AllowLocalOverride(), r.result);
  }
}

TEST_F(RegSettingsTest, LocalOverrideCountsOnlyWhereThePolicyAllowsIt) {
  const std::string file = UseEnterpriseFile();
  StoreLong(HKCU, "DontUseEnterpriseSettings", 1);
  StoreLong(HKCU, "AuditTrail", 1);

  auto allowed = ReadSettings();
  EXPECT_TRUE(allowed->DontUseEnterpriseSettings());
  EXPECT_FALSE(allowed->UsingEnterpriseSettings());
  EXPECT_TRUE(allowed->AuditTrail());
  // Saving with the override writes the registry and no file.
  allowed->Save(false);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(StoredLong(HKCU, "DontUseEnterpriseSettings"), 1);

  std::int32_t err = 0;
  modRegistry::SetDWORD(HKLM, kPolicyKey, "AllowLocalOverride", 0, err);
  auto forbidden = ReadSettings();
  EXPECT_FALSE(forbidden->DontUseEnterpriseSettings());
  EXPECT_TRUE(forbidden->UsingEnterpriseSettings());
  EXPECT_FALSE(forbidden->AuditTrail());
  forbidden->SetDontUseEnterpriseSettings(true);  // the policy still wins on save
  forbidden->Save(false);
  EXPECT_FALSE(StoredLong(HKCU, "DontUseEnterpriseSettings"));
  EXPECT_TRUE(std::filesystem::exists(file));
}

// ---------------------------------------------------------------------------
// Per-user values

TEST_F(RegSettingsTest, SuppressedDialogsAreStoredPerUserByNumber) {
  RegSettings s;
  // Clearing a flag that does not exist stores nothing, not even a key.
  s.SetDialogSuppressed(HideMsg_ProblemProcessingItem, false);
  EXPECT_FALSE(KeyThere(HKCU, kSettingsKey));
  for (auto d : {HideMsg_ContactFolderConnectionFailed, HideMsg_CantConnectToFolders,
                 HideMsg_ProblemProcessingItem, HideMsg_ProblemAuditingItem}) {
    SCOPED_TRACE(d);
    const std::string name = "SuppressDialogs\\" + std::to_string(d);
    EXPECT_FALSE(s.DialogSuppressed(d));
    s.SetDialogSuppressed(d, true);
    EXPECT_TRUE(s.DialogSuppressed(d));
    EXPECT_EQ(StoredLong(HKCU, name), 1);
    s.SetDialogSuppressed(d, false);
    EXPECT_FALSE(s.DialogSuppressed(d));
    EXPECT_FALSE(StoredLong(HKCU, name));
  }
  // Clearing a flag that was never set stores nothing.
  s.SetDialogSuppressed(HideMsg_ProblemProcessingItem, false);
  EXPECT_FALSE(KeyThere(HKCU, kSettingsKey + "\\SuppressDialogs") &&
               StoredLong(HKCU, "SuppressDialogs\\3").has_value());

  s.SetDialogSuppressed(HideMsg_CantConnectToFolders, true);
  s.SetDialogSuppressed(HideMsg_ProblemAuditingItem, true);
  s.DialogSuppressReset();
  EXPECT_FALSE(KeyThere(HKCU, kSettingsKey + "\\SuppressDialogs"));
  EXPECT_FALSE(s.DialogSuppressed(HideMsg_CantConnectToFolders));
  s.DialogSuppressReset();  // nothing to delete: no error
}

TEST_F(RegSettingsTest, SuppressingIsDroppedWhenTheUserKeyRefusesWrites) {
  Registry::Instance().Deny(HKCU, kSettingsKey, reg::kDenyWrite);
  RegSettings s;
  s.SetDialogSuppressed(HideMsg_ProblemProcessingItem, true);
  EXPECT_FALSE(s.DialogSuppressed(HideMsg_ProblemProcessingItem));
}

TEST_F(RegSettingsTest, FirstRunIsTrueUntilClearedAndAlwaysStored) {
  RegSettings s;
  EXPECT_TRUE(s.UserFirstRun());
  s.SetUserFirstRun(false);
  EXPECT_FALSE(s.UserFirstRun());
  EXPECT_EQ(StoredLong(HKCU, "UserFirstRun"), 0);
  s.SetUserFirstRun(true);  // written although it is the getter's default
  EXPECT_EQ(StoredLong(HKCU, "UserFirstRun"), 1);
}

// The time from which folders missed items keeps its exact value, down to a
// fraction of a second: rounded up, it would leave out an item of the second
// the add-in started in. None deletes it; a damaged value reads as none.
TEST_F(RegSettingsTest, TheTimeFoldersMissedItemsSinceIsKeptExactlyPerUser) {
  RegSettings s;
  EXPECT_EQ(s.FoldersMissedSince(), std::nullopt);
  const com::Date since = com::Date::FromParts(2024, 5, 6, 9, 0, 0).AddSeconds(0.7);
  s.SetFoldersMissedSince(since);
  EXPECT_EQ(RegSettings().FoldersMissedSince(), std::optional<com::Date>(since));
  s.SetFoldersMissedSince(std::nullopt);
  EXPECT_EQ(StoredString(HKCU, "FoldersMissedSince"), std::nullopt);
  for (const char* damaged : {"yesterday", "45418.5x", "nan", ""}) {
    SCOPED_TRACE(damaged);
    StoreString(HKCU, "FoldersMissedSince", damaged);
    EXPECT_EQ(s.FoldersMissedSince(), std::nullopt);
  }
}

// The items a stop cut off are the user's own, whatever the shared settings
// use: kept in the user's key in the order remembered, each with whether the
// stop left it tagged, read by any settings object, and gone once cleared. A
// damaged count reads as no list, and the next item starts it afresh.
TEST_F(RegSettingsTest, UnfinishedItemsAreKeptPerUserInOrderUntilCleared) {
  using IDs = RegSettings::UnfinishedItemList;
  std::int32_t err = 0;
  modRegistry::SetDWORD(HKLM, kLoadKey, "LoadBehavior", 3, err);
  RegSettings s;
  EXPECT_EQ(s.UnfinishedItems(), IDs{});
  EXPECT_TRUE(s.AddUnfinishedItem({"E1", "S1"}));
  EXPECT_TRUE(s.AddUnfinishedItem({"E2", "S2", true}));
  EXPECT_EQ(RegSettings().UnfinishedItems(), (IDs{{"E1", "S1", false}, {"E2", "S2", true}}));
  EXPECT_EQ(StoredString(HKCU, "UnfinishedItems\\EntryID\\2"), "E2");
  EXPECT_FALSE(KeyThere(HKLM, kSettingsKey + "\\UnfinishedItems"));
  s.ClearUnfinishedItems();
  EXPECT_EQ(s.UnfinishedItems(), IDs{});
  EXPECT_FALSE(KeyThere(HKCU, kSettingsKey + "\\UnfinishedItems"));

  StoreLong(HKCU, "UnfinishedItems\\Count", -3);
  StoreLong(HKCU, "UnfinishedItems\\Tagged\\1", 1);
  EXPECT_EQ(s.UnfinishedItems(), IDs{});
  s.AddUnfinishedItem({"E3", "S3"});
  EXPECT_EQ(s.UnfinishedItems(), (IDs{{"E3", "S3", false}}));
}

// An item listed again keeps one entry, in its place: the newer one, whose
// tries never count down and which says it was left tagged if either did.
// The tries and the filed flag are kept as written; an entry of the layout
// before them reads as never tried and not filed.
TEST_F(RegSettingsTest, AnItemListedAgainKeepsOneEntryWithTheHigherTries) {
  using Entry = RegSettings::UnfinishedItem;
  RegSettings s;
  EXPECT_TRUE(s.AddUnfinishedItem({"E1", "S1", false, 3}));
  EXPECT_TRUE(s.AddUnfinishedItem({"E2", "S2", true, 0, true}));
  EXPECT_TRUE(s.AddUnfinishedItem({"e1", "s1", true, 1}));
  EXPECT_TRUE(s.AddUnfinishedItem({"E2", "S2", false, 2}));
  EXPECT_EQ(RegSettings().UnfinishedItems(),
            (RegSettings::UnfinishedItemList{Entry{"e1", "s1", true, 3}, Entry{"E2", "S2", true, 2}}));
  EXPECT_EQ(StoredLong(HKCU, "UnfinishedItems\\Count"), 2);

  s.ClearUnfinishedItems();
  StoreLong(HKCU, "UnfinishedItems\\Count", 1);
  StoreString(HKCU, "UnfinishedItems\\EntryID\\1", "E3");
  StoreString(HKCU, "UnfinishedItems\\StoreID\\1", "S3");
  StoreLong(HKCU, "UnfinishedItems\\Tagged\\1", 0);
  EXPECT_EQ(s.UnfinishedItems(), (RegSettings::UnfinishedItemList{Entry{"E3", "S3", false, 0, false}}));
}

// A full list takes no more: the item that does not fit is refused, and
// every item remembered before it is still there to be read.
TEST_F(RegSettingsTest, AFullListOfUnfinishedItemsRefusesTheNextAndKeepsTheRest) {
  const std::string last = std::to_string(RegSettings::MaxListCount);
  RegSettings s;
  s.AddUnfinishedItem({"E1", "S1"});
  StoreLong(HKCU, "UnfinishedItems\\Count", RegSettings::MaxListCount - 1);
  EXPECT_TRUE(s.AddUnfinishedItem({"E" + last, "S" + last}));
  EXPECT_FALSE(s.AddUnfinishedItem({"E-next", "S-next", true}));
  const auto items = s.UnfinishedItems();
  EXPECT_EQ(items, (RegSettings::UnfinishedItemList{{"E1", "S1", false}, {"E" + last, "S" + last, false}}));
  EXPECT_EQ(StoredLong(HKCU, "UnfinishedItems\\Count"), RegSettings::MaxListCount);
}

// ---------------------------------------------------------------------------
// The add-in load key

TEST_F(RegSettingsTest, WriteAddinLoaderWritesOneHiveAndRemovesTheOther) {
  struct Row {
    ForceKeyLocation force;
    bool user, machine;  // where the key is afterwards
  } rows[] = {{kHKCU, true, false}, {kHKLM, false, true}, {kDefault, true, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.force);
    Registry::Instance().Reset();
    std::int32_t err = 0;
    modRegistry::SetString(HKCU, kLoadKey, "FriendlyName", "old", err);
    modRegistry::SetString(HKLM, kLoadKey, "FriendlyName", "old", err);
    RegSettings().WriteAddinLoader(r.force);
    EXPECT_EQ(KeyThere(HKCU, kLoadKey), r.user);
    EXPECT_EQ(KeyThere(HKLM, kLoadKey), r.machine);
    const auto hive = r.force == kHKCU ? HKCU : HKLM;
    EXPECT_EQ(modRegistry::GetString(hive, kLoadKey, "FriendlyName", err), "PLH");
    EXPECT_EQ(modRegistry::GetString(hive, kLoadKey, "Description", err), "Tallyweave 3.0");
    EXPECT_EQ(modRegistry::GetDWORD(hive, kLoadKey, "LoadBehavior", err), 3);
  }
}

// The add-in must never end up registered nowhere.
TEST_F(RegSettingsTest, WriteAddinLoaderKeepsTheOtherCopyWhenItsOwnWriteFails) {
  struct Row {
    ForceKeyLocation force;
    modRegistry::HKEY refused, kept;
  } rows[] = {{kHKLM, HKLM, HKCU}, {kHKCU, HKCU, HKLM}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.force);
    Registry::Instance().Reset();
    std::int32_t err = 0;
    modRegistry::SetDWORD(r.kept, kLoadKey, "LoadBehavior", 3, err);
    Registry::Instance().Deny(r.refused, "SOFTWARE\\Microsoft", reg::kDenyWrite);
    RegSettings().WriteAddinLoader(r.force);
    EXPECT_TRUE(KeyThere(r.kept, kLoadKey));
    EXPECT_FALSE(KeyThere(r.refused, kLoadKey));
  }
}

// ---------------------------------------------------------------------------
// Folderset lookup

TEST_F(RegSettingsTest, FindFoldersetIndexGivesTheFirstMatchOrEmpty) {
  auto session = mapi::Session::Create();
  mapi::Session::SetCurrent(session);
  auto mapiUtils = std::make_shared<mapi::TVLMAPIUtils>();
  RegSettings s;
  EXPECT_TRUE(s.utilFindFoldersetIndex("e", "s", mapiUtils).IsEmpty());

  const char* entries[] = {"E1", "E2", "E2"};
  const char* stores[] = {"S1", "S1", "S2"};
  for (int i = 0; i < 3; ++i) {
    s.ContactFolderEntryIDs()->Add(entries[i]);
    s.ContactFolderStoreIDs()->Add(stores[i]);
  }
  s.SetFoldersetCount(3);
  struct Row {
    const char *entry, *store;
    std::optional<std::int32_t> index;
  } rows[] = {{"e1", "s1", 1}, {"E2", "S2", 3}, {"E2", "S1", 2}, {"E1", "S2", std::nullopt}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.entry) + r.store);
    const com::Variant v = s.utilFindFoldersetIndex(r.entry, r.store, mapiUtils);
    if (r.index) {
      EXPECT_EQ(v.AsLong(), *r.index);
    } else {
      EXPECT_TRUE(v.IsEmpty());
    }
  }

  // The library's failure reaches the caller with this procedure in its trail.
  mapi::Session::SetCurrent(nullptr);
  try {
    s.utilFindFoldersetIndex("E1", "S1", mapiUtils);
    FAIL() << "no error";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), com::errObjectNotSet);
    EXPECT_NE(e.Source().find("RegSettings.utilFindFoldersetIndex"), std::string::npos) << e.Source();
  }
}

}  // namespace
}  // namespace settings_test
