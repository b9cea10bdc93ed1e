// A check box on a form: its caption and its value. A user's click (a
// test's SimulateClick) toggles it, and reaches only a box on a form the
// user can reach.
#pragma once

#include <cstdint>
#include <string>

namespace forms {

class Form;

enum CheckBoxConstants : std::int16_t { vbUnchecked = 0, vbChecked = 1, vbGrayed = 2 };

class CheckBox {
 public:
  explicit CheckBox(Form& Parent) : m_Parent(&Parent) {}
  CheckBox(const CheckBox&) = delete;
  CheckBox& operator=(const CheckBox&) = delete;

  const std::string& Caption() const { return m_Caption; }
  void SetCaption(std::string Caption) { m_Caption = std::move(Caption); }
  std::int16_t Value() const { return m_Value; }
  void SetValue(std::int16_t Value) { m_Value = Value; }

  // False when it could not reach the box.
  bool SimulateClick();

 private:
  Form* m_Parent;
  std::string m_Caption;
  std::int16_t m_Value = vbUnchecked;
};

}  // namespace forms
