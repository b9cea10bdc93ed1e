/*
 * Paints a buffer of three bytes a pixel in software. Every primitive ends in Blend, which keeps
 * to the current clip and the surface bounds and mixes a colour in by an alpha of 0 to 255. Fills,
 * lines and ellipses blend at full alpha; text blends FreeType's antialiased coverage, and
 * pictures blend their own alpha. Text uses a process-wide cache of DejaVu faces chosen by name
 * and style and sized on each use. The pixels can be read back one at a time, as a Picture or as
 * PNG.
 */
#include "host/forms/RasterSurface.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/win/Picture.h"

namespace forms {

namespace {

// The DejaVu fonts as the fonts-dejavu-core package installs them.
constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";
// Font sizes are in points, so at 96 dots per inch a 12-point font is 16 pixels.
constexpr double kDpi = 96;
// Light hinting keeps the glyphs' shapes and honours a narrowed width.
constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_LIGHT;

// How wide a face draws against DejaVu Sans at the same size. The dialogs'
// face, Tahoma, is not on this machine: DejaVu Sans draws it, narrowed to
// Tahoma's average character width (1000 units of a 2048-unit em in its
// font tables, against 1038 in DejaVu Sans's), so that a caption takes the
// room here that it takes on the platform.
double WidthScale(const Font& F) {
  // Scales only the horizontal size: 9-point Tahoma draws about 8.67 points wide at full height.
  return com::IEquals(F.Name, "Tahoma") ? 1000.0 / 1038.0 : 1.0;
}

// Picks the file by substring: "mono" or "courier" gives Mono, "serif" without "sans" gives Serif,
// and anything else, Tahoma included, gives Sans. Serif's slanted files are named Italic, the
// others' Oblique.
std::string FontFile(const Font& F) {
  const std::string name = com::LCase(F.Name);
  const bool mono = name.find("mono") != std::string::npos || name.find("courier") != std::string::npos;
  const bool serif =
      !mono && name.find("sans") == std::string::npos && name.find("serif") != std::string::npos;
  std::string file = mono ? "DejaVuSansMono" : serif ? "DejaVuSerif" : "DejaVuSans";
  if (F.Bold && F.Italic) return file + (serif ? "-BoldItalic.ttf" : "-BoldOblique.ttf");
  if (F.Bold) return file + "-Bold.ttf";
  if (F.Italic) return file + (serif ? "-Italic.ttf" : "-Oblique.ttf");
  return file + ".ttf";
}

// One FreeType library and one face per font file, for the process.
class Faces {
 public:
  // Built on first use; its destructor frees every cached face at process exit.
  static Faces& Instance() {
    static Faces faces;
    return faces;
  }

  // The face for a font, sized; a font file that cannot be read raises 53.
  FT_Face Sized(const Font& F) {
    const std::string file = FontFile(F);
    auto it = m_Faces.find(file);
    if (it == m_Faces.end()) {
      FT_Face face = nullptr;
      // A failed library start leaves m_Library null, so every new face raises the file-not-found
      // error without calling FreeType.
      if (!m_Library || FT_New_Face(m_Library, (std::string(kFontFolder) + file).c_str(), 0, &face) != 0)
        com::Raise(com::errFileNotFound, "RasterSurface", "Font file not found: " + file);
      // A face that fails to open is not cached, so the next call tries the file again.
      it = m_Faces.emplace(file, face).first;
    }
    // FreeType takes 26.6 fixed point, 64 units a point, and sizes below 1 point become 1. A
    // 9-point Tahoma gives 576 high and lround(576 × 1000/1038) = 555 wide.
    const double size = std::max(F.Size, 1.0f) * 64.0;
    // The face is shared, so this size holds only until the next Sized call; each caller here uses
    // the face right after sizing it.
    FT_Set_Char_Size(it->second, static_cast<FT_F26Dot6>(std::lround(size * WidthScale(F))),
                     static_cast<FT_F26Dot6>(std::lround(size)), static_cast<FT_UInt>(kDpi),
                     static_cast<FT_UInt>(kDpi));
    return it->second;
  }

