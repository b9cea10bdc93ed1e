/*
 * Builds a picture box that takes its back colour from its container. It paints the background,
 * the optional sunken edge, the picture and then its child controls, in that order, so the
 * children cover the picture.
 */
#include "host/forms/PictureBox.h"

#include "host/forms/Painting.h"
#include "host/forms/Surface.h"
#include "host/win/Picture.h"

namespace forms {

PictureBox::PictureBox(Container& Parent, std::string Name)
    : ControlContainer(Parent, std::move(Name)), m_BackColor(Parent.AmbientBackColor()) {
  Move(0, 0, 100, 100);
}

void PictureBox::Draw(Surface& S) {
  S.FillRect(0, 0, Width(), Height(), m_BackColor);
  // The edge is 2 pixels wide, which is the inset ClientOffset reports when a border is set.
  if (m_BorderStyle) painting::Edge(S, 0, 0, Width(), Height(), true);
  const float inset = ClientOffset();
  Surface::Area client(S, inset, inset, Width() - 2 * inset, Height() - 2 * inset);
  if (m_Picture) S.DrawPicture(*m_Picture, 0, 0);
  DrawControls(S);
}

}  // namespace forms
