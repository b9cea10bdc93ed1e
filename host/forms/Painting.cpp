/*
 * Draws the pieces the standard controls share with plain fill, frame, line and ellipse calls on a
 * Surface, and splits text into lines for TextBlock. It also works out list navigation: the row a
 * key moves to, and the scroll bar's thumb and where a click on the bar leads. Thumb derives the
 * thumb's place from First, Shown and Total. Draw and FirstAfterClick both use Thumb, so a click
 * is judged against the thumb as drawn.
 */
#include "host/forms/Painting.h"

#include <algorithm>
#include <utility>

#include "host/forms/Control.h"
#include "host/forms/Form.h"
#include "host/forms/Surface.h"

namespace forms::painting {

void Edge(Surface& S, float X, float Y, float W, float H, bool Sunken) {
  // A rectangle too small for two one-pixel rings on each side gets no edge.
  if (W < 4 || H < 4) return;
  const OleColor outerTopLeft = Sunken ? vbButtonShadow : vb3DHighlight;
  const OleColor outerBottomRight = Sunken ? vb3DHighlight : vb3DDKShadow;
  const OleColor innerTopLeft = Sunken ? vb3DDKShadow : vb3DLight;
  const OleColor innerBottomRight = Sunken ? vb3DLight : vbButtonShadow;
  // The outer ring is drawn first, then the inner ring one pixel in. Each ring's bottom and right
  // lines are drawn after its top and left, so they take the two corners they share.
  S.FillRect(X, Y, W, 1, outerTopLeft);
  S.FillRect(X, Y, 1, H, outerTopLeft);
  S.FillRect(X, Y + H - 1, W, 1, outerBottomRight);
  S.FillRect(X + W - 1, Y, 1, H, outerBottomRight);
  S.FillRect(X + 1, Y + 1, W - 2, 1, innerTopLeft);
  S.FillRect(X + 1, Y + 1, 1, H - 2, innerTopLeft);
  S.FillRect(X + 1, Y + H - 2, W - 2, 1, innerBottomRight);
  S.FillRect(X + W - 2, Y + 1, 1, H - 2, innerBottomRight);
}

void Etched(Surface& S, float X, float Y, float W, float H) {
  if (W < 2 || H < 2) return;
  // The highlight frame sits one pixel down and right, under the shadow frame, which gives the
  // groove.
  S.FrameRect(X + 1, Y + 1, W - 1, H - 1, vb3DHighlight);
  S.FrameRect(X, Y, W - 1, H - 1, vbButtonShadow);
}

std::vector<std::string> Lines(Surface& S, const Font& F, std::string_view Text, float Width, bool WordWrap) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // Using <= means a text ending in a line break yields a final empty line, and an empty text
  // yields one empty line.
  while (start <= Text.size()) {
    std::size_t end = Text.find_first_of("\r\n", start);
    std::string_view para =
        Text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!WordWrap) {
      out.emplace_back(para);
    } else {
      std::string line;
      std::size_t p = 0;
      do {
        // Each blank ends a word. A run of blanks gives empty words, which add extra spaces to the
        // line.
        std::size_t blank = para.find(' ', p);
        std::string_view word =
            para.substr(p, blank == std::string_view::npos ? std::string_view::npos : blank - p);
        std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        // A word moves to a new line only when the line already has text, so a single word wider
        // than Width stays alone on an overlong line.
        if (!line.empty() && S.TextWidth(F, candidate) > Width) {
          out.push_back(line);
          line = std::string(word);
        } else {
          line = candidate;
        }
        // After the last word, p becomes size+1, which ends the loop. A trailing blank gives p ==
        // size and one more, empty, word.
        p = blank == std::string_view::npos ? para.size() + 1 : blank + 1;
      } while (p <= para.size());
      out.push_back(line);
    }
    if (end == std::string_view::npos) break;
    // A CR LF pair is consumed as one break; a lone CR or LF counts as one break too.
    start = end + ((Text[end] == '\r' && end + 1 < Text.size() && Text[end + 1] == '\n') ? 2 : 1);
  }
  return out;
}

void TextBlock(Surface& S, const Font& F, OleColor Color, float X, float Y, float W, float H,
               std::string_view Text, std::int16_t Alignment, bool WordWrap, bool VCenter, bool Enabled) {
  const auto lines = Lines(S, F, Text, W, WordWrap);
  const float lh = S.TextHeight(F, " ");
  // The whole block is centred, using a blank's height as the line height. For example, 3 lines of
  // 13 in H 45 start at Y+3.
  float y = VCenter ? Y + (H - lh * static_cast<float>(lines.size())) / 2 : Y;
  for (const auto& line : lines) {
    const float tw = S.TextWidth(F, line);
    const float x = Alignment == vbRightJustify ? X + W - tw : Alignment == vbCenter ? X + (W - tw) / 2 : X;
    // Disabled text gets a highlight copy, one pixel down and right, under the grey text.
    if (!Enabled) S.DrawEmbossing(F, vb3DHighlight, x + 1, y + 1, line);
    S.DrawText(F, Enabled ? Color : vbGrayText, x, y, line);
    y += lh;
  }
}

