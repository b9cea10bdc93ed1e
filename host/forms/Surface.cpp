/*
 * Implements the drawing calls shared by every surface: each adds the innermost area's origin to
 * reach device pixels and passes on to a Do hook. Areas form a stack whose bottom entry is the
 * whole surface and is never removed. PushArea intersects each new area with the one below.
 * DrawText also records each text's extent, and MarkControl each control's area, so that cut texts
 * can be found later.
 */
#include "host/forms/Surface.h"

#include <algorithm>

#include "host/com/Error.h"
#include "host/forms/Control.h"
#include "host/win/Picture.h"

namespace forms {

// Negative sizes become 0.
Surface::Surface(std::int32_t Width, std::int32_t Height)
    : m_Width(std::max(Width, 0)), m_Height(std::max(Height, 0)) {
  m_Areas.push_back(Clip{0, 0, 0, 0, static_cast<float>(m_Width), static_cast<float>(m_Height)});
}

void Surface::Clear(OleColor Color) {
  // Only a clear of the whole surface forgets the recorded controls and texts; clearing a pushed
  // area keeps them.
  if (AtTop()) {
    m_DrawnControls.clear();
    m_DrawnTexts.clear();
  }
  DoClear(Color);
}

void Surface::DoClear(OleColor Color) {
  // The clip is already in device pixels, so it is filled without adding the origin.
  const auto& c = Current();
  DoFill(c.left, c.top, c.right - c.left, c.bottom - c.top, Color);
}

void Surface::FillRect(float X, float Y, float W, float H, OleColor Color) {
  if (W <= 0 || H <= 0) return;
  const auto& c = Current();
  DoFill(c.originX + X, c.originY + Y, W, H, Color);
}

void Surface::FrameRect(float X, float Y, float W, float H, OleColor Color) {
  if (W <= 0 || H <= 0) return;
  FillRect(X, Y, W, 1, Color);
  FillRect(X, Y + H - 1, W, 1, Color);
  FillRect(X, Y, 1, H, Color);
  FillRect(X + W - 1, Y, 1, H, Color);
}

void Surface::DrawLine(float X1, float Y1, float X2, float Y2, OleColor Color, float Thickness) {
  const auto& c = Current();
  DoLine(c.originX + X1, c.originY + Y1, c.originX + X2, c.originY + Y2, Color, std::max(Thickness, 1.0f));
}

void Surface::DrawText(const Font& F, OleColor Color, float X, float Y, std::string_view Text) {
  if (Text.empty()) return;
  const auto& c = Current();
  DrawnText drawn{std::string(Text), c.originX + X, c.originY + Y, 0, 0, false, c.control, c.scrolls};
  drawn.right = drawn.left + TextWidth(F, Text);
  drawn.bottom = drawn.top + TextHeight(F, Text);
  // A text that ends a rounding error past the edge still shows whole.
  constexpr float kSlack = 0.01f;
  // A text is cut when any edge passes the clip by more than the slack: a text ending at 100.005
  // in an area ending at 100 is not cut.
  drawn.cut = drawn.left < c.left - kSlack || drawn.top < c.top - kSlack || drawn.right > c.right + kSlack ||
              drawn.bottom > c.bottom + kSlack;
  m_DrawnTexts.push_back(std::move(drawn));
  // Recorded with its unclipped extent before it is drawn.
  DoText(F, Color, c.originX + X, c.originY + Y, Text);
}

void Surface::DrawEmbossing(const Font& F, OleColor Color, float X, float Y, std::string_view Text) {
  if (Text.empty()) return;
  const auto& c = Current();
  // Draws without recording, so the embossed copy is not checked as a second text.
  DoText(F, Color, c.originX + X, c.originY + Y, Text);
}

void Surface::MarkControl(const Control& C) {
  Clip& c = m_Areas.back();
  // Points to the control's position in the list, which texts drawn later in this area and in
  // areas pushed inside it carry.
  c.control = static_cast<std::ptrdiff_t>(m_DrawnControls.size());
  c.scrolls = C.ScrollsItsText();
  m_DrawnControls.push_back(DrawnControl{&C, c.left, c.top, c.right, c.bottom});
}

void Surface::MarkFixedText() {
  m_Areas.back().scrolls = false;
}

void Surface::DrawPicture(const win::Picture& P, float X, float Y, float W, float H) {
  // A negative size on either side selects the natural size for both.
  if (W < 0 || H < 0) {
    W = static_cast<float>(P.Width());
    H = static_cast<float>(P.Height());
  }
  const auto& c = Current();
  DoPicture(P, c.originX + X, c.originY + Y, W, H);
}

void Surface::FillEllipse(float X, float Y, float W, float H, OleColor Fill, OleColor Outline) {
  if (W <= 0 || H <= 0) return;
  const auto& c = Current();
  DoEllipse(c.originX + X, c.originY + Y, W, H, Fill, Outline);
}

void Surface::PushArea(float X, float Y, float W, float H) {
  const Clip outer = Current();
  Clip inner;
  inner.originX = outer.originX + X;
  inner.originY = outer.originY + Y;
  inner.left = std::max(outer.left, inner.originX);
  inner.top = std::max(outer.top, inner.originY);
  // An area outside its parent collapses to zero size instead of inverting: in a parent 0..100, a
  // push at X 120 and width 10 gives left and right both 120.
  inner.right = std::max(inner.left, std::min(outer.right, inner.originX + std::max(W, 0.0f)));
  inner.bottom = std::max(inner.top, std::min(outer.bottom, inner.originY + std::max(H, 0.0f)));
  // Inherits the control and scroll marks, so texts in a child area belong to the marked control
  // until the area is marked again.
  inner.control = outer.control;
  inner.scrolls = outer.scrolls;
  m_Areas.push_back(inner);
}

void Surface::PopArea() {
  // The whole surface is never popped.
  if (m_Areas.size() > 1) m_Areas.pop_back();
}

std::size_t CharacterCount(std::string_view Text) {
  // Counts every byte except UTF-8 continuation bytes (10xxxxxx), so a two-byte "é" counts as 1.
  return static_cast<std::size_t>(std::count_if(
      Text.begin(), Text.end(), [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; }));
}

}  // namespace forms
