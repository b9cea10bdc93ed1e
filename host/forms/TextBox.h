// A text box. Change is raised whenever the text changes, from code or by
// the user's typing (SimulateTyping), which takes the focus first and
// replaces the selection; a locked box takes no typing. MaxLength limits
// what the user types, not what code assigns.
#pragma once

#include <cstdint>
#include <string>

#include "host/com/Event.h"
#include "host/forms/Control.h"

namespace forms {

class TextBox : public Control {
 public:
  explicit TextBox(Container& Parent, std::string Name = {});

  const std::string& Text() const { return m_Text; }
  void SetText(std::string Text);
  bool Locked() const { return m_Locked; }
  void SetLocked(bool Locked) { m_Locked = Locked; }
  std::int32_t MaxLength() const { return m_MaxLength; }
  void SetMaxLength(std::int32_t Length) { m_MaxLength = Length; }
  bool MultiLine() const { return m_MultiLine; }
  void SetMultiLine(bool MultiLine) { m_MultiLine = MultiLine; }
  std::int16_t Alignment() const { return m_Alignment; }
  void SetAlignment(std::int16_t Alignment) { m_Alignment = Alignment; }
  OleColor BackColor() const { return m_BackColor; }
  void SetBackColor(OleColor Color) { m_BackColor = Color; }
  OleColor ForeColor() const { return m_ForeColor; }
  void SetForeColor(OleColor Color) { m_ForeColor = Color; }

  // The selection, in characters of the text; out-of-range values are
  // brought into the text.
  std::int32_t SelStart() const { return m_SelStart; }
  void SetSelStart(std::int32_t Start);
  std::int32_t SelLength() const { return m_SelLength; }
  void SetSelLength(std::int32_t Length);
  std::string SelText() const;
  // Replaces the selection, as typing does; raises Change.
  void SetSelText(const std::string& Text);

  com::Event<> Change;

  // The user types a text (or, with Text empty, deletes the selection);
  // false when the box could not be reached, kept no focus or is locked.
  bool SimulateTyping(const std::string& Text);

  bool CanTakeFocus() const override { return true; }
  void Draw(Surface& S) override;
  bool ScrollsItsText() const override { return true; }

 private:
  std::string m_Text;
  bool m_Locked = false;
  std::int32_t m_MaxLength = 0;
  bool m_MultiLine = false;
  std::int16_t m_Alignment = vbLeftJustify;
  OleColor m_BackColor = vbWindowBackground;
  OleColor m_ForeColor = vbWindowText;
  std::int32_t m_SelStart = 0;
  std::int32_t m_SelLength = 0;
};

}  // namespace forms
