/*
 * For a root process, switches the effective identity to "nobody" for the guard's lifetime and
 * restores root's groups and ids afterwards. For any other process it does nothing, and Uid and
 * Gid report the current effective ids. Nobody falls back to fixed ids when the account lookup
 * fails.
 */
#include "testsupport/OrdinaryUser.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace testsupport {

namespace {
std::pair<uid_t, gid_t> Nobody() {
  const passwd* pw = getpwnam("nobody");
  return pw ? std::pair(pw->pw_uid, pw->pw_gid) : std::pair<uid_t, gid_t>(65534, 65534);
}
}  // namespace

OrdinaryUser::OrdinaryUser(std::vector<gid_t> extraGroups) {
  if (geteuid() != 0) return;
  // The first call, with size 0, returns only the count; the second fills the buffer.
  m_SavedGroups.resize(static_cast<std::size_t>(getgroups(0, nullptr)));
  getgroups(static_cast<int>(m_SavedGroups.size()), m_SavedGroups.data());
  extraGroups.push_back(Gid());
  // The group changes must come before seteuid, because once the process is no longer root they
  // would be refused. On any failure Restore returns to root, so Binds then reports false.
  m_Dropped =
      setgroups(extraGroups.size(), extraGroups.data()) == 0 && setegid(Gid()) == 0 && seteuid(Uid()) == 0;
  if (!m_Dropped) Restore();
}

OrdinaryUser::~OrdinaryUser() {
  if (m_Dropped) Restore();
}

bool OrdinaryUser::Binds() const {
  return geteuid() != 0;
}

uid_t OrdinaryUser::Uid() {
  return geteuid() == 0 ? Nobody().first : geteuid();
}

gid_t OrdinaryUser::Gid() {
  return geteuid() == 0 ? Nobody().second : getegid();
}

void OrdinaryUser::Give(const std::string& path, mode_t mode) {
  if (geteuid() == 0) {
    EXPECT_EQ(lchown(path.c_str(), Uid(), Gid()), 0) << path;
  }
  EXPECT_EQ(chmod(path.c_str(), mode), 0) << path;
}

void OrdinaryUser::Restore() {
  // The effective uid goes back to 0 first, because the group changes that follow need root.
  EXPECT_EQ(seteuid(0), 0);
  EXPECT_EQ(setegid(0), 0);
  EXPECT_EQ(setgroups(m_SavedGroups.size(), m_SavedGroups.data()), 0);
  m_Dropped = false;
}

}  // namespace testsupport
