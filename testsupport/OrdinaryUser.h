// Runs the rest of a scope as an ordinary user, for whom file modes bind as
// they do for the people who use the system: root becomes "nobody" (with the
// extra groups given) until the scope ends; any other user stays who it is.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

class OrdinaryUser {
 public:
  explicit OrdinaryUser(std::vector<gid_t> extraGroups = {});
  ~OrdinaryUser();
  OrdinaryUser(const OrdinaryUser&) = delete;
  OrdinaryUser& operator=(const OrdinaryUser&) = delete;

  // False when file modes would not bind: root that could not drop.
  bool Binds() const;
  // Who the ordinary user is.
  static uid_t Uid();
  static gid_t Gid();
  // Hands a file or folder to the ordinary user, with this mode.
  static void Give(const std::string& path, mode_t mode);

 private:
  void Restore();

  std::vector<gid_t> m_SavedGroups;
  bool m_Dropped = false;
};

}  // namespace testsupport
