// A font state: what text is measured and drawn with. The forms use the
// platform's dialog face, Tahoma; the DejaVu families draw every face here
// (RasterSurface.cpp says how).
#pragma once

#include <string>

namespace forms {

inline constexpr const char* kDefaultFontName = "Tahoma";
inline constexpr float kDefaultFontSize = 8.25f;

struct Font {
  std::string Name = kDefaultFontName;
  float Size = kDefaultFontSize;  // points
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool Strikethru = false;
  friend bool operator==(const Font&, const Font&) = default;
};

}  // namespace forms
