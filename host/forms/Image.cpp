/*
 * Shows a picture, either stretched to the control or at its natural size at the top-left. Setting
 * a picture, or turning Stretch off, calls Fit, which resizes the control to the picture and keeps
 * its position.
 */
#include "host/forms/Image.h"

#include "host/forms/Surface.h"
#include "host/win/Picture.h"

namespace forms {

Image::Image(Container& Parent, std::string Name) : MouseControl(Parent, std::move(Name)) {
  Move(0, 0, 32, 32);
}

void Image::SetPicture(std::shared_ptr<win::Picture> Picture) {
  m_Picture = std::move(Picture);
  Fit();
}

void Image::SetStretch(bool Stretch) {
  m_Stretch = Stretch;
  Fit();
}

void Image::Fit() {
  // With no picture, or with Stretch on, the control keeps its size.
  if (m_Picture && !m_Stretch)
    Move(Left(), Top(), static_cast<float>(m_Picture->Width()), static_cast<float>(m_Picture->Height()));
}

void Image::Draw(Surface& S) {
  if (!m_Picture) return;
  if (m_Stretch) {
    S.DrawPicture(*m_Picture, 0, 0, Width(), Height());
  } else {
    S.DrawPicture(*m_Picture, 0, 0);
  }
}

}  // namespace forms
