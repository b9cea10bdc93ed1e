// A picture box: a bordered area that shows a picture from its top-left
// corner and holds controls, placed inside its border.
#pragma once

#include <memory>
#include <string>

#include "host/com/Event.h"
#include "host/forms/Control.h"

namespace forms {

class PictureBox : public ControlContainer {
 public:
  explicit PictureBox(Container& Parent, std::string Name = {});

  const std::shared_ptr<win::Picture>& Picture() const { return m_Picture; }
  void SetPicture(std::shared_ptr<win::Picture> Picture) { m_Picture = std::move(Picture); }
  OleColor BackColor() const { return m_BackColor; }
  void SetBackColor(OleColor Color) { m_BackColor = Color; }
  // 0 none, 1 fixed single (a sunken 3-D edge).
  std::int16_t BorderStyle() const { return m_BorderStyle; }
  void SetBorderStyle(std::int16_t Style) { m_BorderStyle = Style; }

  com::Event<> Click;

  void Draw(Surface& S) override;
  float ClientOffset() const override { return m_BorderStyle ? 2.0f : 0.0f; }

  OleColor AmbientBackColor() const override { return m_BackColor; }
  OleColor AmbientForeColor() const override { return vbButtonText; }

 private:
  std::shared_ptr<win::Picture> m_Picture;
  OleColor m_BackColor;
  std::int16_t m_BorderStyle = 1;
};

}  // namespace forms
