// A progress bar: Value between Min and Max.
#pragma once

#include <string>

#include "host/forms/Control.h"

namespace forms {

class ProgressBar : public Control {
 public:
  explicit ProgressBar(Container& Parent, std::string Name = {});

  float Min() const { return m_Min; }
  float Max() const { return m_Max; }
  float Value() const { return m_Value; }
  // Outside Min..Max raises error 380 and keeps the value.
  void SetValue(float Value);
  // Min below Max, or error 380; the value is brought into the new range.
  void SetRange(float Min, float Max);

  void Draw(Surface& S) override;

 private:
  float m_Min = 0;
  float m_Max = 100;
  float m_Value = 0;
};

}  // namespace forms
