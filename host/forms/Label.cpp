/*
 * Draws a caption with an optional opaque background and border. When AutoSize is on, changing the
 * caption, the font, WordWrap or AutoSize itself calls Fit, which resizes the label from the
 * screen's text metrics.
 */
#include "host/forms/Label.h"

#include <algorithm>

#include "host/forms/Form.h"
#include "host/forms/Painting.h"
#include "host/forms/Screen.h"
#include "host/forms/Surface.h"

namespace forms {

Label::Label(Container& Parent, std::string Name)
    : MouseControl(Parent, std::move(Name)), CaptionAndColors(Parent) {
  Move(0, 0, 100, 17);
}

void Label::SetCaption(std::string Caption) {
  CaptionAndColors::SetCaption(std::move(Caption));
  Fit();
}

void Label::SetAutoSize(bool AutoSize) {
  m_AutoSize = AutoSize;
  Fit();
}

void Label::SetWordWrap(bool WordWrap) {
  m_WordWrap = WordWrap;
  Fit();
}

void Label::SetFont(const Font& F) {
  Control::SetFont(F);
  Fit();
}

void Label::Fit() {
  // With AutoSize off the size set by code is kept.
  if (!m_AutoSize) return;
  Surface& m = Screen::Metrics();
  // 2 pixels here for the 1-pixel border on each side that Draw reserves.
  const float border = m_BorderStyle ? 2.0f : 0.0f;
  const auto lines = painting::Lines(m, GetFont(), Caption(), Width() - border, m_WordWrap);
  float w = 0;
  for (const auto& line : lines) w = std::max(w, m.TextWidth(GetFont(), line));
  const float h = m.TextHeight(GetFont(), " ") * static_cast<float>(lines.size()) + border;
  Move(Left(), Top(), m_WordWrap ? Width() : w + border, h);
}

bool Label::SimulateClick() {
  return UserAction([&] { Click.Raise(); });
}

void Label::Draw(Surface& S) {
  // Only a BackStyle of 1 fills the background; otherwise whatever lies behind shows through.
  if (m_BackStyle == 1) S.FillRect(0, 0, Width(), Height(), BackColor());
  const float border = m_BorderStyle ? 1.0f : 0.0f;
  if (m_BorderStyle) S.FrameRect(0, 0, Width(), Height(), vbWindowFrame);
  painting::TextBlock(S, GetFont(), ForeColor(), border, border, Width() - 2 * border, Height() - 2 * border,
                      Caption(), m_Alignment, true, false, Enabled());
}

}  // namespace forms
