// A label: a caption drawn in the label's rectangle, broken at blanks where
// it is wider. With AutoSize the label takes the size of its caption (with
// WordWrap it keeps its width and takes the caption's height), measured on
// the screen's surfaces.
#pragma once

#include <string>

#include "host/com/Event.h"
#include "host/forms/Control.h"

namespace forms {

class Label : public MouseControl, public CaptionAndColors {
 public:
  explicit Label(Container& Parent, std::string Name = {});

  void SetCaption(std::string Caption) override;
  bool AutoSize() const { return m_AutoSize; }
  void SetAutoSize(bool AutoSize);
  bool WordWrap() const { return m_WordWrap; }
  void SetWordWrap(bool WordWrap);
  std::int16_t Alignment() const { return m_Alignment; }
  void SetAlignment(std::int16_t Alignment) { m_Alignment = Alignment; }
  // 0 transparent, 1 opaque.
  std::int16_t BackStyle() const { return m_BackStyle; }
  void SetBackStyle(std::int16_t Style) { m_BackStyle = Style; }
  // 0 none, 1 fixed single.
  std::int16_t BorderStyle() const { return m_BorderStyle; }
  void SetBorderStyle(std::int16_t Style) { m_BorderStyle = Style; }
  void SetFont(const Font& F) override;

  com::Event<> Click;
  com::Event<> DblClick;
  bool SimulateClick();

  void Draw(Surface& S) override;

 private:
  void Fit();

  bool m_AutoSize = false;
  bool m_WordWrap = false;
  std::int16_t m_Alignment = vbLeftJustify;
  std::int16_t m_BackStyle = 1;
  std::int16_t m_BorderStyle = 0;
};

}  // namespace forms
