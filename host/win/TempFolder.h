// The folder for temporary files: one per user, private to that user.
#pragma once

#include <string>

namespace win {

// "<parent>/<Prefix>-<uid>/", where parent is $TMPDIR when that is an
// absolute path and /tmp otherwise; the prefix is the application's own. The
// folder is made on first use with mode 0700; a folder that is a symbolic
// link, is not a folder or belongs to another user is refused, and then there
// is no temporary folder: the result is empty.
std::string TempFolder(const std::string& Prefix);

// Test controls: the parent folder (empty: the default), and a switch that
// makes the platform report no temporary folder.
void SetTempFolderParent(const std::string& parent);
void SetTempFolderMissing(bool missing);

}  // namespace win