 private:
  Faces() {
    if (FT_Init_FreeType(&m_Library) != 0) m_Library = nullptr;
  }
  ~Faces() {
    for (auto& [file, face] : m_Faces) FT_Done_Face(face);
    if (m_Library) FT_Done_FreeType(m_Library);
  }

  FT_Library m_Library = nullptr;
  std::map<std::string, FT_Face> m_Faces;
};

// Decodes UTF-8; a byte that starts no valid sequence stands for itself.
std::vector<char32_t> CodePoints(std::string_view s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length: 110 two bytes, 1110 three, 11110 four. For
    // example C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    // A sequence cut off by the end of the text falls back to its lead byte alone.
    if (i + n > s.size()) n = 1;
    char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

// A character the face cannot load adds no width; advance.x is in 64ths of a pixel.
float Advance(FT_Face face, char32_t cp) {
  if (FT_Load_Char(face, cp, kLoadFlags) != 0) return 0;
  return static_cast<float>(face->glyph->advance.x) / 64.0f;
}

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
std::int32_t Px(float v) {
  return static_cast<std::int32_t>(std::lround(v));
}

}  // namespace

RasterSurface::RasterSurface(std::int32_t Width, std::int32_t Height, OleColor Background)
    : Surface(Width, Height), m_Rgb(static_cast<std::size_t>(this->Width()) * this->Height() * 3) {
  const Rgb c = Resolve(Background);
  for (std::size_t i = 0; i < m_Rgb.size(); i += 3) {
    m_Rgb[i] = c.r;
    m_Rgb[i + 1] = c.g;
    m_Rgb[i + 2] = c.b;
  }
}

float RasterSurface::TextWidth(const Font& F, std::string_view Text) {
  FT_Face face = Faces::Instance().Sized(F);
  float w = 0;
  for (char32_t cp : CodePoints(Text)) w += Advance(face, cp);
  return w;
}

float RasterSurface::TextHeight(const Font& F, std::string_view) {
  FT_Face face = Faces::Instance().Sized(F);
  // The face's line height, rounded up from 26.6 units (1100 becomes 18 pixels), is the same for
  // any text.
  return static_cast<float>((face->size->metrics.height + 63) / 64);
}

Rgb RasterSurface::PixelAt(std::int32_t X, std::int32_t Y) const {
  // Reads ignore the clip; only the surface bounds matter.
  if (X < 0 || Y < 0 || X >= Width() || Y >= Height()) com::Raise(com::errInvalidCall);
  const std::uint8_t* p = &m_Rgb[(static_cast<std::size_t>(Y) * Width() + X) * 3];
  return Rgb{p[0], p[1], p[2]};
}

std::shared_ptr<win::Picture> RasterSurface::ToPicture() const {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(Width()) * Height() * 4);
  // Every pixel comes out opaque.
  for (std::size_t i = 0, j = 0; i < m_Rgb.size(); i += 3, j += 4) {
    rgba[j] = m_Rgb[i];
    rgba[j + 1] = m_Rgb[i + 1];
    rgba[j + 2] = m_Rgb[i + 2];
    rgba[j + 3] = 255;
  }
  return std::make_shared<win::Picture>(Width(), Height(), std::move(rgba));
}

namespace {

// libpng's description of a surface's pixels.
png_image PngImage(const RasterSurface& s) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(s.Width());
  image.height = static_cast<png_uint_32>(s.Height());
  image.format = PNG_FORMAT_RGB;
  return image;
}

}  // namespace

