/*
 * Checks that the system's version and names can be overridden or made to fail per test, and that
 * a reset brings back what the system reports.
 */
#include <gtest/gtest.h>

#include "host/win/SystemInfo.h"
#include "testsupport/HostState.h"

namespace {

class SystemInfoTest : public ::testing::Test {
 protected:
  testsupport::ScopedSystemInfo m_SystemInfo;
};

TEST_F(SystemInfoTest, ReportsVistaOrLaterUnlessToldToFail) {
  win::WindowsVersion v;
  ASSERT_TRUE(win::GetWindowsVersion(v));
  // With no override the reported major version is 6.
  EXPECT_EQ(v.Major, 6);

  win::SetWindowsVersion(5, 1);
  ASSERT_TRUE(win::GetWindowsVersion(v));
  EXPECT_EQ(v.Major, 5);
  EXPECT_EQ(v.Minor, 1);

  win::SetWindowsVersionFails(true);
  EXPECT_FALSE(win::GetWindowsVersion(v));
  // The reset clears the failure switch and the version override together.
  win::ResetSystemInfo();
  EXPECT_TRUE(win::GetWindowsVersion(v));
  EXPECT_EQ(v.Major, 6);
}

TEST_F(SystemInfoTest, NamesComeFromTheSystemUnlessOverridden) {
  const auto user = win::UserName();
  const auto computer = win::ComputerName();
  ASSERT_TRUE(user.has_value());
  ASSERT_TRUE(computer.has_value());
  EXPECT_FALSE(user->empty());

  win::SetUserName("alice");
  // nullopt makes the name absent, which is not the same as an empty name.
  win::SetComputerName(std::nullopt);
  EXPECT_EQ(win::UserName(), "alice");
  EXPECT_EQ(win::ComputerName(), std::nullopt);

  win::ResetSystemInfo();
  // After the reset, the names equal the first readings taken from the system.
  EXPECT_EQ(win::UserName(), user);
  EXPECT_EQ(win::ComputerName(), computer);
}

}  // namespace
