// A headless form with the toolkit's event rules:
// - a form loads once before it is first used (Load, Show, Hide, hWnd,
//   setting WindowState) and raises Form_Load then, after its user controls
//   have been created (Initialize, then InitProperties or ReadProperties);
// - Show makes it visible, and the first showing after a load raises
//   Form_Resize; every change of WindowState while loaded raises it too;
//   a minimised form stays Visible; showing it gives the focus to the first
//   control in tab order that takes it;
// - Show with vbModal returns once the form is hidden or unloaded: here the
//   modal driver (ModalDriver.h) plays the user; while a modal form is
//   open, only it can be reached;
// - Unload asks Form_QueryUnload, then Form_Unload; either may cancel;
//   once unloaded the form is hidden, its window is gone and a later use
//   loads it again.
// The form's window receives messages; a WM_MOUSEMOVE reaches
// Form_MouseMove with X and Y in pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/forms/Control.h"
#include "host/win/WindowManager.h"

namespace win {
class Picture;
}

namespace forms {

class CommandButton;

enum FormWindowStateConstants : std::int32_t { vbNormal = 0, vbMinimized = 1, vbMaximized = 2 };
enum FormShowConstants : std::int16_t { vbModeless = 0, vbModal = 1 };
enum QueryUnloadConstants : std::int16_t {
  vbFormControlMenu = 0,
  vbFormCode = 1,
  vbAppWindows = 2,
  vbAppTaskManager = 3,
};
enum FormBorderStyleConstants : std::int16_t {
  vbBSNone = 0,
  vbFixedSingle = 1,
  vbSizable = 2,
  vbFixedDialog = 3,
};
enum KeyCodeConstants : std::int16_t {
  vbKeyTab = 9,
  vbKeyReturn = 13,
  vbKeyEscape = 27,
  vbKeySpace = 32,
  vbKeyPageUp = 33,
  vbKeyPageDown = 34,
  vbKeyEnd = 35,
  vbKeyHome = 36,
  vbKeyLeft = 37,
  vbKeyUp = 38,
  vbKeyRight = 39,
  vbKeyDown = 40,
  vbKeyMultiply = 106,
  vbKeyF5 = 116,
};

// Forms held by a shared_ptr stay alive while they handle their own messages
// and their controls' clicks, even when a handler releases them.
class Form : public Container, public std::enable_shared_from_this<Form> {
 public:
  Form() = default;
  virtual ~Form();

  void Load();
  bool Loaded() const { return m_Loaded; }
  // True when the form was unloaded, false when an event cancelled it or it
  // was not loaded.
  bool Unload(std::int16_t UnloadMode = vbFormCode);

  // Modal display of a visible form raises error 400.
  void Show(std::int16_t Modal = vbModeless, Container* OwnerForm = nullptr);
  void Hide();
  bool Visible() const { return m_Visible; }
  // True while the form is shown modally.
  bool ShownModally() const { return m_Modal; }
  // The owner given to the last Show; none without one.
  Container* Owner() const { return m_Owner; }
  // The form shown modally that the user faces now (the innermost); none
  // while no form is shown modally.
  static Form* ModalForm();
  // The form the user faces: the innermost one shown modally, else the one
  // shown last that is still visible and not minimised; none without one.
  static Form* ActiveForm();

  std::int32_t WindowState() const { return m_WindowState; }
  void SetWindowState(std::int32_t State);

  const std::string& Caption() const { return m_Caption; }
  void SetCaption(std::string Caption) { m_Caption = std::move(Caption); }

  const std::shared_ptr<win::Picture>& Icon() const { return m_Icon; }
  void SetIcon(std::shared_ptr<win::Picture> Icon) { m_Icon = std::move(Icon); }

  // The outer size, frame and title bar included, in pixels.
  float Width() const { return m_Width; }
  float Height() const { return m_Height; }
  void SetWidth(float Width);
  void SetHeight(float Height);
  // The client area's size.
  float ScaleWidth() const;
  float ScaleHeight() const;
  std::int16_t BorderStyle() const { return m_BorderStyle; }
  void SetBorderStyle(std::int16_t Style) { m_BorderStyle = Style; }

  OleColor BackColor() const { return m_BackColor; }
  void SetBackColor(OleColor Color) { m_BackColor = Color; }
  OleColor ForeColor() const { return m_ForeColor; }
  void SetForeColor(OleColor Color) { m_ForeColor = Color; }
  const Font& GetFont() const { return m_Font; }
  void SetFont(const Font& F) { m_Font = F; }
  std::int16_t MousePointer() const { return m_MousePointer; }
  void SetMousePointer(std::int16_t Pointer) { m_MousePointer = Pointer; }
  bool Enabled() const { return m_Enabled; }
  void SetEnabled(bool Enabled) { m_Enabled = Enabled; }

