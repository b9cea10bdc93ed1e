/*
 * Keeps one static table with two maps: picture address to handle, and handle to a weak reference,
 * so a handle does not keep its picture alive. HandleOf reuses a handle while its weak reference
 * still locks to the same picture; otherwise it drops the stale pair and issues the next number.
 */
#include "host/win/PictureHandle.h"

#include <map>

namespace win {

namespace {
struct Table {
  std::map<const Picture*, std::int32_t> byPicture;
  std::map<std::int32_t, std::weak_ptr<Picture>> byHandle;
  // Handles count up from here and are not reused.
  std::int32_t next = 0x10001;
};
Table& Handles() {
  static Table t;
  return t;
}
}  // namespace

std::int32_t HandleOf(const std::shared_ptr<Picture>& Picture) {
  if (!Picture) return 0;
  auto& t = Handles();
  if (auto it = t.byPicture.find(Picture.get()); it != t.byPicture.end()) {
    auto h = t.byHandle.find(it->second);
    // The same address may belong to a new picture once the old one is gone.
    if (h != t.byHandle.end() && h->second.lock() == Picture) return it->second;
    if (h != t.byHandle.end()) t.byHandle.erase(h);
    t.byPicture.erase(it);
  }
  std::int32_t handle = t.next++;
  t.byPicture[Picture.get()] = handle;
  t.byHandle[handle] = Picture;
  return handle;
}

std::shared_ptr<Picture> PictureFromHandle(std::int32_t Handle) {
  auto& t = Handles();
  auto it = t.byHandle.find(Handle);
  return it == t.byHandle.end() ? nullptr : it->second.lock();
}

}  // namespace win
