// A small disk for the engine's files, made without mounting one: while a
// size is set, every file a database opened afterwards writes (the
// database, its journal, a compacted copy) lies on a disk of that many
// bytes, the files in its folder together, and a write that would take them
// past it fails as on a full disk. Internal to the stand-in; set through
// DBEngine's test controls.
#pragma once

#include <cstdint>
#include <string>

namespace SmallDisk {

// 0: no small disk.
void SetBytes(std::int64_t bytes);
// The room left for the files of a folder: on the small disk while a size
// is set, on the folder's own disk otherwise; -1 when it cannot be told.
std::int64_t FreeBytes(const std::string& folder);
// The name of the file layer that keeps to the size, for opening a
// database; none (null) while no size is set.
const char* LayerName();

}  // namespace SmallDisk
