// Colours as the platform passes them: 32-bit values with red in the low
// byte, then green, then blue; a value with the top bit set names a system
// colour by its index in the low byte, resolved by the desktop's scheme.
#pragma once

#include <cstdint>

namespace forms {

using OleColor = std::int32_t;

constexpr OleColor RGB(std::int32_t r, std::int32_t g, std::int32_t b) {
  return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

constexpr OleColor SystemColor(std::int32_t index) {
  return static_cast<OleColor>(0x80000000u | static_cast<std::uint32_t>(index & 0xFF));
}

inline constexpr OleColor vbScrollBars = SystemColor(0);
inline constexpr OleColor vbWindowBackground = SystemColor(5);
inline constexpr OleColor vbWindowFrame = SystemColor(6);
inline constexpr OleColor vbWindowText = SystemColor(8);
inline constexpr OleColor vbActiveTitleBar = SystemColor(2);
inline constexpr OleColor vbTitleBarText = SystemColor(9);
inline constexpr OleColor vbHighlight = SystemColor(13);
inline constexpr OleColor vbHighlightText = SystemColor(14);
inline constexpr OleColor vbButtonFace = SystemColor(15);
inline constexpr OleColor vbButtonShadow = SystemColor(16);
inline constexpr OleColor vbGrayText = SystemColor(17);
inline constexpr OleColor vbButtonText = SystemColor(18);
inline constexpr OleColor vb3DHighlight = SystemColor(20);
inline constexpr OleColor vb3DDKShadow = SystemColor(21);
inline constexpr OleColor vb3DLight = SystemColor(22);
inline constexpr OleColor vbInfoText = SystemColor(23);
inline constexpr OleColor vbInfoBackground = SystemColor(24);

inline constexpr OleColor vbBlack = RGB(0, 0, 0);
inline constexpr OleColor vbWhite = RGB(255, 255, 255);

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(Rgb, Rgb) = default;
};

// What a colour shows as. System colours follow one fixed desktop scheme;
// an index the scheme does not know shows black.
Rgb Resolve(OleColor Color);

}  // namespace forms