void CheckBoxSquare(Surface& S, float X, float Y, std::int16_t Value, bool Enabled) {
  // A greyed (2) or disabled box gets a button-face fill instead of the window background.
  S.FillRect(X, Y, 13, 13, Enabled && Value != 2 ? vbWindowBackground : vbButtonFace);
  S.FrameRect(X, Y, 13, 13, vbButtonShadow);
  if (Value == 0) return;
  const OleColor tick = Enabled && Value == 1 ? vbWindowText : vbGrayText;
  // The tick is a V of two strokes, drawn three times one pixel lower each time to make it three
  // pixels thick.
  for (int i = 0; i < 3; ++i) {
    S.DrawLine(X + 3, Y + 5 + i, X + 5, Y + 7 + i, tick);
    S.DrawLine(X + 5, Y + 7 + i, X + 9, Y + 3 + i, tick);
  }
}

void OptionCircle(Surface& S, float X, float Y, bool Selected, bool Enabled) {
  S.FillEllipse(X, Y, 12, 12, Enabled ? vbWindowBackground : vbButtonFace, vbButtonShadow);
  // The dot is a 4-by-4 ellipse at the centre of the 12-pixel circle.
  if (Selected)
    S.FillEllipse(X + 4, Y + 4, 4, 4, Enabled ? vbWindowText : vbGrayText,
                  Enabled ? vbWindowText : vbGrayText);
}

std::optional<std::int32_t> RowAfterKey(std::int16_t KeyCode, std::int32_t Row, std::int32_t First,
                                        std::int32_t Last, std::int32_t Page) {
  std::int32_t row = Row;
  switch (KeyCode) {
    case vbKeyUp:
      row -= 1;
      break;
    case vbKeyDown:
      row += 1;
      break;
    case vbKeyPageUp:
      row -= Page;
      break;
    case vbKeyPageDown:
      row += Page;
      break;
    case vbKeyHome:
      row = First;
      break;
    case vbKeyEnd:
      row = Last;
      break;
    default:
      return std::nullopt;
  }
  // Clamped to First..Last, and to First alone when Last is below First. For example, Row 5 with
  // Page Down 10 and Last 8 gives 8.
  return std::clamp(row, First, std::max(First, Last));
}

namespace {

// The thumb's top and height on a bar H high.
std::pair<float, float> Thumb(const VerticalScrollBar& Bar, float H) {
  // The track is the bar minus both arrow squares, and is never negative.
  const float track = std::max(H - 2 * VerticalScrollBar::kWidth, 0.0f);
  const std::int32_t total = std::max(Bar.Total, 1);
  // The thumb's height follows Shown/Total, but is at least 8 and at most the track. For example,
  // a track of 100 with 10 of 40 rows shown gives 25.
  const float height =
      std::min(track, std::max(8.0f, track * static_cast<float>(Bar.Shown) / static_cast<float>(total)));
  // The range is at least 1, so when every row is shown there is no division by zero. Continuing
  // the example, First 15 of range 30 puts the top at kWidth+37.5.
  const std::int32_t range = std::max(Bar.Total - Bar.Shown, 1);
  const float top = VerticalScrollBar::kWidth + (track - height) *
                                                    static_cast<float>(std::clamp(Bar.First, 0, range)) /
                                                    static_cast<float>(range);
  return {top, height};
}

void Arrow(Surface& S, float X, float Y, bool Up, bool Enabled) {
  const float w = VerticalScrollBar::kWidth;
  S.FillRect(X, Y, w, w, vbButtonFace);
  Edge(S, X, Y, w, w, false);
  const OleColor c = Enabled ? vbButtonText : vbGrayText;
  for (int i = 0; i < 4; ++i) {
    // Four rows of width 1, 3, 5 and 7, centred on X+8, form a triangle with its tip at Y+6 when
    // it points up or at Y+10 when it points down.
    const float y = Up ? Y + 6 + static_cast<float>(i) : Y + 10 - static_cast<float>(i);
    S.FillRect(X + 8 - static_cast<float>(i), y, 1 + 2 * static_cast<float>(i), 1, c);
  }
}

}  // namespace

void VerticalScrollBar::Draw(Surface& S, float X, float Y, float H, bool Enabled) const {
  S.FillRect(X, Y, kWidth, H, vbScrollBars);
  Arrow(S, X, Y, true, Enabled);
  Arrow(S, X, Y + H - kWidth, false, Enabled);
  const auto [top, height] = Thumb(*this, H);
  S.FillRect(X, Y + top, kWidth, height, vbButtonFace);
  Edge(S, X, Y + top, kWidth, height, false);
}

std::int32_t VerticalScrollBar::FirstAfterClick(float Y, float H) const {
  const auto [top, height] = Thumb(*this, H);
  std::int32_t first = First;
  // Arrows move one row, and the track above or below the thumb moves one page of Shown rows (at
  // least one). A click on the thumb leaves First unchanged.
  if (Y < kWidth) {
    first -= 1;
  } else if (Y >= H - kWidth) {
    first += 1;
  } else if (Y < top) {
    first -= std::max(Shown, 1);
  } else if (Y >= top + height) {
    first += std::max(Shown, 1);
  }
  // Clamped to 0..Total-Shown. For example, First 28 plus a page of 10 with Total 40 gives 30.
  return std::clamp(first, 0, std::max(Total - Shown, 0));
}

}  // namespace forms::painting
