// The folder for temporary files: one per user, private to that user.
#pragma once

#include <string>

namespace win {

// "<parent>/<Prefix>-<uid>/", where parent is $TMPDIR when that is an
// absolute path and /tmp otherwise; the prefix is the application's own. The
// folder is made on first use with mode 0700. One that cannot be used (a
// parent that is missing, a symbolic link, not a folder, another user's, or
// open to others) is refused and left alone; the folder is then
// "<home>/.<Prefix>-<uid>/", made and checked the same way in the user's home
// ($HOME when that is an absolute path, else the account's), which must be
// the user's own folder, closed to others' writes. When neither can be used
// there is no temporary folder: the result is empty.
std::string TempFolder(const std::string& Prefix);

// Test controls: the parent folder (empty: the default), and a switch that
// makes the platform report no temporary folder.
void SetTempFolderParent(const std::string& parent);
void SetTempFolderMissing(bool missing);

}  // namespace win
