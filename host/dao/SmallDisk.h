// A small disk for the engine's files, made without mounting one: while a
// size is set, every file a database opened afterwards writes (the
// database, its journal, a compacted copy) lies on a disk of that many
// bytes, the files in its folder together, and a write that would take them
// past it fails as on a full disk. Internal to the stand-in; set through
// DBEngine's test controls.
#pragma once

#include <cstdint>

namespace SmallDisk {

// 0: no small disk.
void SetBytes(std::int64_t bytes);
// The name of the file layer that keeps to the size, for opening a
// database; none (null) while no size is set.
const char* LayerName();

}  // namespace SmallDisk
