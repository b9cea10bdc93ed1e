/*
 * Tests of the registry's platform calls. They cover names that ignore case but keep the case they
 * were created with, the result codes of opening, creating and deleting keys, the rights each
 * handle holds, value types and buffer sizes, sorted enumeration, test denials, Reset, and the
 * armed run-time error. Every test begins and ends with Reset on the shared instance. The tests
 * built on tables run each row under SCOPED_TRACE, so a failure names its row.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/com/Error.h"
#include "host/com/ErrorNumberOf.h"
#include "host/registry/Registry.h"

namespace {

using namespace reg;

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { r.Reset(); }
  void TearDown() override { r.Reset(); }

  HKEY Create(HKEY hive, const std::string& path, std::uint32_t access = KEY_ALL_ACCESS) {
    HKEY h = 0;
    // EXPECT rather than ASSERT because the helper returns the handle, and gtest allows ASSERT
    // only in functions that return void.
    EXPECT_EQ(r.CreateKey(hive, path, {}, 0, access, h), ERROR_SUCCESS) << path;
    return h;
  }
  std::int32_t SetText(HKEY h, const std::string& name, const std::string& text) {
    return r.SetValue(h, name, REG_SZ, std::span<const char>(text.data(), text.size()));
  }
  // The value's bytes (a string with its terminating zero), or "" on failure.
  std::string Bytes(HKEY h, const std::string& name, std::uint32_t* type = nullptr) {
    // The '#' fill makes any byte the call did not write visible; 64 bytes hold every value used
    // here.
    std::string buf(64, '#');
    std::uint32_t size = 0;
    // An empty REG_SZ still comes back as one zero byte, so "" means only that the query failed.
    if (r.QueryValue(h, name, type, std::span<char>(buf), &size) != ERROR_SUCCESS) return {};
    return buf.substr(0, size);
  }

  Registry& r = Registry::Instance();
};

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheCaseTheyWereCreatedWith) {
  HKEY plh = Create(HKEY_CURRENT_USER, "Software\\Tarvello\\PLH");
  ASSERT_EQ(SetText(plh, "RunJobsAsync", "yes"), ERROR_SUCCESS);
  // This replaces the value written as RunJobsAsync and keeps that name's case, which the export
  // check below relies on.
  ASSERT_EQ(SetText(plh, "RUNJOBSASYNC", "no"), ERROR_SUCCESS);  // the same value

  HKEY again = 0;
  ASSERT_EQ(r.OpenKey(HKEY_CURRENT_USER, "SOFTWARE\\tarvello\\plh", KEY_READ, again), ERROR_SUCCESS);
  // Three bytes: "no" and its terminating zero.
  EXPECT_EQ(Bytes(again, "runjobsasync"), std::string("no", 3));
  KeyInfo info;
  ASSERT_EQ(r.QueryInfoKey(again, info), ERROR_SUCCESS);
  // One value, not two, since both names are the same.
  EXPECT_EQ(info.values, 1u);

  HKEY software = 0;
  ASSERT_EQ(r.OpenKey(HKEY_CURRENT_USER, "software", KEY_READ, software), ERROR_SUCCESS);
  char name[16];
  std::uint32_t len = 0;
  // Enumeration gives the name in the case it was created with, though the key was opened as
  // "software".
  ASSERT_EQ(r.EnumKey(software, 0, name, len), ERROR_SUCCESS);
  EXPECT_EQ(std::string(name, len), "Tarvello");
  EXPECT_NE(r.ExportText().find("\"RunJobsAsync\"=\"no\""), std::string::npos);
}

TEST_F(RegistryTest, OpenAndCreateResults) {
  Create(HKEY_CURRENT_USER, "Software\\A");
  struct Row {
    const char* what;
    HKEY parent;
    const char* path;
    bool create;
    std::int32_t expected;
  } rows[] = {
      {"existing", HKEY_CURRENT_USER, "Software\\A", false, ERROR_SUCCESS},
      {"trailing backslash", HKEY_CURRENT_USER, "Software\\A\\", false, ERROR_SUCCESS},
      {"the hive itself", HKEY_LOCAL_MACHINE, "", false, ERROR_SUCCESS},
      {"missing", HKEY_CURRENT_USER, "Software\\B", false, ERROR_FILE_NOT_FOUND},
      {"other hive", HKEY_LOCAL_MACHINE, "Software\\A", false, ERROR_FILE_NOT_FOUND},
      {"leading backslash", HKEY_CURRENT_USER, "\\Software\\A", false, ERROR_BAD_PATHNAME},
      {"leading backslash, create", HKEY_CURRENT_USER, "\\Software\\C", true, ERROR_BAD_PATHNAME},
      {"unknown handle", 0x4711, "Software", false, ERROR_INVALID_HANDLE},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // h starts nonzero, so the check below shows that a failed call resets it to 0.
    HKEY h = 0x55;
    std::int32_t rc = row.create ? r.CreateKey(row.parent, row.path, {}, 0, KEY_READ, h)
                                 : r.OpenKey(row.parent, row.path, KEY_READ, h);
    EXPECT_EQ(rc, row.expected);
    EXPECT_EQ(h != 0, rc == ERROR_SUCCESS);
    // Every row's handle is closed, so only the one from Create above stays open for the count at
    // the end.
    r.CloseKey(h);
  }
  // The refused create with a leading backslash made nothing.
  EXPECT_FALSE(r.KeyExists(HKEY_CURRENT_USER, "Software\\C"));
  EXPECT_EQ(r.OpenHandleCount(), 1u);  // the fixture's own
}

TEST_F(RegistryTest, CreateMakesMissingParentsAndReportsWhatItDid) {
  HKEY h = 0;
  std::uint32_t disposition = 0;
  // One call creates A, A\\B and A\\B\\C.
  ASSERT_EQ(r.CreateKey(HKEY_LOCAL_MACHINE, "A\\B\\C", {}, 0, KEY_WRITE, h, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  EXPECT_TRUE(r.KeyExists(HKEY_LOCAL_MACHINE, "A\\B"));
  // Other letter case finds the same key, so it is opened, not created.
  ASSERT_EQ(r.CreateKey(HKEY_LOCAL_MACHINE, "a\\b\\c", {}, 0, KEY_WRITE, h, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  // Options 1 is not REG_OPTION_NON_VOLATILE, the only value accepted, and the refusal creates
  // nothing.
  EXPECT_EQ(r.CreateKey(HKEY_LOCAL_MACHINE, "D", {}, 1, KEY_WRITE, h), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(r.KeyExists(HKEY_LOCAL_MACHINE, "D"));
}

TEST_F(RegistryTest, HandlesAllowOnlyWhatTheyWereOpenedFor) {
  HKEY setup = Create(HKEY_CURRENT_USER, "K\\Sub");
  ASSERT_EQ(SetText(setup, "v", "x"), ERROR_SUCCESS);
  HKEY read = 0, write = 0, all = 0;
  ASSERT_EQ(r.OpenKey(HKEY_CURRENT_USER, "K\\Sub", KEY_READ, read), ERROR_SUCCESS);
  ASSERT_EQ(r.OpenKey(HKEY_CURRENT_USER, "K\\Sub", KEY_WRITE, write), ERROR_SUCCESS);
  ASSERT_EQ(r.OpenKey(HKEY_CURRENT_USER, "K\\Sub", KEY_ALL_ACCESS, all), ERROR_SUCCESS);
  KeyInfo info;
  char name[8];
  std::uint32_t len = 0;

  EXPECT_EQ(SetText(read, "v", "y"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(r.DeleteValue(read, "v"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(r.DeleteKey(read, ""), ERROR_ACCESS_DENIED);
  // KEY_WRITE lacks KEY_QUERY_VALUE, so the read fails and Bytes returns "".
  EXPECT_EQ(Bytes(write, "v"), "");
  EXPECT_EQ(r.QueryInfoKey(write, info), ERROR_ACCESS_DENIED);
  EXPECT_EQ(r.EnumKey(write, 0, name, len), ERROR_ACCESS_DENIED);
  EXPECT_EQ(r.DeleteKey(write, ""), ERROR_ACCESS_DENIED);
  // The read handle still works, and the value is unchanged by the refused writes.
  EXPECT_EQ(Bytes(read, "v"), std::string("x", 2));

  // Deleting through a handle that holds DELETE; handles on the key go stale.
  EXPECT_EQ(r.DeleteKey(all, ""), ERROR_SUCCESS);
  EXPECT_FALSE(r.KeyExists(HKEY_CURRENT_USER, "K\\Sub"));
  // A deleted key's handle stays known until closed, so it reports 1018 rather than an unknown
  // handle.
  EXPECT_EQ(r.QueryInfoKey(read, info), ERROR_KEY_DELETED);
  Create(HKEY_CURRENT_USER, "K\\Sub");  // a new key of the same name is not the old one
  EXPECT_EQ(r.QueryInfoKey(read, info), ERROR_KEY_DELETED);
  EXPECT_EQ(r.CloseKey(read), ERROR_SUCCESS);
  // The first close removed the handle, so a second close finds it unknown.
  EXPECT_EQ(r.CloseKey(read), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, DeleteKeyResults) {
  Create(HKEY_CURRENT_USER, "P\\Child");
  struct Row {
    const char* what;
    HKEY parent;
    const char* subKey;
    std::int32_t expected;
  } rows[] = {
      {"key with a subkey", HKEY_CURRENT_USER, "P", ERROR_ACCESS_DENIED},
      {"missing key", HKEY_CURRENT_USER, "P\\Nothing", ERROR_FILE_NOT_FOUND},
      {"a hive", HKEY_CURRENT_USER, "", ERROR_ACCESS_DENIED},
      {"leaf, other case", HKEY_CURRENT_USER, "p\\CHILD", ERROR_SUCCESS},
      {"now without subkeys", HKEY_CURRENT_USER, "P", ERROR_SUCCESS},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Rows run in order and depend on each other: deleting the child in the fourth row is what
    // lets the fifth row delete P.
    EXPECT_EQ(r.DeleteKey(row.parent, row.subKey), row.expected);
  }
  EXPECT_FALSE(r.KeyExists(HKEY_CURRENT_USER, "P"));
}

TEST_F(RegistryTest, ValuesKeepTheirTypeAndSize) {
  HKEY h = Create(HKEY_CURRENT_USER, "V");
  const char ten[4] = {10, 0, 0, 0};
  ASSERT_EQ(SetText(h, "s", "abc"), ERROR_SUCCESS);
  // An empty string is stored as its single terminating zero.
  ASSERT_EQ(SetText(h, "", ""), ERROR_SUCCESS);
  ASSERT_EQ(r.SetValue(h, "d", REG_DWORD, ten), ERROR_SUCCESS);

  std::uint32_t type = 0, size = 0;
  EXPECT_EQ(Bytes(h, "s", &type), std::string("abc", 4));
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(Bytes(h, "", &type), std::string(1, '\0'));
  EXPECT_EQ(Bytes(h, "d", &type), std::string(ten, 4));
  EXPECT_EQ(type, REG_DWORD);

  // Size only; a buffer too small is left alone.
  EXPECT_EQ(r.QueryValue(h, "s", &type, {}, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 4u);
  char small[3] = {'#', '#', '#'};
  size = 0;
  // Three bytes cannot hold four, so the call gives 234 with the size needed and leaves small as
  // it was.
  EXPECT_EQ(r.QueryValue(h, "s", nullptr, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(std::string(small, 3), "###");
  EXPECT_EQ(r.QueryValue(h, "missing", nullptr, small, &size), ERROR_FILE_NOT_FOUND);

  // A value takes the type of its latest write.
  ASSERT_EQ(r.SetValue(h, "S", REG_DWORD, ten), ERROR_SUCCESS);
  Bytes(h, "s", &type);
  EXPECT_EQ(type, REG_DWORD);

  // REG_DWORD needs exactly four bytes, and type 3 is not one SetValue accepts, so both calls give
  // 87.
  EXPECT_EQ(r.SetValue(h, "bad", REG_DWORD, std::span<const char>(ten, 2)), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(r.SetValue(h, "bad", 3, std::span<const char>(ten, 4)), ERROR_INVALID_PARAMETER);
  // Both writes of "bad" were refused, so there is nothing to delete.
  EXPECT_EQ(r.DeleteValue(h, "BAD"), ERROR_FILE_NOT_FOUND);
  // "D" matches "d" without regard to case.
  EXPECT_EQ(r.DeleteValue(h, "D"), ERROR_SUCCESS);
  EXPECT_EQ(Bytes(h, "d"), "");
}

TEST_F(RegistryTest, EnumerationIsSortedAndNeedsRoomForTheZero) {
  HKEY h = Create(HKEY_CURRENT_USER, "E");
  // Uses the new handle as parent, so the three keys go below E.
  for (const char* n : {"beta", "Alpha", "gamma"}) Create(h, n);
  ASSERT_EQ(SetText(h, "name", "12345"), ERROR_SUCCESS);

  KeyInfo info;
  ASSERT_EQ(r.QueryInfoKey(h, info), ERROR_SUCCESS);
  EXPECT_EQ(info.subKeys, 3u);
  // 5 bytes is the longest subkey name ("Alpha" and "gamma"); 4 is "name"; 6 is "12345" with its
  // terminating zero.
  EXPECT_EQ(info.maxSubKeyLen, 5u);
  EXPECT_EQ(info.values, 1u);
  EXPECT_EQ(info.maxValueNameLen, 4u);
  EXPECT_EQ(info.maxValueLen, 6u);

  const char* expected[] = {"Alpha", "beta", "gamma"};
  for (std::uint32_t i = 0; i < 3; ++i) {
    char name[8];
    std::uint32_t len = 0;
    ASSERT_EQ(r.EnumKey(h, i, name, len), ERROR_SUCCESS);
    EXPECT_EQ(std::string(name, len), expected[i]);
  }
  char exact[5] = {'#', '#', '#', '#', '#'};
  std::uint32_t len = 77;
  // Five bytes hold "Alpha" but not its zero, so the call fails and leaves both len and the buffer
  // untouched.
  EXPECT_EQ(r.EnumKey(h, 0, exact, len), ERROR_MORE_DATA);  // "Alpha" needs six
  EXPECT_EQ(len, 77u);
  EXPECT_EQ(std::string(exact, 5), "#####");
  // Index 3 is one past the last of three subkeys.
  EXPECT_EQ(r.EnumKey(h, 3, exact, len), ERROR_NO_MORE_ITEMS);
}

TEST_F(RegistryTest, DenialCoversTheKeyAndItsSubtree) {
  Create(HKEY_LOCAL_MACHINE, "Software\\Tarvello\\PLH");
  using Op = std::function<std::int32_t()>;
  auto open = [this](const char* path, std::uint32_t access) -> Op {
    // The lambda copies path and access because it runs later, from the table; each call closes
    // its handle, so no row leaves one open.
    return [=, this] {
      HKEY h = 0;
      std::int32_t rc = r.OpenKey(HKEY_LOCAL_MACHINE, path, access, h);
      r.CloseKey(h);
      return rc;
    };
  };
  auto create = [this](const char* path, std::uint32_t access) -> Op {
    return [=, this] {
      HKEY h = 0;
      std::int32_t rc = r.CreateKey(HKEY_LOCAL_MACHINE, path, {}, 0, access, h);
      r.CloseKey(h);
      return rc;
    };
  };
  struct Row {
    const char* what;
    const char* denied;
    unsigned rights;
    Op op;
    std::int32_t expected;
  } rows[] = {
      {"read denied, open to read", "software\\TARVELLO", kDenyRead,
       open("Software\\Tarvello\\PLH", KEY_READ), ERROR_ACCESS_DENIED},
      {"read denied, open to write", "Software\\Tarvello", kDenyRead,
       open("Software\\Tarvello\\PLH", KEY_WRITE), ERROR_SUCCESS},
      {"read denied, missing key", "Software\\Tarvello", kDenyRead,
       open("Software\\Tarvello\\None", KEY_READ), ERROR_FILE_NOT_FOUND},
      {"read denied elsewhere", "Software\\Other", kDenyRead, open("Software\\Tarvello\\PLH", KEY_READ),
       ERROR_SUCCESS},
      {"write denied, open to write", "Software", kDenyWrite, open("Software\\Tarvello\\PLH", KEY_WRITE),
       ERROR_ACCESS_DENIED},
      {"write denied, open to read", "Software", kDenyWrite, open("Software\\Tarvello\\PLH", KEY_READ),
       ERROR_SUCCESS},
      {"write denied, create to read", "Software\\Tarvello", kDenyWrite,
       create("Software\\Tarvello\\New", KEY_READ), ERROR_ACCESS_DENIED},
      {"write denied on the hive", "", kDenyWrite, create("Software\\New", KEY_WRITE), ERROR_ACCESS_DENIED},
      {"delete denied, open for all", "Software\\Tarvello\\PLH", kDenyDelete,
       open("Software\\Tarvello\\PLH", KEY_ALL_ACCESS), ERROR_ACCESS_DENIED},
      {"delete denied, delete", "Software\\Tarvello\\PLH", kDenyDelete,
       [this] { return r.DeleteKey(HKEY_LOCAL_MACHINE, "Software\\Tarvello\\PLH"); }, ERROR_ACCESS_DENIED},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Cleared before each row, so only that row's rule applies.
    r.ClearDenials();
    r.Deny(HKEY_LOCAL_MACHINE, row.denied, row.rights);
    EXPECT_EQ(row.op(), row.expected);
    EXPECT_TRUE(r.KeyExists(HKEY_LOCAL_MACHINE, "Software\\Tarvello\\PLH"));
    // No row may create New or remove PLH; a refused create leaves nothing behind.
    EXPECT_FALSE(r.KeyExists(HKEY_LOCAL_MACHINE, "Software\\Tarvello\\New"));
  }
  EXPECT_EQ(r.OpenHandleCount(), 1u);  // the fixture's own
}

TEST_F(RegistryTest, DenialOnAHiveAppliesToItsPredefinedHandle) {
  const char one[4] = {1, 0, 0, 0};
  r.Deny(HKEY_LOCAL_MACHINE, "", kDenyWrite);
  // The rule applies to the predefined hive handle used directly, not only to handles opened
  // later; the other hive is untouched.
  EXPECT_EQ(r.SetValue(HKEY_LOCAL_MACHINE, "v", REG_DWORD, one), ERROR_ACCESS_DENIED);
  EXPECT_EQ(r.SetValue(HKEY_CURRENT_USER, "v", REG_DWORD, one), ERROR_SUCCESS);
}

TEST_F(RegistryTest, HandlesOpenedBeforeADenialKeepTheirAccess) {
  HKEY h = Create(HKEY_CURRENT_USER, "K", KEY_WRITE);
  r.Deny(HKEY_CURRENT_USER, "K", kDenyWrite);
  // Rights are fixed when a handle is opened, so the later rule does not reach h.
  EXPECT_EQ(SetText(h, "v", "x"), ERROR_SUCCESS);
}

TEST_F(RegistryTest, ResetEmptiesEverything) {
  HKEY h = Create(HKEY_CURRENT_USER, "K");
  r.Deny(HKEY_CURRENT_USER, "K", kDenyRead | kDenyWrite | kDenyDelete);
  // Reset removes keys, handles and denials together: h becomes unknown, and K can be created
  // again with full access.
  r.Reset();
  EXPECT_FALSE(r.KeyExists(HKEY_CURRENT_USER, "K"));
  EXPECT_EQ(r.OpenHandleCount(), 0u);
  EXPECT_EQ(r.CloseKey(h), ERROR_INVALID_HANDLE);
  HKEY again = Create(HKEY_CURRENT_USER, "K", KEY_ALL_ACCESS);  // no denial left
  EXPECT_NE(again, 0);
}

TEST_F(RegistryTest, AnArmedCallRaisesOnceAndChangesNothing) {
  HKEY h = Create(HKEY_CURRENT_USER, "K");
  r.RaiseOnNextCall("SetValue", com::errOutOfMemory);
  HKEY other = 0;
  // OpenKey is not the armed function, so it runs normally and raises nothing.
  EXPECT_EQ(com::ErrorNumberOf([&] { r.OpenKey(HKEY_CURRENT_USER, "K", KEY_READ, other); }), 0);
  r.CloseKey(other);
  // The armed SetValue raises instead of running, and the value is not written, as the next line
  // checks.
  EXPECT_EQ(com::ErrorNumberOf([&] { SetText(h, "v", "x"); }), com::errOutOfMemory);
  EXPECT_EQ(Bytes(h, "v"), "");
  // Armed once only, so the same call now succeeds.
  EXPECT_EQ(SetText(h, "v", "x"), ERROR_SUCCESS);

  r.RaiseOnNextCall("DeleteValue", com::errOutOfMemory);
  r.Reset();
  // Reset disarmed DeleteValue, so it runs and reports the missing value.
  EXPECT_EQ(r.DeleteValue(Create(HKEY_CURRENT_USER, "K"), "v"), ERROR_FILE_NOT_FOUND);
}

}  // namespace
