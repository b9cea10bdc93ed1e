// A font state: what text is measured and drawn with. The names the forms
// use stand for the DejaVu families that draw them here.
#pragma once

#include <string>

namespace forms {

inline constexpr const char* kDefaultFontName = "DejaVu Sans";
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
