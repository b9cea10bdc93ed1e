/*
 * Creates the add-in's classes late-bound and drives them by member name, as script clients would.
 * SetUp registers the classes, after which com::CreateObject builds RegSettings, FolderSetting and
 * InstallHelper from their ProgIDs. com::CallByName then reaches their properties and methods, in
 * any letter case used here. The tests check logging reads, each kind of setting being written and
 * read back, list properties being shared through getters but copied on assignment, wrong calls
 * raising COM error numbers, and install entry points leaving the registry and files untouched.
 */
#include <gtest/gtest.h>

#include "SettingsTestSupport.h"
#include "addin/core/FolderSetting.h"
#include "addin/core/InstallHelper.h"
#include "addin/core/ParleyholdClasses.h"
#include "addin/core/RegSettings.h"
#include "host/com/Error.h"
#include "host/com/Object.h"
#include "host/registry/Registry.h"

namespace settings_test {
namespace {

// Registers the classes after the base fixture's SetUp, so each test can create them by ProgID on
// top of the registry the base prepared.
class ParleyholdClassesTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    ParleyholdClasses::Register();
  }
};

// The logging client creates the settings late-bound and reads the logging
// values by name.
TEST_F(ParleyholdClassesTest, SettingsAnswerTheLoggingClientByName) {
  StoreString(HKCU, "Logging\\LogPath", "/srv/logs/");
  StoreLong(HKCU, "Logging\\LogLevel", 2);
  StoreLong(HKCU, "Logging\\MaxLogSizeKB", 300);
  StoreLong(HKCU, "AuditTrail", 1);

  // The ProgID is lower case here and mixed case in the next test; both must create a RegSettings.
  auto obj = com::CreateObject("parleyhold.regsettings");
  ASSERT_TRUE(std::dynamic_pointer_cast<RegSettings>(obj));
  // True as the first of Read's three arguments reads only the logging values, so AuditTrail stays
  // false though 1 is stored. LogPath loses its trailing separator.
  com::CallByName(obj, "READ", {true, false, false});
  EXPECT_EQ(com::CallByName(obj, "LogPath").AsString(), "/srv/logs");
  EXPECT_EQ(com::CallByName(obj, "loglevel").AsLong(), 2);
  EXPECT_EQ(com::CallByName(obj, "LogMaxSizeKB").AsInteger(), 300);
  EXPECT_FALSE(std::dynamic_pointer_cast<RegSettings>(obj)->AuditTrail());

  // Each call must fail with its own number: an unknown member, too few or too many arguments for
  // a method or a property, and a string passed where a list object belongs.
  struct Row {
    const char* name;
    com::Args args;
    std::int32_t error;
  } rows[] = {{"NoSuchSetting", {}, com::errNoSuchMember},
              {"Read", {true}, com::errWrongArgCount},
              {"LogLevel", {1, 2}, com::errWrongArgCount},
              {"HasWriteAccess", {0, 0}, com::errWrongArgCount},
              {"ContactFolderEntryIDs", {std::string("not a list")}, com::errTypeMismatch}};
  for (auto& r : rows) {
    SCOPED_TRACE(r.name);
    try {
      com::CallByName(obj, r.name, r.args);
      ADD_FAILURE() << "no error";
    } catch (const com::Error& e) {
      EXPECT_EQ(e.Number(), r.error);
    }
  }
}

// The options page works on a settings object of its own, by name: every
// kind of setting is written and read back, and a list is the object's own,
// so the page's edits change the settings it later hands over.
TEST_F(ParleyholdClassesTest, OptionsPageReadsAndWritesEverySettingByName) {
  auto obj = com::CreateObject("Parleyhold.RegSettings");
  auto& settings = *std::dynamic_pointer_cast<RegSettings>(obj);
  com::CallByName(obj, "AuditTrail", {true});
  // GetRowChunkSize is a 16-bit setting, hence the std::int16_t argument.
  com::CallByName(obj, "GetRowChunkSize", {std::int16_t{250}});
  com::CallByName(obj, "ProcessingDelay", {4000});
  com::CallByName(obj, "LogLevel", {2});
  com::CallByName(obj, "TrackedContactCategories", {std::string("Clients,Press")});
  EXPECT_TRUE(settings.AuditTrail());
  EXPECT_EQ(settings.GetRowChunkSize(), 250);
  EXPECT_EQ(settings.ProcessingDelay(), 4000);
  EXPECT_EQ(settings.LogLevel(), static_cast<LogLevels>(2));
  EXPECT_EQ(com::CallByName(obj, "TrackedContactCategories").AsString(), "Clients,Press");

  // The getter hands over the object's own collection, so Add and Remove through it change the
  // settings. Indexes start at 1: Remove(1) drops "C1" and leaves "C2" first.
  auto contacts = com::CallByName(obj, "ContactFolderEntryIDs").AsObject();
  com::CallByName(contacts, "Add", {std::string("C1")});
  com::CallByName(contacts, "Add", {std::string("C2")});
  com::CallByName(contacts, "Remove", {1});
  ASSERT_EQ(settings.ContactFolderEntryIDs()->Count(), 1);
  EXPECT_EQ(settings.ContactFolderEntryIDs()->Item(1), "C2");

  // Another settings object's list is copied, not shared.
  auto other = com::CreateObject("Parleyhold.RegSettings");
  // Assigning a list property copies the list. Adding 3 to obj's flags and "C3" to its contacts
  // afterwards leaves other's lists at 0 and 1 elements.
  com::CallByName(other, "FoldersetFlags", {com::CallByName(obj, "FoldersetFlags")});
  com::CallByName(com::CallByName(obj, "FoldersetFlags").AsObject(), "Add", {3});
  com::CallByName(other, "MonitorFolderEntryIDs", {com::CallByName(obj, "ContactFolderEntryIDs")});
  com::CallByName(contacts, "Add", {std::string("C3")});
  auto& copy = *std::dynamic_pointer_cast<RegSettings>(other);
  EXPECT_EQ(copy.MonitorFolderEntryIDs()->Count(), 1);
  EXPECT_EQ(copy.FoldersetFlags()->Count(), 0);
  EXPECT_EQ(settings.FoldersetFlags()->Count(), 1);
}

// A new FolderSetting starts with no items logged and an empty entry ID.
TEST_F(ParleyholdClassesTest, FolderSettingIsCreatable) {
  auto f = com::CreateObjectAs<FolderSetting>("Parleyhold.FolderSetting");
  EXPECT_EQ(f->ItemsLogged(), 0);
  EXPECT_EQ(f->EntryID(), "");
}

// Install and Uninstall, silent or not, must return Empty and change nothing: the exported
// registry text is compared whole, and the test folder must stay empty.
TEST_F(ParleyholdClassesTest, InstallEntryPointsChangeNothing) {
  auto helper = com::CreateObject("Parleyhold.InstallHelper");
  const std::string registry = reg::Registry::Instance().ExportText();
  for (const char* entry : {"Install", "Uninstall"}) {
    for (bool silent : {true, false}) {
      SCOPED_TRACE(std::string(entry) + (silent ? " silent" : ""));
      EXPECT_TRUE(com::CallByName(helper, entry, {silent}).IsEmpty());
    }
  }
  EXPECT_EQ(reg::Registry::Instance().ExportText(), registry);
  EXPECT_TRUE(std::filesystem::is_empty(m_Dir));
}

}  // namespace
}  // namespace settings_test