  // The window's handle; loads the form.
  win::HWND hWnd();
  bool TopMost() const;

  // What a user can reach: a loaded, visible, enabled form that is not
  // minimised and lies under no modal form.
  bool UserCanReach() const;

  // Every control on the form, at any depth, in drawing order.
  std::vector<Control*> AllControls() const;

  // The control that has the focus; none before the form was first shown.
  Control* ActiveControl() const { return m_ActiveControl; }
  // The buttons that Enter and Escape press; none when no button is one.
  CommandButton* DefaultButton() const;
  CommandButton* CancelButton() const;

  // The user's keyboard: Enter presses the focused button or the default
  // button, Escape the cancel button, Tab moves the focus on; every key
  // first goes to the focused control and the user controls around it.
  void SimulateKeyDown(std::int16_t KeyCode, std::int16_t Shift = 0);
  // The user's mouse, in the client area's pixels.
  void SimulateMouseDown(float X, float Y, std::int16_t Button = vbLeftButton, std::int16_t Shift = 0);
  void SimulateMouseMove(float X, float Y, std::int16_t Shift = 0);
  void SimulateMouseUp(float X, float Y, std::int16_t Button = vbLeftButton, std::int16_t Shift = 0);
  // The user closes the window by its close box.
  bool SimulateCloseBox() { return Unload(vbFormControlMenu); }

  // Draws the whole window, frame and title bar included, at the surface's
  // origin.
  void Draw(Surface& S);

  // Container.
  Form& ContainerForm() override { return *this; }
  OleColor AmbientBackColor() const override { return m_BackColor; }
  OleColor AmbientForeColor() const override { return m_ForeColor; }
  const Font& AmbientFont() const override { return m_Font; }
  bool ChildrenReachable() const override { return UserCanReach(); }
  float ClientFormX() const override { return 0; }
  float ClientFormY() const override { return 0; }

 protected:
  virtual void Form_Load() {}
  virtual void Form_QueryUnload(std::int16_t* /*Cancel*/, std::int16_t /*UnloadMode*/) {}
  virtual void Form_Unload(std::int16_t* /*Cancel*/) {}
  virtual void Form_Resize() {}
  virtual void Form_MouseDown(std::int16_t /*Button*/, std::int16_t /*Shift*/, float /*X*/, float /*Y*/) {}
  virtual void Form_MouseMove(std::int16_t /*Button*/, std::int16_t /*Shift*/, float /*X*/, float /*Y*/) {}
  virtual void Form_MouseUp(std::int16_t /*Button*/, std::int16_t /*Shift*/, float /*X*/, float /*Y*/) {}

  // Pops a menu up at the mouse; here it only counts, and a test chooses an
  // item by clicking it.
  void PopupMenu() { ++m_PopupCount; }

 public:
  std::int32_t PopupCount() const { return m_PopupCount; }

 private:
  friend class Control;
  friend class CommandButton;

  void WindowProc(std::uint32_t Msg, std::intptr_t wParam, std::intptr_t lParam);
  // Creates the user controls, those inside first, as loading the form does.
  static void SiteAll(const Container& C);
  // Moves the focus, asking the control that has it to validate when the
  // new one causes validation; false when it kept the focus.
  bool MoveFocus(Control* To);
  void FocusFirst();
  void FocusNext();
  void ControlGone(Control* C);
  // Where mouse input at a point goes: the capturing control or the control
  // under the point; none for the form itself.
  Control* MouseTarget(float X, float Y, float* LocalX, float* LocalY) const;
  template <class Deliver>
  void RouteMouse(float X, float Y, Deliver deliver);
  float FrameWidth() const;
  float TitleHeight() const;

  bool m_Loaded = false;
  bool m_Loading = false;
  bool m_Visible = false;
  bool m_ShownSinceLoad = false;
  bool m_Modal = false;
  bool m_Enabled = true;
  Container* m_Owner = nullptr;
  std::int32_t m_WindowState = vbNormal;
  std::string m_Caption;
  std::shared_ptr<win::Picture> m_Icon;
  win::HWND m_hWnd = 0;
  std::int32_t m_PopupCount = 0;
  float m_Width = 320;
  float m_Height = 240;
  std::int16_t m_BorderStyle = vbSizable;
  OleColor m_BackColor = vbButtonFace;
  OleColor m_ForeColor = vbButtonText;
  Font m_Font;
  std::int16_t m_MousePointer = vbDefault;
  Control* m_ActiveControl = nullptr;
  std::int16_t m_NextTabIndex = 0;
  std::int16_t m_Buttons = 0;  // mouse buttons held down
};

}  // namespace forms
