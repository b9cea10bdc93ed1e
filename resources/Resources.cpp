/*
 * Looks up embedded icon and cursor images by numeric ID with a linear search over the embedded
 * tables. A missing ID gives an empty optional. Cursor adds a hot spot for the hand cursor only,
 * and IconIds lists the icon IDs in ascending order.
 */
#include "resources/Resources.h"

#include <algorithm>

#include "resources/Embedded.h"

namespace resources {

namespace {

// Returns the first entry with the ID, so a duplicate ID is never reached, and returns nullptr
// when none matches.
const embedded::Entry* FindEntry(std::span<const embedded::Entry> entries, std::int32_t id) {
  auto it =
      std::find_if(entries.begin(), entries.end(), [id](const embedded::Entry& e) { return e.Id == id; });
  return it == entries.end() ? nullptr : &*it;
}

// The hand that the formatted label shows over hot text points up; its hot
// spot is the tip of the index finger.
constexpr std::int32_t kHandCursor = 10;
constexpr std::int32_t kHandHotSpotX = 6;
constexpr std::int32_t kHandHotSpotY = 0;

}  // namespace

std::optional<std::span<const unsigned char>> IconImage(std::int32_t id) {
  const embedded::Entry* e = FindEntry(embedded::Icons(), id);
  if (!e) return std::nullopt;
  return std::span<const unsigned char>(e->Data, e->Size);
}

std::vector<std::int32_t> IconIds() {
  std::vector<std::int32_t> ids;
  for (const embedded::Entry& e : embedded::Icons()) ids.push_back(e.Id);
  // The IDs come back ascending whatever order the embedded table holds them in.
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::optional<CursorImage> Cursor(std::int32_t id) {
  const embedded::Entry* e = FindEntry(embedded::Cursors(), id);
  if (!e) return std::nullopt;
  CursorImage c;
  c.Png = std::span<const unsigned char>(e->Data, e->Size);
  // Every other cursor keeps CursorImage's default hot spot.
  if (id == kHandCursor) {
    c.HotSpotX = kHandHotSpotX;
    c.HotSpotY = kHandHotSpotY;
  }
  return c;
}

}  // namespace resources
