// A surface for tests: every character is kCharWidth pixels wide
// (kBoldCharWidth in bold) and every text kLineHeight pixels high, whatever
// the font's name and size, so that layouts can be worked out by hand. It
// draws nothing and records what was drawn; clearing the whole surface
// forgets what was drawn before.
#pragma once

#include <string>
#include <vector>

#include "host/forms/Surface.h"

namespace forms {

struct DrawOp {
  enum class Kind { Clear, Fill, Line, Text, Picture, Ellipse };
  Kind kind = Kind::Fill;
  // Fill, Picture, Ellipse: the rectangle; Text: position and extent;
  // Line: from (x, y) to (x2, y2), w its thickness.
  float x = 0, y = 0, w = 0, h = 0, x2 = 0, y2 = 0;
  OleColor color = 0;  // fill, line or text colour
  std::string text;
  Font font;
  const win::Picture* picture = nullptr;
};

class TestSurface : public Surface {
 public:
  static constexpr float kCharWidth = 6;
  static constexpr float kBoldCharWidth = 7;
  static constexpr float kLineHeight = 13;

  TestSurface(std::int32_t Width, std::int32_t Height) : Surface(Width, Height) {}

  float TextWidth(const Font& F, std::string_view Text) override;
  float TextHeight(const Font& F, std::string_view Text) override;

  const std::vector<DrawOp>& Ops() const { return m_Ops; }
  // Only the texts, in the order drawn.
  std::vector<DrawOp> Texts() const;

 protected:
  void DoClear(OleColor Color) override;
  void DoFill(float X, float Y, float W, float H, OleColor Color) override;
  void DoLine(float X1, float Y1, float X2, float Y2, OleColor Color, float Thickness) override;
  void DoText(const Font& F, OleColor Color, float X, float Y, std::string_view Text) override;
  void DoPicture(const win::Picture& P, float X, float Y, float W, float H) override;
  void DoEllipse(float X, float Y, float W, float H, OleColor Fill, OleColor Outline) override;

 private:
  DrawOp& Record(DrawOp::Kind Kind, float X, float Y, float W, float H, OleColor Color);

  std::vector<DrawOp> m_Ops;
};

}  // namespace forms
