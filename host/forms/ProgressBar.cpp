/*
 * Keeps a float Value inside Min..Max, raising error 380 on bad input, and paints a sunken bar
 * filled with highlight blocks in proportion to where Value lies in the range.
 */
#include "host/forms/ProgressBar.h"

#include "host/com/Error.h"
#include "host/forms/Painting.h"
#include "host/forms/Surface.h"

namespace forms {

ProgressBar::ProgressBar(Container& Parent, std::string Name) : Control(Parent, std::move(Name)) {
  Move(0, 0, 200, 20);
}

void ProgressBar::SetValue(float Value) {
  // Written as a negated test, so a NaN, which fails both comparisons, is rejected too.
  if (!(Value >= m_Min && Value <= m_Max)) com::Raise(380, "", "Invalid property value");
  m_Value = Value;
}

void ProgressBar::SetRange(float Min, float Max) {
  if (!(Min < Max)) com::Raise(380, "", "Invalid property value");
  m_Min = Min;
  m_Max = Max;
  if (m_Value < Min) m_Value = Min;
  if (m_Value > Max) m_Value = Max;
}

void ProgressBar::Draw(Surface& S) {
  S.FillRect(0, 0, Width(), Height(), vbButtonFace);
  painting::Edge(S, 0, 0, Width(), Height(), true);
  const float share = m_Max > m_Min ? (m_Value - m_Min) / (m_Max - m_Min) : 0;
  // Blocks are 6 pixels wide every 8, inset 3, and only whole blocks show: width 200 and Value 50
  // of 0..100 give 97 pixels and 12 blocks.
  const float inner = Width() - 6;
  // Blocks, as the bar shows its progress.
  for (float x = 0; x + 6 <= inner * share; x += 8) S.FillRect(3 + x, 3, 6, Height() - 6, vbHighlight);
}

}  // namespace forms
