/*
 * Implements the command button: the form-wide Default and Cancel flags, raising Click from code
 * or a simulated click, and painting the face, edge, optional picture, caption and focus frame.
 */
#include "host/forms/CommandButton.h"

#include "host/forms/Form.h"
#include "host/forms/Painting.h"
#include "host/forms/Surface.h"
#include "host/win/Picture.h"

namespace forms {

void CommandButton::SetDefault(bool Default) {
  // Turning the flag on clears it on every command button of the form, this one included, before
  // this one is set.
  if (Default)
    for (Control* c : ParentForm().AllControls())
      if (auto* b = dynamic_cast<CommandButton*>(c)) b->m_Default = false;
  m_Default = Default;
}

void CommandButton::SetCancel(bool Cancel) {
  if (Cancel)
    for (Control* c : ParentForm().AllControls())
      if (auto* b = dynamic_cast<CommandButton*>(c)) b->m_Cancel = false;
  m_Cancel = Cancel;
}

void CommandButton::SetValue(bool Value) {
  // Value is never stored; only true raises Click.
  if (!Value) return;
  auto keep = KeepForm();
  Click.Raise();
}

bool CommandButton::SimulateClick() {
  return UserAction([&] { Click.Raise(); });
}

void CommandButton::Draw(Surface& S) {
  const float w = Width(), h = Height();
  S.FillRect(0, 0, w, h, vbButtonFace);
  // The default button gets a dark outer frame, with its 3-D edge inset by one pixel.
  if (m_Default) {
    S.FrameRect(0, 0, w, h, vb3DDKShadow);
    painting::Edge(S, 1, 1, w - 2, h - 2, false);
  } else {
    painting::Edge(S, 0, 0, w, h, false);
  }
  float textTop = 0, textHeight = h;
  if (m_Picture) {
    const float pw = static_cast<float>(m_Picture->Width()), ph = static_cast<float>(m_Picture->Height());
    const float lh = m_Caption.empty() ? 0 : S.TextHeight(GetFont(), " ");
    // Centres picture and caption line together: h 40, ph 16, lh 13 give top 5.5 and text from
    // 21.5.
    const float top = (h - ph - lh) / 2;
    S.DrawPicture(*m_Picture, (w - pw) / 2, top);
    textTop = top + ph;
    textHeight = lh;
  }
  painting::TextBlock(S, GetFont(), vbButtonText, 4, textTop, w - 8, textHeight, m_Caption, vbCenter, true,
                      true, Enabled());
  if (HasFocus()) S.FrameRect(4, 4, w - 8, h - 8, vbButtonShadow);
}

}  // namespace forms
