// A picture in memory, as the platform's picture objects hold icons, cursors
// and bitmaps: a width and height in pixels and RGBA pixel data.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/com/Object.h"

namespace win {

class Picture : public com::Object {
 public:
  // Rgba holds Width * Height pixels, rows from the top, four bytes a pixel
  // (red, green, blue, alpha); other sizes raise error 5.
  Picture(std::int32_t Width, std::int32_t Height, std::vector<std::uint8_t> Rgba);

  // Decodes a PNG image; data that is no readable PNG raises error 481
  // ("Invalid picture").
  static std::shared_ptr<Picture> FromPng(std::span<const unsigned char> png);

  std::string TypeName() const override { return "Picture"; }

  std::int32_t Width() const { return m_Width; }
  std::int32_t Height() const { return m_Height; }
  const std::vector<std::uint8_t>& Pixels() const { return m_Pixels; }
  // The pixel at (x, y) as 0xRRGGBBAA; error 5 outside the picture.
  std::uint32_t PixelAt(std::int32_t x, std::int32_t y) const;

  // For a cursor: the pixel that marks the pointer's position.
  std::int32_t HotSpotX() const { return m_HotSpotX; }
  std::int32_t HotSpotY() const { return m_HotSpotY; }
  void SetHotSpot(std::int32_t x, std::int32_t y);

 private:
  std::int32_t m_Width;
  std::int32_t m_Height;
  std::vector<std::uint8_t> m_Pixels;
  std::int32_t m_HotSpotX = 0;
  std::int32_t m_HotSpotY = 0;
};

}  // namespace win
