/*
 * Builds an attachment from a file path. Backslashes become forward slashes, the whole file is
 * read as bytes, and the name after the last slash becomes the file name and the default display
 * name.
 */
#include "host/mapi/Attachment.h"

#include <fstream>
#include <sstream>

#include "host/com/Error.h"

namespace mapi {

Attachment Attachment::FromFile(const std::string& path, std::int32_t type, std::int32_t position,
                                const std::string& displayName) {
  std::string p = path;
  for (auto& c : p)
    if (c == '\\') c = '/';
  std::ifstream in(p, std::ios::binary);
  if (!in)
    com::Raise(com::errFileNotFound, "mapi",
               "Cannot find this file. Verify the path and file name are correct.");
  std::ostringstream data;
  data << in.rdbuf();
  std::string fileName = p.substr(p.find_last_of('/') == std::string::npos ? 0 : p.find_last_of('/') + 1);
  Attachment a;
  a.FileName = fileName;
  a.DisplayName = displayName.empty() ? fileName : displayName;
  a.Type = type;
  a.Position = position;
  // An attachment by reference (4) keeps no bytes, though the file must still open.
  if (type != 4) a.Data = data.str();
  return a;
}

}  // namespace mapi
