// A headless form with the toolkit's event rules:
// - a form loads once before it is first used (Load, Show, Hide, hWnd,
//   setting WindowState) and raises Form_Load then;
// - Show makes it visible, and the first showing after a load raises
//   Form_Resize; every change of WindowState while loaded raises it too;
//   a minimised form stays Visible;
// - Unload asks Form_QueryUnload, then Form_Unload; either may cancel;
//   once unloaded the form is hidden, its window is gone and a later use
//   loads it again.
// The form's window receives messages; a WM_MOUSEMOVE reaches
// Form_MouseMove with X and Y in pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/win/WindowManager.h"

namespace win {
class Picture;
}

namespace forms {

enum FormWindowStateConstants : std::int32_t { vbNormal = 0, vbMinimized = 1, vbMaximized = 2 };
enum QueryUnloadConstants : std::int16_t {
  vbFormControlMenu = 0,
  vbFormCode = 1,
  vbAppWindows = 2,
  vbAppTaskManager = 3,
};

// Forms held by a shared_ptr stay alive while they handle their own messages
// and their controls' clicks, even when a handler releases them.
class Form : public std::enable_shared_from_this<Form> {
 public:
  Form() = default;
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  void Load();
  bool Loaded() const { return m_Loaded; }
  // True when the form was unloaded, false when an event cancelled it or it
  // was not loaded.
  bool Unload(std::int16_t UnloadMode = vbFormCode);

  void Show();
  void Hide();
  bool Visible() const { return m_Visible; }

  std::int32_t WindowState() const { return m_WindowState; }
  void SetWindowState(std::int32_t State);

  const std::string& Caption() const { return m_Caption; }
  void SetCaption(std::string Caption) { m_Caption = std::move(Caption); }

  const std::shared_ptr<win::Picture>& Icon() const { return m_Icon; }
  void SetIcon(std::shared_ptr<win::Picture> Icon) { m_Icon = std::move(Icon); }

  // The window's handle; loads the form.
  win::HWND hWnd();
  bool TopMost() const;

  // What a user can reach: a loaded, visible form that is not minimised.
  bool UserCanReach() const { return m_Loaded && m_Visible && m_WindowState != vbMinimized; }

 protected:
  virtual void Form_Load() {}
  virtual void Form_QueryUnload(std::int16_t* /*Cancel*/, std::int16_t /*UnloadMode*/) {}
  virtual void Form_Unload(std::int16_t* /*Cancel*/) {}
  virtual void Form_Resize() {}
  virtual void Form_MouseMove(std::int16_t /*Button*/, std::int16_t /*Shift*/, float /*X*/, float /*Y*/) {}

  // Pops a menu up at the mouse; here it only counts, and a test chooses an
  // item by clicking it.
  void PopupMenu() { ++m_PopupCount; }

 public:
  std::int32_t PopupCount() const { return m_PopupCount; }

 private:
  void WindowProc(std::uint32_t Msg, std::intptr_t wParam, std::intptr_t lParam);

  bool m_Loaded = false;
  bool m_Loading = false;
  bool m_Visible = false;
  bool m_ShownSinceLoad = false;
  std::int32_t m_WindowState = vbNormal;
  std::string m_Caption;
  std::shared_ptr<win::Picture> m_Icon;
  win::HWND m_hWnd = 0;
  std::int32_t m_PopupCount = 0;
};

}  // namespace forms
