#include "host/forms/Color.h"

namespace forms {

namespace {

// The desktop scheme, by system colour index.
constexpr Rgb kScheme[] = {
    {200, 200, 200},  // 0 scroll bars
    {58, 110, 165},   // 1 desktop
    {0, 84, 153},     // 2 active title bar
    {191, 205, 219},  // 3 inactive title bar
    {240, 240, 240},  // 4 menu bar
    {255, 255, 255},  // 5 window background
    {100, 100, 100},  // 6 window frame
    {0, 0, 0},        // 7 menu text
    {0, 0, 0},        // 8 window text
    {255, 255, 255},  // 9 title bar text
    {180, 180, 180},  // 10 active border
    {244, 247, 252},  // 11 inactive border
    {171, 171, 171},  // 12 application workspace
    {0, 120, 215},    // 13 highlight
    {255, 255, 255},  // 14 highlight text
    {240, 240, 240},  // 15 button face
    {160, 160, 160},  // 16 button shadow
    {109, 109, 109},  // 17 grey text
    {0, 0, 0},        // 18 button text
    {67, 78, 84},     // 19 inactive caption text
    {255, 255, 255},  // 20 3-D highlight
    {105, 105, 105},  // 21 3-D dark shadow
    {227, 227, 227},  // 22 3-D light
    {0, 0, 0},        // 23 tooltip text
    {255, 255, 225},  // 24 tooltip background
};

}  // namespace

Rgb Resolve(OleColor Color) {
  const auto v = static_cast<std::uint32_t>(Color);
  if (v & 0x80000000u) {
    const auto index = v & 0xFFu;
    return index < sizeof kScheme / sizeof kScheme[0] ? kScheme[index] : Rgb{};
  }
  return Rgb{static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF),
             static_cast<std::uint8_t>((v >> 16) & 0xFF)};
}

}  // namespace forms
