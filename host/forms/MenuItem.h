// One item of a form's menu (an element of a menu control array).
#pragma once

#include <cstdint>
#include <string>

#include "host/com/Event.h"

namespace forms {

class Form;

class MenuItem {
 public:
  MenuItem(Form& Parent, std::int16_t Index) : m_Parent(&Parent), m_Index(Index) {}
  MenuItem(const MenuItem&) = delete;
  MenuItem& operator=(const MenuItem&) = delete;

  std::int16_t Index() const { return m_Index; }
  const std::string& Caption() const { return m_Caption; }
  void SetCaption(std::string Caption) { m_Caption = std::move(Caption); }
  const std::string& Tag() const { return m_Tag; }
  void SetTag(std::string Tag) { m_Tag = std::move(Tag); }
  bool Visible() const { return m_Visible; }
  void SetVisible(bool Visible) { m_Visible = Visible; }
  bool Enabled() const { return m_Enabled; }
  void SetEnabled(bool Enabled) { m_Enabled = Enabled; }

  com::Event<> Click;

  // A user's choice of this item in a popped-up menu; false when it is
  // hidden or disabled.
  bool SimulateClick();

 private:
  Form* m_Parent;
  std::int16_t m_Index;
  std::string m_Caption;
  std::string m_Tag;
  bool m_Visible = true;
  bool m_Enabled = true;
};

}  // namespace forms
