/*
 * Holds RGBA pictures. The constructor checks that the buffer matches the sides, and FromPng
 * decodes PNG bytes through libpng's png_image API into such a buffer. PixelAt packs one pixel
 * into a 32-bit value.
 */
#include "host/win/Picture.h"

#include <png.h>

#include "host/com/Error.h"

namespace win {

namespace {

constexpr std::int32_t errInvalidPicture = 481;
// Larger pictures are not something a deliverable draws; refusing them keeps
// a damaged header from asking for gigabytes.
constexpr png_uint_32 kMaxSide = 16384;

}  // namespace

Picture::Picture(std::int32_t Width, std::int32_t Height, std::vector<std::uint8_t> Rgba)
    : m_Width(Width), m_Height(Height), m_Pixels(std::move(Rgba)) {
  // Sizes multiply in size_t, so a 10 by 20 picture needs exactly 800 bytes; a negative side is
  // refused before a cast could make it huge.
  if (Width < 0 || Height < 0 ||
      m_Pixels.size() != static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height) * 4) {
    com::Raise(com::errInvalidCall);
  }
}

std::shared_ptr<Picture> Picture::FromPng(std::span<const unsigned char> png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // Reads only the header; each failure path frees the image before Raise leaves the function.
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    png_image_free(&image);
    com::Raise(errInvalidPicture, "", "Invalid picture");
  }
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
    png_image_free(&image);
    com::Raise(errInvalidPicture, "", "Invalid picture");
  }
  // Asking for RGBA makes libpng convert any colour type to four bytes a pixel, which
  // PNG_IMAGE_SIZE then counts.
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  // No background, row stride 0 for packed rows from the top, and no colormap.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    com::Raise(errInvalidPicture, "", "Invalid picture");
  }
  // The casts fit, since both sides are at most kMaxSide.
  return std::make_shared<Picture>(static_cast<std::int32_t>(image.width),
                                   static_cast<std::int32_t>(image.height), std::move(pixels));
}

std::uint32_t Picture::PixelAt(std::int32_t x, std::int32_t y) const {
  if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) com::Raise(com::errInvalidCall);
  // Row-major offset (y*width+x)*4: for x=2, y=1 in a 3-wide picture the pixel starts at byte 20.
  const std::uint8_t* p = &m_Pixels[(static_cast<std::size_t>(y) * m_Width + x) * 4];
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

void Picture::SetHotSpot(std::int32_t x, std::int32_t y) {
  m_HotSpotX = x;
  m_HotSpotY = y;
}

}  // namespace win
