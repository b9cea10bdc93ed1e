// A user-defined field of a folder (a user property added to the folder's fields).
#pragma once

#include <cstdint>
#include <string>

namespace mapi {

struct FolderField {
  std::string Name;
  std::int32_t Type = 1;
};

}  // namespace mapi
