// A slider: a whole-number Value between Min and Max, horizontal or
// vertical. Change is raised whenever Value changes, from code or by the
// user; while the user drags the thumb, Scroll is raised at every position.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/com/Event.h"
#include "host/forms/Control.h"

namespace forms {

enum OrientationConstants : std::int16_t { ccOrientationHorizontal = 0, ccOrientationVertical = 1 };

class Slider : public Control {
 public:
  explicit Slider(Container& Parent, std::string Name = {});

  std::int32_t Min() const { return m_Min; }
  std::int32_t Max() const { return m_Max; }
  // Min above Max raises error 380; Value is brought into the range.
  void SetRange(std::int32_t Min, std::int32_t Max);
  std::int32_t Value() const { return m_Value; }
  // Outside Min to Max raises error 380.
  void SetValue(std::int32_t Value);
  std::int32_t SmallChange() const { return m_SmallChange; }
  void SetSmallChange(std::int32_t Change) { m_SmallChange = Change; }
  std::int32_t LargeChange() const { return m_LargeChange; }
  void SetLargeChange(std::int32_t Change) { m_LargeChange = Change; }
  std::int16_t Orientation() const { return m_Orientation; }
  void SetOrientation(std::int16_t Orientation) { m_Orientation = Orientation; }
  std::int32_t TickFrequency() const { return m_TickFrequency; }
  void SetTickFrequency(std::int32_t Frequency) { m_TickFrequency = Frequency; }

  com::Event<> Change;
  com::Event<> Scroll;
  com::Event<> Click;

  // The user drags the thumb through positions (each brought into the
  // range) and lets go; or clicks the slider, moving it to a position first
  // when one is given. Both take the focus first; false when the slider
  // could not be reached or the focus stayed elsewhere.
  bool SimulateDrag(const std::vector<std::int32_t>& Positions);
  bool SimulateClick(std::int32_t Position);
  bool SimulateClick();

  bool CanTakeFocus() const override { return true; }
  void Draw(Surface& S) override;

 private:
  void Set(std::int32_t Value);

  std::int32_t m_Min = 0, m_Max = 10, m_Value = 0;
  std::int32_t m_SmallChange = 1, m_LargeChange = 5;
  std::int16_t m_Orientation = ccOrientationHorizontal;
  std::int32_t m_TickFrequency = 1;
};

}  // namespace forms
