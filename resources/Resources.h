// The icons and cursors compiled into the deliverable, by resource id, as PNG
// images. The string tables are in StringTable.h.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace resources {

// The PNG image of an icon; nothing when no icon has that id.
std::optional<std::span<const unsigned char>> IconImage(std::int32_t id);
// Every icon id, in ascending order.
std::vector<std::int32_t> IconIds();

struct CursorImage {
  std::span<const unsigned char> Png;
  // The pixel that marks the pointer's position.
  std::int32_t HotSpotX = 0;
  std::int32_t HotSpotY = 0;
};

// A cursor; nothing when no cursor has that id.
std::optional<CursorImage> Cursor(std::int32_t id);

}  // namespace resources
