// Handles of pictures, as the platform hands them out for icons: a live
// picture keeps its handle, and a handle leads back to its picture while the
// picture lives.
#pragma once

#include <cstdint>
#include <memory>

namespace win {

class Picture;

// 0 for no picture.
std::int32_t HandleOf(const std::shared_ptr<Picture>& Picture);
// None once the picture is gone, or for a handle never given.
std::shared_ptr<Picture> PictureFromHandle(std::int32_t Handle);

}  // namespace win
