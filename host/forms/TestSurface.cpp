/*
 * Implements the test surface's measuring and its log. Each Do* hook builds a DrawOp through
 * Record and appends it to m_Ops in the order of the calls, and Texts filters that log. Text
 * extent comes from the fixed character widths, so a recorded text's w and h equal what TextWidth
 * and TextHeight report to layout code.
 */
#include "host/forms/TestSurface.h"

namespace forms {

float TestSurface::TextWidth(const Font& F, std::string_view Text) {
  // Counts characters, not bytes: "Hi" measures 2 * 7 = 14 in bold and 12 otherwise.
  return static_cast<float>(CharacterCount(Text)) * (F.Bold ? kBoldCharWidth : kCharWidth);
}

float TestSurface::TextHeight(const Font&, std::string_view) {
  return kLineHeight;
}

std::vector<DrawOp> TestSurface::Texts() const {
  std::vector<DrawOp> texts;
  for (const auto& op : m_Ops)
    if (op.kind == DrawOp::Kind::Text) texts.push_back(op);
  return texts;
}

void TestSurface::DoClear(OleColor Color) {
  // The log is dropped only when AtTop() holds; a clear inside a nested area is logged like any
  // other op.
  if (AtTop()) m_Ops.clear();
  const auto& c = Current();
  Record(DrawOp::Kind::Clear, c.left, c.top, c.right - c.left, c.bottom - c.top, Color);
}

DrawOp& TestSurface::Record(DrawOp::Kind Kind, float X, float Y, float W, float H, OleColor Color) {
  DrawOp op;
  op.kind = Kind;
  op.x = X;
  op.y = Y;
  op.w = W;
  op.h = H;
  op.color = Color;
  m_Ops.push_back(op);
  // The reference lets callers set kind-specific fields; the next push_back invalidates it.
  return m_Ops.back();
}

void TestSurface::DoFill(float X, float Y, float W, float H, OleColor Color) {
  Record(DrawOp::Kind::Fill, X, Y, W, H, Color);
}

void TestSurface::DoLine(float X1, float Y1, float X2, float Y2, OleColor Color, float Thickness) {
  // For a line, w holds the thickness, h stays 0 and the end point goes into x2, y2.
  DrawOp& op = Record(DrawOp::Kind::Line, X1, Y1, Thickness, 0, Color);
  op.x2 = X2;
  op.y2 = Y2;
}

void TestSurface::DoText(const Font& F, OleColor Color, float X, float Y, std::string_view Text) {
  DrawOp& op = Record(DrawOp::Kind::Text, X, Y, TextWidth(F, Text), TextHeight(F, Text), Color);
  op.text = std::string(Text);
  op.font = F;
}

void TestSurface::DoPicture(const win::Picture& P, float X, float Y, float W, float H) {
  // Only the address of P is kept, so P must outlive the log.
  Record(DrawOp::Kind::Picture, X, Y, W, H, 0).picture = &P;
}

void TestSurface::DoEllipse(float X, float Y, float W, float H, OleColor Fill, OleColor) {
  // The outline colour is not recorded.
  Record(DrawOp::Kind::Ellipse, X, Y, W, H, Fill);
}

}  // namespace forms
