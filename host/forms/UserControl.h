// The container of a user control: what a control written as code (rather
// than one of the standard controls) gets from the form it is placed on.
//
// - Creation, as the form loads (or by Site for a form already loaded):
//   the user controls inside it first, then UserControl_Initialize, then
//   UserControl_InitProperties for a new control or UserControl_ReadProperties
//   from its saved property bag, then UserControl_Resize and a paint.
//   SaveProperties runs UserControl_WriteProperties into a new bag.
// - A drawing surface of the control's client area (inside its border), in
//   pixels: clearing, text extents, a pen (CurrentX, CurrentY) that printing
//   advances, the font state, colours and a background picture that shows
//   under everything drawn. The surface is of the screen's kind (Screen.h).
// - Notifications: Resize whenever the size changes, Paint whenever the
//   control must be redrawn (Refresh, or drawing the form), mouse input in
//   client coordinates, keys of the control and of the controls inside it,
//   Hide and Show as its visibility changes.
// - Ambient values of the container, PropertyChanged, a window handle for
//   mouse capture, and the mouse pointer with a custom icon.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/forms/Control.h"
#include "host/forms/PropertyBag.h"

namespace forms {

enum ScaleModeConstants : std::int16_t { vbTwips = 1, vbPixels = 3 };

class UserControl : public ControlContainer {
 public:
  explicit UserControl(Container& Parent, std::string Name = {});
  ~UserControl() override;

  // Creates the control (see above); once only.
  void Site() override;
  bool Sited() const { return m_Sited; }
  // Properties saved with the form: creation reads them instead of
  // initialising a new control.
  void SetSavedProperties(PropertyBag Bag) { m_Saved = std::move(Bag); }
  const std::optional<PropertyBag>& SavedProperties() const { return m_Saved; }
  // Saves the control's properties, as saving its form does.
  PropertyBag SaveProperties();

  struct AmbientProperties {
    OleColor BackColor;
    OleColor ForeColor;
    forms::Font Font;
    std::string DisplayName;
  };
  AmbientProperties Ambient() const;

  // The drawing surface.
  Surface& GetSurface() { return *m_Surface; }
  // Fills the surface with the background colour, shows the background
  // picture again and puts the pen at (0, 0).
  void Cls();
  float TextWidth(std::string_view Text);
  float TextHeight(std::string_view Text);
  float CurrentX() const { return m_CurrentX; }
  void SetCurrentX(float X) { m_CurrentX = X; }
  float CurrentY() const { return m_CurrentY; }
  void SetCurrentY(float Y) { m_CurrentY = Y; }
  // Draws the text at the pen in the current font and ForeColor, and moves
  // the pen to the text's end on the same line.
  void Print(std::string_view Text);
  bool FontBold() const { return GetFont().Bold; }
  void SetFontBold(bool Bold);
  bool FontItalic() const { return GetFont().Italic; }
  void SetFontItalic(bool Italic);
  bool FontUnderline() const { return GetFont().Underline; }
  void SetFontUnderline(bool Underline);
  bool FontStrikethru() const { return GetFont().Strikethru; }
  void SetFontStrikethru(bool Strikethru);
  const std::string& FontName() const { return GetFont().Name; }
  void SetFontName(std::string Name);
  float FontSize() const { return GetFont().Size; }
  void SetFontSize(float Size);
  OleColor ForeColor() const { return m_ForeColor; }
  void SetForeColor(OleColor Color) { m_ForeColor = Color; }
  OleColor BackColor() const { return m_BackColor; }
  void SetBackColor(OleColor Color) { m_BackColor = Color; }
  // The background picture, at its natural size from the client area's
  // top-left corner; clearing leaves it in place.
  const std::shared_ptr<win::Picture>& Picture() const { return m_Picture; }
  void SetPicture(std::shared_ptr<win::Picture> Picture) { m_Picture = std::move(Picture); }
  // 0 flat, 1 three-dimensional.
  std::int16_t Appearance() const { return m_Appearance; }
  void SetAppearance(std::int16_t Appearance);
  // 0 none, 1 fixed single.
  std::int16_t BorderStyle() const { return m_BorderStyle; }
  void SetBorderStyle(std::int16_t Style);

  // Only pixels are offered: another scale mode raises error 380.
  std::int16_t ScaleMode() const { return vbPixels; }
  void SetScaleMode(std::int16_t Mode);
  float ScaleLeft() const { return 0; }
  float ScaleTop() const { return 0; }
  float ScaleWidth() const;
  float ScaleHeight() const;

  // Paints the control now, on its own surface.
  void Refresh();
  // Whether the control takes the focus itself.
  bool CanGetFocus() const { return m_CanGetFocus; }
  void SetCanGetFocus(bool Can) { m_CanGetFocus = Can; }

  // The control's window.
  std::int32_t hWnd();

  // Tells the container that a persisted property changed.
  void PropertyChanged(std::string_view PropertyName);
  // The names told, in order.
  const std::vector<std::string>& ChangedProperties() const { return m_Changed; }
  void ForgetChangedProperties() { m_Changed.clear(); }

  void SetVisible(bool Visible) override;
  bool CanTakeFocus() const override { return m_CanGetFocus; }
  void Draw(Surface& S) override;
  float ClientOffset() const override;
  std::int32_t WindowHandle() const override { return m_hWnd; }

  OleColor AmbientBackColor() const override { return m_BackColor; }
  OleColor AmbientForeColor() const override { return m_ForeColor; }

 protected:
  virtual void UserControl_Initialize() {}
  virtual void UserControl_InitProperties() {}
  virtual void UserControl_ReadProperties(PropertyBag& /*PropBag*/) {}
  virtual void UserControl_WriteProperties(PropertyBag& /*PropBag*/) {}
  virtual void UserControl_Resize() {}
  virtual void UserControl_Paint() {}
  virtual void UserControl_MouseDown(std::int16_t /*Button*/, std::int16_t /*Shift*/, float /*X*/,
                                     float /*Y*/) {}
  virtual void UserControl_MouseMove(std::int16_t /*Button*/, std::int16_t /*Shift*/, float /*X*/,
                                     float /*Y*/) {}
  virtual void UserControl_MouseUp(std::int16_t /*Button*/, std::int16_t /*Shift*/, float /*X*/,
                                   float /*Y*/) {}
  virtual void UserControl_KeyDown(std::int16_t* /*KeyCode*/, std::int16_t /*Shift*/) {}
  virtual void UserControl_Hide() {}
  virtual void UserControl_Show() {}

  void OnMouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y) override;
  void OnMouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y) override;
  void OnMouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y) override;
  void OnKeyDown(std::int16_t* KeyCode, std::int16_t Shift) override;
  void Resized() override;

 private:
  void PaintOn(Surface& S);
  template <class Change>
  void ChangeFont(Change change) {
    Font f = GetFont();
    change(f);
    SetFont(f);
  }

  bool m_Sited = false;
  std::optional<PropertyBag> m_Saved;
  std::unique_ptr<Surface> m_Surface;
  Surface* m_Target;  // where drawing goes: the own surface, or a form's picture while it is drawn
  float m_CurrentX = 0, m_CurrentY = 0;
  OleColor m_ForeColor;
  OleColor m_BackColor;
  std::shared_ptr<win::Picture> m_Picture;
  std::int16_t m_Appearance = 1;
  std::int16_t m_BorderStyle = 0;
  bool m_CanGetFocus = false;
  std::int32_t m_hWnd = 0;
  std::vector<std::string> m_Changed;
};

}  // namespace forms
