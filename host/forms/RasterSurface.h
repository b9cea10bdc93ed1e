// A surface of pixels that draws text with real fonts (the DejaVu families
// through FreeType) and writes PNG files, so that a person can look at a
// form.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/forms/Surface.h"

namespace forms {

class RasterSurface : public Surface {
 public:
  RasterSurface(std::int32_t Width, std::int32_t Height, OleColor Background = vbWhite);

  float TextWidth(const Font& F, std::string_view Text) override;
  float TextHeight(const Font& F, std::string_view Text) override;

  // The colour at a pixel; error 5 outside the surface.
  Rgb PixelAt(std::int32_t X, std::int32_t Y) const;
  std::shared_ptr<win::Picture> ToPicture() const;
  // Writes the pixels as a PNG file; error 75 when the file cannot be written.
  void SavePng(const std::string& Path) const;
  // The PNG file's bytes, for a caller that writes them its own way; error
  // 75 when they cannot be made.
  std::string Png() const;

 protected:
  void DoFill(float X, float Y, float W, float H, OleColor Color) override;
  void DoLine(float X1, float Y1, float X2, float Y2, OleColor Color, float Thickness) override;
  void DoText(const Font& F, OleColor Color, float X, float Y, std::string_view Text) override;
  void DoPicture(const win::Picture& P, float X, float Y, float W, float H) override;
  void DoEllipse(float X, float Y, float W, float H, OleColor Fill, OleColor Outline) override;

 private:
  void Blend(std::int32_t X, std::int32_t Y, Rgb C, std::uint32_t Alpha);
  void FillPixels(std::int32_t X0, std::int32_t Y0, std::int32_t X1, std::int32_t Y1, Rgb C);

  std::vector<std::uint8_t> m_Rgb;  // three bytes a pixel, rows from the top
};

}  // namespace forms
