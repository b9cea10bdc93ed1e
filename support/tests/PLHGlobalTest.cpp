/*
 * Checks how PLHGlobal maps class numbers 1 to 17 to class names and creates them through the
 * class table. For each number the fixture registers a class under the library prefix plus
 * RedemptionClassName's name for it. Objects of that class report the name as their type, so a
 * created object's TypeName tells which class was requested. RecordingLogger captures the warnings
 * that creation logs, and ScopedSystemInfo restores any faked Windows version.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/win/SystemInfo.h"
#include "support/PLHGlobal.h"
#include "support/modUtils.h"
#include "testsupport/HostState.h"
#include "testsupport/RecordingLogger.h"
#include "testsupport/ScopedClass.h"

namespace {

// Its only behaviour is to report the name it was made with as its type name.
class Recorded : public com::Object {
 public:
  explicit Recorded(std::string name) : m_Name(std::move(name)) {}
  std::string TypeName() const override { return m_Name; }

 private:
  std::string m_Name;
};

class PLHGlobalTest : public ::testing::Test {
 protected:
  PLHGlobalTest() {
    for (int n = 1; n <= 17; ++n) {
      // The lambda captures name by value, so each factory keeps its own copy after the loop.
      // m_Classes keeps every registration alive for the fixture's lifetime.
      const std::string name = PLHGlobal::RedemptionClassName(n);
      m_Classes.push_back(std::make_unique<testsupport::ScopedClass>(
          "TVLRedemption." + name, [name] { return std::make_shared<Recorded>(name); }));
    }
  }
  testsupport::RecordingLogger log;
  testsupport::ScopedSystemInfo m_SystemInfo;
  std::vector<std::unique_ptr<testsupport::ScopedClass>> m_Classes;
};

TEST_F(PLHGlobalTest, ClassNumbersNameTheLibrarysClasses) {
  EXPECT_EQ(PLHGlobal::CreateRedemptionObject(4)->TypeName(), "TVLMAPIUtils");
  EXPECT_EQ(PLHGlobal::CreateRedemptionObject(16)->TypeName(), "TVLRDOSession");
  EXPECT_TRUE(log.Warnings().empty());
}

// The classes the system creates, by the names its callers use and the
// numbers the library gives them.
TEST_F(PLHGlobalTest, TheEnumerationNamesTheLibrarysNumbers) {
  struct Row {
    PLHGlobal::RedemptionClass Class;
    std::int32_t number;
    const char* name;
  } rows[] = {
      {PLHGlobal::TVLMAPITable, 3, "TVLMAPITable"},     {PLHGlobal::TVLMAPIUtils, 4, "TVLMAPIUtils"},
      {PLHGlobal::TVLContactItem, 6, "TVLContactItem"}, {PLHGlobal::TVLCurrentUser, 7, "TVLCurrentUser"},
      {PLHGlobal::TVLMailItem, 10, "TVLMailItem"},      {PLHGlobal::TVLTaskItem, 13, "TVLTaskItem"},
      {PLHGlobal::TVLRDOSession, 16, "TVLRDOSession"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.Class, r.number);
    EXPECT_EQ(PLHGlobal::CreateRedemptionObjectAs<Recorded>(r.Class)->TypeName(), r.name);
  }
  EXPECT_EQ(PLHGlobal::RedemptionClassName(1), "TVLAddressLists");
  EXPECT_EQ(PLHGlobal::RedemptionClassName(17), "TVLRDOFolder");
}

// Numbers outside 1 to 17 raise errCantCreateObject with the standard description of 429 plus a
// reinstall line. They also log one warning naming only the prefix, with nothing after it.
TEST_F(PLHGlobalTest, UnknownClassNumberFailsWithReinstallText) {
  for (int n : {0, 18}) {
    SCOPED_TRACE(n);
    // Cleared for each number, so each row's single warning is counted alone.
    log.messages.clear();
    try {
      PLHGlobal::CreateRedemptionObject(n);
      FAIL();
    } catch (const com::Error& e) {
      EXPECT_EQ(e.Number(), com::errCantCreateObject);
      EXPECT_EQ(e.Description(), com::StandardDescription(429) + "\r\n\r\nPlease reinstall this product.");
    }
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{"Could not create class: TVLRedemption."});
  }
}

// Type 5 gives an object variant holding null, and type 9 an empty variant. Each other listed type
// wraps a new object of its class.
TEST_F(PLHGlobalTest, SafeItemForEachItemType) {
  struct Row {
    std::int32_t type;
    const char* cls;  // nullptr: no object; "": no value
  } rows[] = {{0, "TVLMailItem"}, {1, "TVLAppointmentItem"}, {2, "TVLContactItem"},
              {3, "TVLTaskItem"}, {4, "TVLJournalItem"},     {5, nullptr},
              {6, "TVLPostItem"}, {7, "TVLDistList"},        {9, ""}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.type);
    const com::Variant v = PLHGlobal::SafeItemFor(r.type);
    if (r.cls == nullptr) {
      EXPECT_TRUE(v.IsObject());
      EXPECT_EQ(v.AsObject(), nullptr);
    } else if (*r.cls == '\0') {
      EXPECT_TRUE(v.IsEmpty());
    } else {
      EXPECT_EQ(v.AsObject()->TypeName(), r.cls);
    }
  }
}

// Before Windows version 6 the default log folder is "C:". From version 6 on it is the temp path
// without its trailing separator.
TEST_F(PLHGlobalTest, DefaultLogFolder) {
  win::SetWindowsVersion(5, 1);
  EXPECT_EQ(PLHGlobal::DefaultLogFolder(), "C:");
  win::SetWindowsVersion(6, 1);
  const std::string temp = modUtils::TempPath();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(PLHGlobal::DefaultLogFolder(), temp.substr(0, temp.size() - 1));
}

}  // namespace
