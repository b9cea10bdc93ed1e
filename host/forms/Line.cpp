/*
 * Implements the line's width check, its bounding rectangle and its drawing; both end points are
 * placed relative to that rectangle's top-left corner.
 */
#include "host/forms/Line.h"

#include <algorithm>
#include <cmath>

#include "host/com/Error.h"
#include "host/forms/Surface.h"

namespace forms {

void Line::SetBorderWidth(std::int16_t Width) {
  if (Width < 1) com::Raise(380, "", "Invalid property value");
  m_BorderWidth = Width;
}

Control::Rect Line::Bounds() const {
  const float left = std::min(m_X1, m_X2), top = std::min(m_Y1, m_Y2);
  // The box spans both end points plus the pen width; e.g. (10,5) to (4,20) at width 2 gives left
  // 4, top 5, size 8 by 17.
  return {left, top, std::abs(m_X2 - m_X1) + m_BorderWidth, std::abs(m_Y2 - m_Y1) + m_BorderWidth};
}

void Line::Draw(Surface& S) {
  const auto b = Bounds();
  // Both ends are shifted by the box's corner, so the end nearer the top-left lands at 0 on each
  // axis.
  S.DrawLine(m_X1 - b.left, m_Y1 - b.top, m_X2 - b.left, m_Y2 - b.top, m_BorderColor, m_BorderWidth);
}

}  // namespace forms
