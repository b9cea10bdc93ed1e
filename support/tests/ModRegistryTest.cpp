/*
 * Tests the modRegistry wrappers against the shared in-process registry singleton, which is reset
 * before and after each test so keys made by one test never reach the next. Most wrappers report
 * their outcome through an int32 out-parameter, and the tests seed it with kUnset or ERROR_SUCCESS
 * so that a call which never writes it shows up as a mismatch. Many tests then check that the
 * registry's open-handle count is back to zero, which is how a leaked handle is caught. Deny and
 * RaiseOnNextCall inject access denials and faults into particular calls, and ExportText snapshots
 * the whole registry to prove a probe left nothing behind.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/com/Error.h"
#include "host/com/ErrorNumberOf.h"
#include "host/registry/Registry.h"
#include "support/modRegistry.h"

namespace {

using namespace modRegistry;

constexpr HKEY HKCU = HKEY_CURRENT_USER;
constexpr HKEY HKLM = HKEY_LOCAL_MACHINE;
// Sentinel for out-parameters that differs from every result code the tests expect, so a wrapper
// that forgets to write err leaves -1 and fails the comparison.
constexpr std::int32_t kUnset = -1;

class ModRegistryTest : public ::testing::Test {
 protected:
  // Resetting on both sides keeps each test independent of earlier ones and of whatever a failing
  // test left in the shared singleton.
  void SetUp() override { reg().Reset(); }
  void TearDown() override { reg().Reset(); }

  // Every helper goes through this one instance, and the tests see the wrappers' effects in it.
  static reg::Registry& reg() { return reg::Registry::Instance(); }
  static bool Exists(HKEY hive, const std::string& path) { return reg().KeyExists(hive, path); }
  // Creates a key, along with any missing parents, by writing a value named made with text yes;
  // later checks read that value back to prove the key survived. ASSERT_EQ inside a void helper
  // only returns from the helper, not from the calling test.
  static void Make(HKEY hive, const std::string& path) {
    std::int32_t err = kUnset;
    SetString(hive, path, "made", "yes", err);
    ASSERT_EQ(err, ERROR_SUCCESS) << path;
  }
};

// OpenKey strips every leading backslash and writes the trimmed path back into the caller's
// string, which is why subKey is a mutable std::string; the other wrappers accept any number of
// leading backslashes and reach the same key.
TEST_F(ModRegistryTest, LeadingBackslashesAreRemoved) {
  std::string subKey = "\\\\\\Software\\T";
  HKEY h = 0;
  ASSERT_EQ(OpenKey(HKCU, subKey, h, {}, 0, KEY_WRITE, 0, true), ERROR_SUCCESS);
  EXPECT_EQ(subKey, "Software\\T");  // the caller's string is changed
  CloseKey(h);

  std::int32_t err = kUnset;
  SetString(HKCU, "\\\\Software\\T", "v", "x", err);
  EXPECT_EQ(err, ERROR_SUCCESS);
  EXPECT_EQ(GetString(HKCU, "\\Software\\T", "v", err), "x");
  EXPECT_EQ(GetString(HKCU, "Software\\T", "v", err), "x");
  EXPECT_TRUE(KeyExists(HKCU, "\\\\\\\\Software\\T", err));
}

// Reads that miss report ERROR_FILE_NOT_FOUND with an empty or zero result, while deleting
// something absent and KeyExists on an absent key count as success. Each op returns true when the
// outcome is the empty one; the delete rows use the comma operator to discard whatever the call
// returns and yield true.
TEST_F(ModRegistryTest, MissingKeysAndValues) {
  Make(HKCU, "Software\\T");
  struct Row {
    const char* what;
    std::function<bool(std::int32_t&)> op;  // whether the outcome is the empty one
    std::int32_t expected;
  } rows[] = {
      {"GetString, no key", [](auto& e) { return GetString(HKCU, "Software\\None", "v", e).empty(); },
       ERROR_FILE_NOT_FOUND},
      {"GetString, no value", [](auto& e) { return GetString(HKCU, "Software\\T", "none", e).empty(); },
       ERROR_FILE_NOT_FOUND},
      {"GetDWORD, no key", [](auto& e) { return GetDWORD(HKCU, "Software\\None", "v", e) == 0; },
       ERROR_FILE_NOT_FOUND},
      {"GetDWORD, no value", [](auto& e) { return GetDWORD(HKCU, "Software\\T", "none", e) == 0; },
       ERROR_FILE_NOT_FOUND},
      {"DeleteValue, no value", [](auto& e) { return DeleteValue(HKCU, "Software\\T", "none", e), true; },
       ERROR_SUCCESS},
      {"DeleteValue, no key", [](auto& e) { return DeleteValue(HKCU, "Software\\None", "v", e), true; },
       ERROR_SUCCESS},
      {"DeleteKey, no key", [](auto& e) { return DeleteKey(HKCU, "Software\\None", e), true; },
       ERROR_SUCCESS},
      {"KeyExists, no key", [](auto& e) { return !KeyExists(HKCU, "Software\\None", e); }, ERROR_SUCCESS},
  };
  // The handle count is checked after every row, so a wrapper that opens the key and returns early
  // on a missing value without closing it fails here.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::int32_t err = kUnset;
    EXPECT_TRUE(row.op(err));
    EXPECT_EQ(err, row.expected);
    EXPECT_EQ(reg().OpenHandleCount(), 0u);
  }
  // Confirms that the misses neither removed the existing key nor created the missing one.
  EXPECT_TRUE(Exists(HKCU, "Software\\T"));
  EXPECT_FALSE(Exists(HKCU, "Software\\None"));
}

// Key and value names match case-insensitively: the value written as n under Software\T\Sub is
// read back as N under software\t\sub. Non-ASCII text survives a round trip, and -7 shows GetDWORD
// returns a signed value.
TEST_F(ModRegistryTest, ValuesWrittenAreReadBack) {
  std::int32_t err = kUnset;
  SetDWORD(HKCU, "Software\\T\\Sub", "n", -7, err);
  EXPECT_EQ(err, ERROR_SUCCESS);
  SetString(HKCU, "Software\\T\\Sub", "s", "Montréal", err);
  EXPECT_EQ(GetDWORD(HKCU, "software\\t\\sub", "N", err), -7);
  EXPECT_EQ(err, ERROR_SUCCESS);
  EXPECT_EQ(GetString(HKCU, "Software\\T\\Sub", "S", err), "Montréal");
  DeleteValue(HKCU, "Software\\T\\Sub", "s", err);
  EXPECT_EQ(err, ERROR_SUCCESS);
  // After the delete, a read must report ERROR_FILE_NOT_FOUND, showing that the value itself is
  // gone and not merely emptied.
  GetString(HKCU, "Software\\T\\Sub", "s", err);
  EXPECT_EQ(err, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(reg().OpenHandleCount(), 0u);
}

// Writing has no length limit, but reads fit only 1999 characters: 0 and 1999 read back whole,
// while 2000 and 5000 report ERROR_MORE_DATA and return an empty string rather than a truncated
// one.
TEST_F(ModRegistryTest, StringsMustFitTheReadBuffer) {
  struct Row {
    std::size_t length;
    std::int32_t expected;
  } rows[] = {{0, ERROR_SUCCESS}, {1999, ERROR_SUCCESS}, {2000, ERROR_MORE_DATA}, {5000, ERROR_MORE_DATA}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.length);
    const std::string text(row.length, 'x');
    std::int32_t err = kUnset;
    SetString(HKCU, "Software\\T", "v", text, err);
    ASSERT_EQ(err, ERROR_SUCCESS);
    const std::string read = GetString(HKCU, "Software\\T", "v", err);
    EXPECT_EQ(err, row.expected);
    EXPECT_EQ(read, row.expected == ERROR_SUCCESS ? text : std::string());
  }
}

// Reads check the stored type, so a DWORD is never returned as text and a string never as a
// number. The values are chosen so their bytes would fit the other type, and hello covers a string
// too long for a DWORD.
TEST_F(ModRegistryTest, AValueOfTheOtherTypeIsReportedNotMisread) {
  std::int32_t err = kUnset;
  SetDWORD(HKCU, "Software\\T", "n", 0x31, err);    // the bytes of "1"
  SetString(HKCU, "Software\\T", "s", "abc", err);  // fits four bytes with its zero
  SetString(HKCU, "Software\\T", "long", "hello", err);

  EXPECT_EQ(GetString(HKCU, "Software\\T", "n", err), "");
  EXPECT_EQ(err, ERROR_UNSUPPORTED_TYPE);
  EXPECT_EQ(GetDWORD(HKCU, "Software\\T", "s", err), 0);
  EXPECT_EQ(err, ERROR_UNSUPPORTED_TYPE);
  EXPECT_EQ(GetDWORD(HKCU, "Software\\T", "long", err), 0);
  EXPECT_EQ(err, ERROR_UNSUPPORTED_TYPE);
  EXPECT_EQ(reg().OpenHandleCount(), 0u);
}

// DeleteKey removes a key whose subkeys have subkeys of their own, and leaves the parent Software
// in place.
TEST_F(ModRegistryTest, DeleteKeyRemovesATwoLevelTree) {
  for (const char* k : {"Software\\T\\A\\A1", "Software\\T\\A\\A2", "Software\\T\\B"}) Make(HKCU, k);
  std::int32_t err = kUnset;
  DeleteKey(HKCU, "Software\\T", err);
  EXPECT_EQ(err, ERROR_SUCCESS);
  EXPECT_FALSE(Exists(HKCU, "Software\\T"));
  EXPECT_TRUE(Exists(HKCU, "Software"));
  EXPECT_EQ(reg().OpenHandleCount(), 0u);
}

// Subkey names are read into a buffer that takes 39 characters but not 40. DeleteKey deletes what
// it can: the 39-character branch and Other go, but the 40-character key cannot be named, so it
// and every key above it up to Software\T remain, and the overall result is a failure.
TEST_F(ModRegistryTest, ASubkeyNameTooLongForTheBufferStaysWithEveryKeyAboveIt) {
  const std::string long40 = "Software\\T\\Keep\\" + std::string(40, 'L');
  const std::string short39 = "Software\\T\\Keep\\" + std::string(39, 'S');
  for (const std::string& k : {long40 + "\\Deep", short39 + "\\Deep", std::string("Software\\T\\Other\\X")})
    Make(HKCU, k);

  std::int32_t err = kUnset;
  DeleteKey(HKCU, "Software\\T", err);
  EXPECT_NE(err, ERROR_SUCCESS);
  for (const std::string& k :
       {std::string("Software\\T"), std::string("Software\\T\\Keep"), long40, long40 + "\\Deep"})
    EXPECT_TRUE(Exists(HKCU, k)) << k;
  EXPECT_FALSE(Exists(HKCU, short39));
  EXPECT_FALSE(Exists(HKCU, "Software\\T\\Other"));
  EXPECT_EQ(reg().OpenHandleCount(), 0u);

  // The name is not handed out cut short or blank.
  HKEY h = 0;
  std::string sub = "Software\\T\\Keep";
  ASSERT_EQ(OpenKey(HKCU, sub, h, {}, 0, KEY_READ), ERROR_SUCCESS);
  // Prefilled with 40 spaces so the test can tell that EnumKey empties the string rather than
  // leaving the caller's text in it.
  std::string name(40, ' ');
  EXPECT_EQ(EnumKey(h, 0, name), ERROR_MORE_DATA);
  EXPECT_EQ(name, "");
  CloseKey(h);
}

// A delete denial on one subkey makes DeleteKey report ERROR_ACCESS_DENIED and leave the locked
// branch intact, with no handle left open.
TEST_F(ModRegistryTest, DeleteKeyReportsATreeItCouldNotDelete) {
  Make(HKCU, "Software\\T\\Locked\\Below");
  reg().Deny(HKCU, "Software\\T\\Locked", reg::kDenyDelete);
  std::int32_t err = kUnset;
  DeleteKey(HKCU, "Software\\T", err);
  EXPECT_EQ(err, ERROR_ACCESS_DENIED);
  EXPECT_TRUE(Exists(HKCU, "Software\\T\\Locked\\Below"));
  EXPECT_EQ(reg().OpenHandleCount(), 0u);

  // The tree walk itself raises 75, and closes what it opened on the way out.
  HKEY h = 0;
  std::string sub = "Software\\T";
  ASSERT_EQ(OpenKey(HKCU, sub, h, {}, 0, KEY_ALL_ACCESS), ERROR_SUCCESS);
  try {
    DeleteKeyTree(h, "");
    ADD_FAILURE() << "no error raised";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), 75);
  }
  // The one handle still open is h, which the caller opened and still owns, so the walk closed
  // every subkey handle of its own before raising.
  EXPECT_EQ(reg().OpenHandleCount(), 1u);
  CloseKey(h);
}

// Each row denies one right at some key and expects ERROR_ACCESS_DENIED: a read denial on Software
// blocks a read of the deeper key plh, and a write denial at the empty path blocks writing to plh.
TEST_F(ModRegistryTest, DeniedRights) {
  const char* plh = "Software\\Tarvello\\PLH";
  Make(HKLM, plh);
  struct Row {
    const char* what;
    const char* denied;
    unsigned rights;
    std::function<std::int32_t()> op;
    std::int32_t expected;
  } rows[] = {
      {"KeyExists, read denied", plh, reg::kDenyRead,
       [&] {
         std::int32_t e = kUnset;
         EXPECT_FALSE(KeyExists(HKLM, plh, e));
         return e;
       },
       ERROR_ACCESS_DENIED},
      {"GetString, read denied", "Software", reg::kDenyRead,
       [&] {
         std::int32_t e = kUnset;
         EXPECT_EQ(GetString(HKLM, plh, "made", e), "");
         return e;
       },
       ERROR_ACCESS_DENIED},
      {"SetString, write denied", "", reg::kDenyWrite,
       [&] {
         std::int32_t e = kUnset;
         SetString(HKLM, plh, "made", "changed", e);
         return e;
       },
       ERROR_ACCESS_DENIED},
      {"DeleteValue, delete denied", plh, reg::kDenyDelete,
       [&] {
         std::int32_t e = kUnset;
         DeleteValue(HKLM, plh, "made", e);
         return e;
       },
       ERROR_ACCESS_DENIED},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Denials are cleared before and after each op, so the read-back of made is not itself blocked
    // and proves the denied op changed nothing.
    reg().ClearDenials();
    reg().Deny(HKLM, row.denied, row.rights);
    EXPECT_EQ(row.op(), row.expected);
    reg().ClearDenials();
    std::int32_t e = kUnset;
    EXPECT_EQ(GetString(HKLM, plh, "made", e), "yes");
    EXPECT_EQ(reg().OpenHandleCount(), 0u);
  }
}

// HasWriteAccess gives true when the key could be written, even if it and its parents do not exist
// yet, false when writing is denied, and no answer when reading is denied. The ExportText snapshot
// must match before and after each probe, so a probe may leave behind no key or value it created.
TEST_F(ModRegistryTest, HasWriteAccess) {
  const char* plh = "Software\\Tarvello\\PLH";
  Make(HKLM, plh);
  Make(HKCU, "Software");
  struct Row {
    const char* what;
    HKEY hive;
    const char* key;
    const char* denied;  // in that hive; nullptr for none
    unsigned rights;
    std::optional<bool> expected;
  } rows[] = {
      {"existing key", HKLM, plh, nullptr, 0, true},
      {"missing key", HKCU, "Software\\Tarvello\\PLH", nullptr, 0, true},
      {"missing key and parents", HKCU, "Software\\A\\B\\C\\D", nullptr, 0, true},
      {"existing key, no write", HKLM, plh, "", reg::kDenyWrite, false},
      {"missing key, no write", HKLM, "Software\\Other\\PLH", "", reg::kDenyWrite, false},
      {"existing key, no read", HKLM, plh, "Software", reg::kDenyRead, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    reg().ClearDenials();
    if (row.denied) reg().Deny(row.hive, row.denied, row.rights);
    const std::string before = reg().ExportText();
    const auto answer = HasWriteAccess(row.hive, row.key);
    if (row.expected)
      EXPECT_EQ(answer, row.expected);
    else
      EXPECT_FALSE(answer.has_value());
    EXPECT_EQ(reg().ExportText(), before);  // nothing left behind
    EXPECT_EQ(reg().OpenHandleCount(), 0u);
  }
}

// OpenKey, DeleteKeyTree and CloseKey each store their result where LatestResult reads it, and
// each call overwrites it: the success of CloseKey replaces the earlier ERROR_FILE_NOT_FOUND.
TEST_F(ModRegistryTest, HandleLevelKeepsTheLatestResult) {
  std::string sub = "Software\\None";
  HKEY h = 0;
  EXPECT_EQ(OpenKey(HKCU, sub, h), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(LatestResult(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(DeleteKeyTree(HKCU, "Software\\None"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(LatestResult(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(CloseKey(HKCU), ERROR_SUCCESS);
  EXPECT_EQ(LatestResult(), ERROR_SUCCESS);
}

// A call that faults inside the system library must not leave the error code
// at the success of an earlier step (or at the caller's own 0): every
// operation reports the fault by its number, raises nothing, and closes what
// it opened.
TEST_F(ModRegistryTest, AFaultingCallIsReportedNeverReadAsSuccess) {
  Make(HKCU, "Software\\T");
  struct Row {
    const char* what;
    const char* faulting;  // the platform call that raises
    std::function<void(std::int32_t&)> op;
  } rows[] = {
      {"SetString", "SetValue", [](auto& e) { SetString(HKCU, "Software\\T", "v", "x", e); }},
      {"SetDWORD", "SetValue", [](auto& e) { SetDWORD(HKCU, "Software\\T", "n", 1, e); }},
      {"SetString, create", "CreateKey", [](auto& e) { SetString(HKCU, "Software\\New", "v", "x", e); }},
      {"GetString", "QueryValue", [](auto& e) { EXPECT_EQ(GetString(HKCU, "Software\\T", "made", e), ""); }},
      {"GetDWORD", "QueryValue", [](auto& e) { EXPECT_EQ(GetDWORD(HKCU, "Software\\T", "made", e), 0); }},
      {"DeleteValue", "DeleteValue", [](auto& e) { DeleteValue(HKCU, "Software\\T", "made", e); }},
      {"DeleteKey", "DeleteKey", [](auto& e) { DeleteKey(HKCU, "Software\\T", e); }},
      {"KeyExists", "OpenKey", [](auto& e) { EXPECT_FALSE(KeyExists(HKCU, "Software\\T", e)); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    for (std::int32_t before : {ERROR_SUCCESS, kUnset}) {
      // Each row makes one platform call raise com::errOutOfMemory on its next use, and runs once
      // with err starting at ERROR_SUCCESS and once at kUnset.
      reg().RaiseOnNextCall(row.faulting, com::errOutOfMemory);
      std::int32_t err = before;
      // ErrorNumberOf must give 0 here, in line with the rule above that the wrapper raises
      // nothing.
      EXPECT_EQ(com::ErrorNumberOf([&] { row.op(err); }), 0);
      EXPECT_EQ(err, com::errOutOfMemory);
      EXPECT_EQ(reg().OpenHandleCount(), 0u);
    }
  }
  // After all the faults, made still reads yes and Software\New was never created, so no faulted
  // write or delete took partial effect.
  std::int32_t err = kUnset;
  EXPECT_EQ(GetString(HKCU, "Software\\T", "made", err), "yes");
  EXPECT_FALSE(Exists(HKCU, "Software\\New"));
}

}  // namespace
