#include "host/forms/ProgressBar.h"

#include "host/com/Error.h"

namespace forms {

void ProgressBar::SetValue(float Value) {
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

}  // namespace forms
