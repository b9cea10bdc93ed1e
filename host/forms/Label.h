// A label on a form: its caption.
#pragma once

#include <string>

namespace forms {

class Form;

class Label {
 public:
  explicit Label(Form& /*Parent*/) {}
  Label(const Label&) = delete;
  Label& operator=(const Label&) = delete;

  const std::string& Caption() const { return m_Caption; }
  void SetCaption(std::string Caption) { m_Caption = std::move(Caption); }

 private:
  std::string m_Caption;
};

}  // namespace forms
