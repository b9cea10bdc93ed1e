// A line from (X1, Y1) to (X2, Y2) in its container's client area, drawn
// BorderWidth pixels thick towards the right and down. It takes no input.
#pragma once

#include <string>

#include "host/forms/Control.h"

namespace forms {

class Line : public Control {
 public:
  explicit Line(Container& Parent, std::string Name = {}) : Control(Parent, std::move(Name)) {}

  float X1() const { return m_X1; }
  float Y1() const { return m_Y1; }
  float X2() const { return m_X2; }
  float Y2() const { return m_Y2; }
  void SetX1(float X) { m_X1 = X; }
  void SetY1(float Y) { m_Y1 = Y; }
  void SetX2(float X) { m_X2 = X; }
  void SetY2(float Y) { m_Y2 = Y; }
  OleColor BorderColor() const { return m_BorderColor; }
  void SetBorderColor(OleColor Color) { m_BorderColor = Color; }
  std::int16_t BorderWidth() const { return m_BorderWidth; }
  // Below 1 raises error 380.
  void SetBorderWidth(std::int16_t Width);

  Rect Bounds() const override;
  bool TakesMouse() const override { return false; }
  void Draw(Surface& S) override;

 private:
  float m_X1 = 0, m_Y1 = 0, m_X2 = 0, m_Y2 = 0;
  OleColor m_BorderColor = vbWindowText;
  std::int16_t m_BorderWidth = 1;
};

}  // namespace forms
