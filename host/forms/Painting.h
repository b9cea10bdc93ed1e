// How the standard controls look: borders, boxes and text blocks, shared by
// their Draw routines; and what the lists among them share, the vertical
// scroll bar and the keys that move through rows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/forms/Color.h"
#include "host/forms/Font.h"
#include "host/forms/Screen.h"

namespace forms {

class Surface;

namespace painting {

// A two-pixel 3-D edge inside the rectangle: sunken (text boxes, lists) or
// raised (buttons).
void Edge(Surface& S, float X, float Y, float W, float H, bool Sunken);
// An etched outline, as frames and separators show.
void Etched(Surface& S, float X, float Y, float W, float H);
// Lines of a text for a width: broken at line breaks (CR LF, CR or LF), and
// at blanks when WordWrap is set.
std::vector<std::string> Lines(Surface& S, const Font& F, std::string_view Text, float Width, bool WordWrap);
// A block of text in a rectangle, aligned left, right or centred
// (AlignmentConstants) and, when VCenter, centred vertically; grey when not
// Enabled, as disabled controls show their text.
void TextBlock(Surface& S, const Font& F, OleColor Color, float X, float Y, float W, float H,
               std::string_view Text, std::int16_t Alignment, bool WordWrap, bool VCenter,
               bool Enabled = true);
// The square of a check box (13 by 13) with its tick; Value 2 is greyed.
void CheckBoxSquare(Surface& S, float X, float Y, std::int16_t Value, bool Enabled);
// The circle of an option button (12 by 12) with its dot.
void OptionCircle(Surface& S, float X, float Y, bool Selected, bool Enabled);

// The row a key moves a list's current row to, the rows counted from First
// to Last: an arrow up or down by one, Page Up and Down by Page rows, Home
// and End to the ends; none for another key.
std::optional<std::int32_t> RowAfterKey(std::int16_t KeyCode, std::int32_t Row, std::int32_t First,
                                        std::int32_t Last, std::int32_t Page);

// The vertical scroll bar of a list that shows Shown of its Total rows,
// from row First (counted from 0): how it looks, and where a click on it
// takes the list.
struct VerticalScrollBar {
  static constexpr float kWidth = Screen::VerticalScrollBarWidth;
  std::int32_t First, Shown, Total;

  // Arrows at both ends, the track between them with the thumb.
  void Draw(Surface& S, float X, float Y, float H, bool Enabled) const;
  // The first row after a click at Y on a bar H high: an arrow moves one
  // row, the track beside the thumb one page; the result stays in range.
  std::int32_t FirstAfterClick(float Y, float H) const;
};

}  // namespace painting
}  // namespace forms
