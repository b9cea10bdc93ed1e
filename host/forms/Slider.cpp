/*
 * Holds an integer Value in Min..Max and raises Change from one setter, Set, only when the value
 * actually moves. Simulated drags and clicks run inside UserAction. The drag writes the value
 * directly so that it can raise Scroll at each position and Change once at the end. Draw lays out
 * a sunken track, tick marks and a thumb along the chosen axis.
 */
#include "host/forms/Slider.h"

#include <algorithm>

#include "host/com/Error.h"
#include "host/forms/Form.h"
#include "host/forms/Painting.h"
#include "host/forms/Surface.h"

namespace forms {

Slider::Slider(Container& Parent, std::string Name) : Control(Parent, std::move(Name)) {
  Move(0, 0, 150, 30);
}

void Slider::Set(std::int32_t Value) {
  if (Value == m_Value) return;
  m_Value = Value;
  auto keep = KeepForm();
  Change.Raise();
}

void Slider::SetRange(std::int32_t Min, std::int32_t Max) {
  if (Min > Max) com::Raise(380, "", "Invalid property value");
  m_Min = Min;
  m_Max = Max;
  // Goes through Set, so a narrowing that moves Value raises Change: Value 8 in 0..10 narrowed to
  // 0..5 becomes 5 and raises Change.
  Set(std::clamp(m_Value, Min, Max));
}

void Slider::SetValue(std::int32_t Value) {
  if (Value < m_Min || Value > m_Max) com::Raise(380, "", "Invalid property value");
  Set(Value);
}

bool Slider::SimulateDrag(const std::vector<std::int32_t>& Positions) {
  return UserAction([&] {
    const std::int32_t start = m_Value;
    for (std::int32_t p : Positions) {
      m_Value = std::clamp(p, m_Min, m_Max);
      Scroll.Raise();
    }
    // Change fires only if the drag ends away from where it began: positions {7, 3} from 3 raise
    // Scroll twice and no Change.
    if (m_Value != start) Change.Raise();
  });
}

bool Slider::SimulateClick(std::int32_t Position) {
  return UserAction([&] {
    // Set runs first, so Change, when the value moves, comes before Click.
    Set(std::clamp(Position, m_Min, m_Max));
    Click.Raise();
  });
}

bool Slider::SimulateClick() {
  return SimulateClick(m_Value);
}

void Slider::Draw(Surface& S) {
  const bool vertical = m_Orientation == ccOrientationVertical;
  const float length = (vertical ? Height() : Width()) - 12;
  const float across = vertical ? Width() : Height();
  // Finds a value's position along the track, 6 pixels in from each end. At width 150 and range
  // 0..10, the value 5 sits at 6 + 138·0.5 = 75; an empty range puts every value at 6.
  const auto at = [&](std::int32_t v) {
    return m_Max == m_Min ? 6.0f
                          : 6 + length * static_cast<float>(v - m_Min) / static_cast<float>(m_Max - m_Min);
  };
  const float track = across / 2 - 2;
  if (vertical) {
    painting::Edge(S, track, 4, 4, Height() - 8, true);
  } else {
    painting::Edge(S, 4, track, Width() - 8, 4, true);
  }
  // A frequency of 0 or less draws no ticks.
  if (m_TickFrequency > 0)
    for (std::int32_t v = m_Min; v <= m_Max; v += m_TickFrequency) {
      const float p = at(v);
      if (vertical) {
        S.FillRect(across - 5, p, 4, 1, vbButtonText);
      } else {
        S.FillRect(p, across - 5, 1, 4, vbButtonText);
      }
    }
  const float thumb = at(m_Value);
  if (vertical) {
    S.FillRect(track - 6, thumb - 4, 16, 9, Enabled() ? vbButtonFace : vb3DLight);
    painting::Edge(S, track - 6, thumb - 4, 16, 9, false);
  } else {
    S.FillRect(thumb - 4, track - 6, 9, 16, Enabled() ? vbButtonFace : vb3DLight);
    painting::Edge(S, thumb - 4, track - 6, 9, 16, false);
  }
  if (HasFocus()) S.FrameRect(0, 0, Width(), Height(), vbButtonShadow);
}

}  // namespace forms