void RasterSurface::SavePng(const std::string& Path) const {
  png_image image = PngImage(*this);
  // An empty surface is refused before libpng is called; on failure the image is freed before
  // raising.
  if (Width() == 0 || Height() == 0 ||
      !png_image_write_to_file(&image, Path.c_str(), 0, m_Rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    com::Raise(com::errPathFileAccess, "RasterSurface", "Cannot write the picture " + Path);
  }
}

std::string RasterSurface::Png() const {
  // Once to learn the size, once into memory of that size.
  png_image image = PngImage(*this);
  png_alloc_size_t size = 0;
  std::string png;
  // A null buffer asks libpng only for the byte count; the second pass starts from a fresh
  // description.
  bool done = Width() > 0 && Height() > 0 &&
              png_image_write_to_memory(&image, nullptr, &size, 0, m_Rgb.data(), 0, nullptr);
  if (done) {
    png.resize(size);
    image = PngImage(*this);
    done = png_image_write_to_memory(&image, png.data(), &size, 0, m_Rgb.data(), 0, nullptr);
    // Trimmed to the bytes actually written.
    png.resize(size);
  }
  png_image_free(&image);
  if (!done) com::Raise(com::errPathFileAccess, "RasterSurface", "Cannot make the picture");
  return png;
}

void RasterSurface::Blend(std::int32_t X, std::int32_t Y, Rgb C, std::uint32_t Alpha) {
  const auto& clip = Current();
  // Clip edges are rounded like drawn coordinates, so a clip from 0.5 to 10.4 admits pixels 1
  // through 9.
  if (X < Px(clip.left) || Y < Px(clip.top) || X >= Px(clip.right) || Y >= Px(clip.bottom)) return;
  if (X < 0 || Y < 0 || X >= Width() || Y >= Height() || Alpha == 0) return;
  std::uint8_t* p = &m_Rgb[(static_cast<std::size_t>(Y) * Width() + X) * 3];
  const auto mix = [Alpha](std::uint8_t under, std::uint8_t over) {
    // Rounded mix: black over white at alpha 128 gives (0 + 127·255 + 127) / 255 = 127.
    return static_cast<std::uint8_t>((over * Alpha + under * (255 - Alpha) + 127) / 255);
  };
  p[0] = mix(p[0], C.r);
  p[1] = mix(p[1], C.g);
  p[2] = mix(p[2], C.b);
}

void RasterSurface::FillPixels(std::int32_t X0, std::int32_t Y0, std::int32_t X1, std::int32_t Y1, Rgb C) {
  for (std::int32_t y = Y0; y < Y1; ++y)
    for (std::int32_t x = X0; x < X1; ++x) Blend(x, y, C, 255);
}

void RasterSurface::DoFill(float X, float Y, float W, float H, OleColor Color) {
  // Fills between the rounded corners, so X 0.4 and width 1.2 cover pixels 0 and 1.
  FillPixels(Px(X), Px(Y), Px(X + W), Px(Y + H), Resolve(Color));
}

void RasterSurface::DoLine(float X1, float Y1, float X2, float Y2, OleColor Color, float Thickness) {
  const Rgb c = Resolve(Color);
  // A thicker line stamps a t-by-t square at each step, grown right and down from the line rather
  // than centred on it.
  const std::int32_t t = std::max(Px(Thickness), 1);
  std::int32_t x0 = Px(X1), y0 = Px(Y1);
  const std::int32_t x1 = Px(X2), y1 = Px(Y2);
  // Integer Bresenham: dy is kept negative, so err = dx + dy tracks the error for both axes at
  // once.
  const std::int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const std::int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  std::int32_t err = dx + dy;
  for (;;) {
    FillPixels(x0, y0, x0 + t, y0 + t, c);
    // Both ends are stamped: a line from (0,0) to (3,1) stamps (0,0), (1,0), (2,1) and (3,1).
    if (x0 == x1 && y0 == y1) break;
    const std::int32_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void RasterSurface::DoText(const Font& F, OleColor Color, float X, float Y, std::string_view Text) {
  FT_Face face = Faces::Instance().Sized(F);
  const Rgb c = Resolve(Color);
  // The ascender, rounded up to whole pixels, puts the baseline that far below Y, so Y is the top
  // of the line.
  const std::int32_t ascender = static_cast<std::int32_t>((face->size->metrics.ascender + 63) / 64);
  const std::int32_t baseline = Px(Y) + ascender;
  float pen = X;
  for (char32_t cp : CodePoints(Text)) {
    // A control character is drawn as nothing, not as a missing-glyph box.
    if (cp < 0x20) continue;
    // A character that fails to load is skipped without moving the pen.
    if (FT_Load_Char(face, cp, kLoadFlags | FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = face->glyph;
    // The bitmap sits bitmap_left right of the pen and bitmap_top above the baseline; each
    // coverage byte becomes the alpha.
    const std::int32_t left = Px(pen) + g->bitmap_left;
    const std::int32_t top = baseline - g->bitmap_top;
    for (unsigned row = 0; row < g->bitmap.rows; ++row)
      for (unsigned col = 0; col < g->bitmap.width; ++col)
        Blend(left + static_cast<std::int32_t>(col), top + static_cast<std::int32_t>(row), c,
              g->bitmap.buffer[row * static_cast<unsigned>(g->bitmap.pitch) + col]);
    // Fractional advances add up in pen and are rounded per glyph, so the spacing does not drift.
    pen += static_cast<float>(g->advance.x) / 64.0f;
  }
  // Underline and strike run from X to the final pen, one pixel thick; the underline is the row
  // below the baseline.
  if (F.Underline) FillPixels(Px(X), baseline + 1, Px(pen), baseline + 2, c);
  if (F.Strikethru) {
    // The strike sits 3/10 of the ascender above the baseline, at least 1 pixel: an ascender of 15
    // gives 4.
    const std::int32_t y = baseline - std::max(ascender * 3 / 10, 1);
    FillPixels(Px(X), y, Px(pen), y + 1, c);
  }
}

void RasterSurface::DoPicture(const win::Picture& P, float X, float Y, float W, float H) {
  const std::int32_t x0 = Px(X), y0 = Px(Y), w = Px(W), h = Px(H);
  // A zero-sized picture or target draws nothing, which also keeps the divisions below from
  // dividing by zero.
  if (w <= 0 || h <= 0 || P.Width() == 0 || P.Height() == 0) return;
  const auto& px = P.Pixels();
  for (std::int32_t y = 0; y < h; ++y) {
    // Nearest neighbour: target row y takes source row y·height/h, computed in 64 bits. A 10-row
    // picture drawn 20 high shows each row twice.
    const std::int32_t sy = static_cast<std::int32_t>(static_cast<std::int64_t>(y) * P.Height() / h);
    for (std::int32_t x = 0; x < w; ++x) {
      const std::int32_t sx = static_cast<std::int32_t>(static_cast<std::int64_t>(x) * P.Width() / w);
      const std::uint8_t* s = &px[(static_cast<std::size_t>(sy) * P.Width() + sx) * 4];
      // Picture pixels are four bytes, and their alpha is blended, so transparent parts leave the
      // surface unchanged.
      Blend(x0 + x, y0 + y, Rgb{s[0], s[1], s[2]}, s[3]);
    }
  }
}

void RasterSurface::DoEllipse(float X, float Y, float W, float H, OleColor Fill, OleColor Outline) {
  const Rgb fill = Resolve(Fill), outline = Resolve(Outline);
  const float cx = X + W / 2, cy = Y + H / 2, rx = W / 2, ry = H / 2;
  // Tests a pixel centre against the ellipse with each radius shrunk by shrink pixels; a radius at
  // or below zero holds nothing.
  const auto inside = [&](float px, float py, float shrink) {
    const float ax = rx - shrink, ay = ry - shrink;
    if (ax <= 0 || ay <= 0) return false;
    const float dx = (px - cx) / ax, dy = (py - cy) / ay;
    return dx * dx + dy * dy <= 1.0f;
  };
  for (std::int32_t y = Px(Y); y < Px(Y + H); ++y)
    for (std::int32_t x = Px(X); x < Px(X + W); ++x) {
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      if (!inside(px, py, 0)) continue;
      // Pixels inside the ellipse but outside the one shrunk by a pixel form a one-pixel outline,
      // so an ellipse 2 pixels wide or less is all outline.
      Blend(x, y, inside(px, py, 1) ? fill : outline, 255);
    }
}

}  // namespace forms
