/*
 * Implements a composite control whose drawing calls (Cls, Print, text measuring) go to m_Target.
 * m_Target normally points at its own off-screen m_Surface and is pointed at another surface for
 * the span of PaintOn. Site runs the UserControl_* calls once in order: window handle, Initialize,
 * ReadProperties from m_Saved or else InitProperties, a surface sized to the client area, Resize,
 * and a first paint. Before Site, a paint only clears, and visibility changes raise no Show or
 * Hide. Border style and appearance set the client inset used by ScaleWidth, ScaleHeight and Draw.
 */
#include "host/forms/UserControl.h"

#include <algorithm>

#include "host/com/Error.h"
#include "host/forms/Form.h"
#include "host/forms/Painting.h"
#include "host/forms/Screen.h"
#include "host/forms/Surface.h"
#include "host/win/Picture.h"
#include "host/win/WindowManager.h"

namespace forms {

UserControl::UserControl(Container& Parent, std::string Name)
    : ControlContainer(Parent, std::move(Name)),
      m_Surface(Screen::NewSurface(0, 0)),
      m_Target(m_Surface.get()),
      m_ForeColor(Parent.AmbientForeColor()),
      m_BackColor(Parent.AmbientBackColor()) {}

UserControl::~UserControl() {
  if (m_hWnd) win::WindowManager::Instance().Destroy(m_hWnd);
}

void UserControl::Site() {
  // Repeated calls do nothing.
  if (m_Sited) return;
  m_Sited = true;
  // The handle exists before UserControl_Initialize runs.
  hWnd();
  UserControl_Initialize();
  if (m_Saved) {
    UserControl_ReadProperties(*m_Saved);
  } else {
    UserControl_InitProperties();
  }
  // Sized only after the properties are read, since they may change border style or appearance and
  // so the client size.
  m_Surface =
      Screen::NewSurface(static_cast<std::int32_t>(ScaleWidth()), static_cast<std::int32_t>(ScaleHeight()));
  m_Target = m_Surface.get();
  UserControl_Resize();
  Refresh();
}

PropertyBag UserControl::SaveProperties() {
  PropertyBag bag;
  UserControl_WriteProperties(bag);
  return bag;
}

UserControl::AmbientProperties UserControl::Ambient() const {
  return AmbientProperties{Parent().AmbientBackColor(), Parent().AmbientForeColor(), Parent().AmbientFont(),
                           Name()};
}

void UserControl::Cls() {
  // Clears whichever target is active, draws the picture at the origin and moves the print
  // position home.
  m_Target->Clear(m_BackColor);
  if (m_Picture) m_Target->DrawPicture(*m_Picture, 0, 0);
  m_CurrentX = 0;
  m_CurrentY = 0;
}

float UserControl::TextWidth(std::string_view Text) {
  return m_Target->TextWidth(GetFont(), Text);
}

float UserControl::TextHeight(std::string_view Text) {
  return m_Target->TextHeight(GetFont(), Text);
}

void UserControl::Print(std::string_view Text) {
  m_Target->DrawText(GetFont(), m_ForeColor, m_CurrentX, m_CurrentY, Text);
  // Only CurrentX advances, so successive Prints continue on one line.
  m_CurrentX += m_Target->TextWidth(GetFont(), Text);
}

void UserControl::SetFontBold(bool Bold) {
  ChangeFont([&](Font& f) { f.Bold = Bold; });
}

void UserControl::SetFontItalic(bool Italic) {
  ChangeFont([&](Font& f) { f.Italic = Italic; });
}

void UserControl::SetFontUnderline(bool Underline) {
  ChangeFont([&](Font& f) { f.Underline = Underline; });
}

void UserControl::SetFontStrikethru(bool Strikethru) {
  ChangeFont([&](Font& f) { f.Strikethru = Strikethru; });
}

void UserControl::SetFontName(std::string Name) {
  ChangeFont([&](Font& f) { f.Name = std::move(Name); });
}

void UserControl::SetFontSize(float Size) {
  // Accepts sizes in (0, 2160]; NaN fails !(Size > 0) and raises 380 too.
  if (!(Size > 0) || Size > 2160) com::Raise(380, "", "Invalid property value");
  ChangeFont([&](Font& f) { f.Size = Size; });
}

void UserControl::SetAppearance(std::int16_t Appearance) {
  if (Appearance != 0 && Appearance != 1) com::Raise(380, "", "Invalid property value");
  m_Appearance = Appearance;
}

void UserControl::SetBorderStyle(std::int16_t Style) {
  if (Style != 0 && Style != 1) com::Raise(380, "", "Invalid property value");
  m_BorderStyle = Style;
}

void UserControl::SetScaleMode(std::int16_t Mode) {
  // Only pixels are accepted, and nothing is stored.
  if (Mode != vbPixels) com::Raise(380, "", "Invalid property value");
}

float UserControl::ClientOffset() const {
  // No border gives 0, a 3-D border 2, a flat one 1: width 100 with a 3-D border gives ScaleWidth
  // 96.
  return m_BorderStyle == 0 ? 0.0f : m_Appearance == 1 ? 2.0f : 1.0f;
}

float UserControl::ScaleWidth() const {
  return std::max(Width() - 2 * ClientOffset(), 0.0f);
}

float UserControl::ScaleHeight() const {
  return std::max(Height() - 2 * ClientOffset(), 0.0f);
}

void UserControl::PaintOn(Surface& S) {
  // Restore resets m_Target on every exit, even when Paint throws, and reads m_Surface only then,
  // so it follows a surface that Resized replaced during the paint.
  m_Target = &S;
  // Back to the own surface, which the paint may even have replaced.
  struct Restore {
    UserControl* uc;
    ~Restore() { uc->m_Target = uc->m_Surface.get(); }
  } restore{this};
  Cls();
  // An unsited control is only cleared.
  if (m_Sited) UserControl_Paint();
}

void UserControl::Refresh() {
  PaintOn(*m_Surface);
}

std::int32_t UserControl::hWnd() {
  // Created on first request and destroyed with the control.
  if (!m_hWnd) m_hWnd = win::WindowManager::Instance().Create(nullptr);
  return m_hWnd;
}

void UserControl::PropertyChanged(std::string_view PropertyName) {
  // Every call appends, duplicates included.
  m_Changed.emplace_back(PropertyName);
}

void UserControl::SetVisible(bool Visible) {
  // An unchanged value returns early, so Show or Hide is never raised twice in a row.
  if (Visible == this->Visible()) return;
  Control::SetVisible(Visible);
  if (!m_Sited) return;
  if (Visible) {
    UserControl_Show();
  } else {
    UserControl_Hide();
  }
}

void UserControl::Draw(Surface& S) {
  if (m_BorderStyle) {
    if (m_Appearance) {
      painting::Edge(S, 0, 0, Width(), Height(), true);
    } else {
      S.FrameRect(0, 0, Width(), Height(), vbWindowFrame);
    }
  }
  const float inset = ClientOffset();
  {
    // The paint and the child controls use an area of S inset by the border; it ends before the
    // Refresh below.
    Surface::Area client(S, inset, inset, ScaleWidth(), ScaleHeight());
    PaintOn(S);
    DrawControls(S);
  }
  // What the control laid out on the picture may differ from what its own
  // surface measures: lay it out there again.
  if (&S != m_Surface.get() && m_Sited) Refresh();
}

void UserControl::OnMouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y) {
  UserControl_MouseDown(Button, Shift, X, Y);
}

void UserControl::OnMouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y) {
  UserControl_MouseMove(Button, Shift, X, Y);
}

void UserControl::OnMouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y) {
  UserControl_MouseUp(Button, Shift, X, Y);
}

void UserControl::OnKeyDown(std::int16_t* KeyCode, std::int16_t Shift) {
  UserControl_KeyDown(KeyCode, Shift);
}

void UserControl::Resized() {
  // While a paint on another surface is under way, m_Target stays on it, and Restore later
  // switches to the new surface.
  const bool drawingElsewhere = m_Target != m_Surface.get();
  m_Surface =
      Screen::NewSurface(static_cast<std::int32_t>(ScaleWidth()), static_cast<std::int32_t>(ScaleHeight()));
  if (!drawingElsewhere) m_Target = m_Surface.get();
  // The surface is replaced even before Site, but UserControl_Resize runs only once sited.
  if (m_Sited) UserControl_Resize();
}

}  // namespace forms
