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

  auto obj = com::CreateObject("parleyhold.regsettings");
  ASSERT_TRUE(std::dynamic_pointer_cast<RegSettings>(obj));
  com::CallByName(obj, "READ", {true, false, false});
  EXPECT_EQ(com::CallByName(obj, "LogPath").AsString(), "/srv/logs");
  EXPECT_EQ(com::CallByName(obj, "loglevel").AsLong(), 2);
  EXPECT_EQ(com::CallByName(obj, "LogMaxSizeKB").AsInteger(), 300);
  EXPECT_FALSE(std::dynamic_pointer_cast<RegSettings>(obj)->AuditTrail());

  struct Row {
    const char* name;
    com::Args args;
    std::int32_t error;
  } rows[] = {{"NoSuchSetting", {}, com::errNoSuchMember},
              {"Read", {true}, com::errWrongArgCount},
              {"LogLevel", {1}, com::errWrongArgCount}};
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

TEST_F(ParleyholdClassesTest, FolderSettingIsCreatable) {
  auto f = com::CreateObjectAs<FolderSetting>("Parleyhold.FolderSetting");
  EXPECT_EQ(f->ItemsLogged(), 0);
  EXPECT_EQ(f->EntryID(), "");
}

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
