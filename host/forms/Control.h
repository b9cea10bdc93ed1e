// Controls and the containers that hold them (forms, frames, picture boxes,
// user controls), with the toolkit's rules for input:
// - a control takes input only while it and every container above it are
//   visible and enabled, on a form the user can reach; a disabled frame
//   gates its children without changing their own Enabled;
// - the focus moves to a control that takes it; when that control causes
//   validation, the control losing the focus is asked first (Validate) and
//   may keep it;
// - geometry is in pixels, relative to the container's client area.
//
// Controls are members of their form (or of the user control they belong
// to) and enter their container when constructed, in drawing order; the
// last one lies on top.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/com/Event.h"
#include "host/forms/Color.h"
#include "host/forms/Font.h"

namespace win {
class Picture;
}

namespace forms {

class Container;
class Form;
class Surface;

enum MousePointerConstants : std::int16_t { vbDefault = 0, vbArrow = 1, vbHourglass = 11, vbCustom = 99 };
enum MouseButtonConstants : std::int16_t { vbLeftButton = 1, vbRightButton = 2, vbMiddleButton = 4 };
enum AlignmentConstants : std::int16_t { vbLeftJustify = 0, vbRightJustify = 1, vbCenter = 2 };

class Control {
 public:
  explicit Control(Container& Parent, std::string Name = {});
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return m_Name; }
  Container& Parent() const { return *m_Parent; }
  Form& ParentForm() const;

  float Left() const { return m_Left; }
  float Top() const { return m_Top; }
  float Width() const { return m_Width; }
  float Height() const { return m_Height; }
  void SetLeft(float Left) { Move(Left, m_Top, m_Width, m_Height); }
  void SetTop(float Top) { Move(m_Left, Top, m_Width, m_Height); }
  void SetWidth(float Width) { Move(m_Left, m_Top, Width, m_Height); }
  void SetHeight(float Height) { Move(m_Left, m_Top, m_Width, Height); }
  // A negative size raises error 380.
  virtual void Move(float Left, float Top, float Width, float Height);

  bool Visible() const { return m_Visible; }
  virtual void SetVisible(bool Visible) { m_Visible = Visible; }
  bool Enabled() const { return m_Enabled; }
  virtual void SetEnabled(bool Enabled) { m_Enabled = Enabled; }

  std::int16_t TabIndex() const { return m_TabIndex; }
  void SetTabIndex(std::int16_t Index) { m_TabIndex = Index; }
  bool TabStop() const { return m_TabStop; }
  void SetTabStop(bool TabStop) { m_TabStop = TabStop; }
  bool CausesValidation() const { return m_CausesValidation; }
  void SetCausesValidation(bool Causes) { m_CausesValidation = Causes; }
  const std::string& Tag() const { return m_Tag; }
  void SetTag(std::string Tag) { m_Tag = std::move(Tag); }
  const std::string& ToolTipText() const { return m_ToolTipText; }
  void SetToolTipText(std::string Text) { m_ToolTipText = std::move(Text); }

  const Font& GetFont() const { return m_Font; }
  virtual void SetFont(const Font& F) { m_Font = F; }

  // The pointer shown over the control: vbCustom shows MouseIcon.
  std::int16_t MousePointer() const { return m_MousePointer; }
  void SetMousePointer(std::int16_t Pointer) { m_MousePointer = Pointer; }
  const std::shared_ptr<win::Picture>& MouseIcon() const { return m_MouseIcon; }
  void SetMouseIcon(std::shared_ptr<win::Picture> Icon) { m_MouseIcon = std::move(Icon); }

  // Whether the user can reach the control now (see the top of this file).
  bool UserCanReach() const;

  // Focus. Only some kinds of control take it. SetFocus on a control that
  // cannot take it now raises error 5; a validation that keeps the focus
  // where it is is no error.
  virtual bool CanTakeFocus() const { return false; }
  void SetFocus();
  bool HasFocus() const;
  com::Event<> GotFocus;
  com::Event<> LostFocus;
  com::Event<bool*> Validate;  // Cancel

  // The user's mouse, in the control's client coordinates; routed through
  // the form, so a window that holds the capture receives it instead.
  void SimulateMouseDown(float X, float Y, std::int16_t Button = vbLeftButton, std::int16_t Shift = 0);
  void SimulateMouseMove(float X, float Y, std::int16_t Shift = 0);
  void SimulateMouseUp(float X, float Y, std::int16_t Button = vbLeftButton, std::int16_t Shift = 0);

  // Draws the control with its top-left corner at the surface's origin.
  virtual void Draw(Surface& S);

  // Where the control lies in its container's client area, for drawing and
  // hit testing (most controls: Left, Top, Width, Height).
  struct Rect {
    float left, top, width, height;
  };
  virtual Rect Bounds() const { return {m_Left, m_Top, m_Width, m_Height}; }
  // Whether mouse input lands on the control at all (a line takes none).
  virtual bool TakesMouse() const { return true; }
  // The control's position in its form's client area.
  float FormX() const;
  float FormY() const;
  // The offset of the client area (what mouse coordinates and children are
  // relative to) within the control: its border.
  virtual float ClientOffset() const { return 0; }
  // The control's window, for the controls that have one; 0 for none.
  virtual std::int32_t WindowHandle() const { return 0; }
  // Whether the text the control shows is data that scrolls within it (a
  // text box's text, a list's rows) rather than captions it holds whole.
  virtual bool ScrollsItsText() const { return false; }

