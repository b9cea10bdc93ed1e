// How the standard controls look: borders, boxes and text blocks, shared by
// their Draw routines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/forms/Color.h"
#include "host/forms/Font.h"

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

}  // namespace painting
}  // namespace forms