 protected:
  // Creation of a control that runs code of its own (a user control): done
  // by the form as it loads, before Form_Load.
  virtual void Site() {}
  // Input that landed on the control, in its client coordinates.
  virtual void OnMouseDown(std::int16_t, std::int16_t, float, float) {}
  virtual void OnMouseMove(std::int16_t, std::int16_t, float, float) {}
  virtual void OnMouseUp(std::int16_t, std::int16_t, float, float) {}
  virtual void OnKeyDown(std::int16_t*, std::int16_t) {}
  virtual void Resized() {}

  // Moves the focus to the control before a user's action on it; false when
  // the control losing the focus kept it. Controls that take no focus pass.
  bool FocusForUser();
  // Keeps the form alive while its controls' handlers may release it.
  std::shared_ptr<void> KeepForm() const;
  // A user's action on the control: done only when the user can reach it
  // and the focus came to it, with the form kept alive meanwhile (the
  // action's handlers may release it). Returns whether it was done.
  template <class Action>
  bool UserAction(Action action);

 private:
  friend class Form;
  friend class Container;

  Container* m_Parent;
  std::string m_Name;
  float m_Left = 0, m_Top = 0, m_Width = 0, m_Height = 0;
  bool m_Visible = true;
  bool m_Enabled = true;
  std::int16_t m_TabIndex = 0;
  bool m_TabStop = true;
  bool m_CausesValidation = true;
  std::string m_Tag;
  std::string m_ToolTipText;
  Font m_Font;
  std::int16_t m_MousePointer = vbDefault;
  std::shared_ptr<win::Picture> m_MouseIcon;
};

// A control that raises the mouse input landing on it as events, in its
// client coordinates.
class MouseControl : public Control {
 public:
  using Control::Control;
  com::Event<std::int16_t, std::int16_t, float, float> MouseDown;
  com::Event<std::int16_t, std::int16_t, float, float> MouseMove;
  com::Event<std::int16_t, std::int16_t, float, float> MouseUp;

 protected:
  void OnMouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y) override {
    MouseDown.Raise(Button, Shift, X, Y);
  }
  void OnMouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y) override {
    MouseMove.Raise(Button, Shift, X, Y);
  }
  void OnMouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y) override {
    MouseUp.Raise(Button, Shift, X, Y);
  }
};

// The caption and colours of a control that shows its caption on its own
// background; the colours start from the container's ambient ones.
class CaptionAndColors {
 public:
  explicit CaptionAndColors(const Container& Parent);
  virtual ~CaptionAndColors() = default;

  const std::string& Caption() const { return m_Caption; }
  virtual void SetCaption(std::string Caption) { m_Caption = std::move(Caption); }
  OleColor BackColor() const { return m_BackColor; }
  void SetBackColor(OleColor Color) { m_BackColor = Color; }
  OleColor ForeColor() const { return m_ForeColor; }
  void SetForeColor(OleColor Color) { m_ForeColor = Color; }

 private:
  std::string m_Caption;
  OleColor m_BackColor;
  OleColor m_ForeColor;
};

class Container {
 public:
  Container() = default;
  virtual ~Container();
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;

  // The controls directly inside, in drawing order.
  const std::vector<Control*>& Controls() const { return m_Controls; }
  // A control inside, at any depth, by name (without regard to case); none
  // when there is no such control.
  Control* FindControl(std::string_view Name) const;

  virtual Form& ContainerForm() = 0;
  // The ambient values a control placed here starts from.
  virtual OleColor AmbientBackColor() const = 0;
  virtual OleColor AmbientForeColor() const = 0;
  virtual const Font& AmbientFont() const = 0;
  // Whether input reaches the controls inside.
  virtual bool ChildrenReachable() const = 0;
  // The client area's top-left corner in the form's client area.
  virtual float ClientFormX() const = 0;
  virtual float ClientFormY() const = 0;

  // Draws the visible controls inside, with the surface's origin at the
  // client area's top-left corner.
  void DrawControls(Surface& S) const;
  // The deepest visible control at a point of the client area that takes
  // mouse input, and the point in its client coordinates; none when the
  // point is on no control.
  Control* ControlAt(float X, float Y, float* LocalX, float* LocalY) const;

 private:
  friend class Control;
  std::vector<Control*> m_Controls;
};

// A control that holds controls (a frame, a picture box, a user control):
// they take input while it does, and are placed inside its border.
class ControlContainer : public Control, public Container {
 public:
  using Control::Control;

  Form& ContainerForm() override { return ParentForm(); }
  const Font& AmbientFont() const override { return GetFont(); }
  bool ChildrenReachable() const override { return UserCanReach(); }
  float ClientFormX() const override { return FormX() + ClientOffset(); }
  float ClientFormY() const override { return FormY() + ClientOffset(); }
};

template <class Action>
bool Control::UserAction(Action action) {
  if (!UserCanReach()) return false;
  auto keep = KeepForm();
  if (!FocusForUser()) return false;
  action();
  return true;
}

}  // namespace forms
