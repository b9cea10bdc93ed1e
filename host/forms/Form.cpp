#include "host/forms/Form.h"

namespace forms {

Form::~Form() {
  if (m_hWnd) win::WindowManager::Instance().Destroy(m_hWnd);
}

void Form::Load() {
  if (m_Loaded || m_Loading) return;
  m_Loading = true;
  m_hWnd = win::WindowManager::Instance().Create(
      [this](std::uint32_t Msg, std::intptr_t wParam, std::intptr_t lParam) {
        WindowProc(Msg, wParam, lParam);
      });
  m_Loaded = true;
  m_ShownSinceLoad = false;
  try {
    Form_Load();
  } catch (...) {
    m_Loading = false;
    throw;
  }
  m_Loading = false;
}

bool Form::Unload(std::int16_t UnloadMode) {
  if (!m_Loaded) return false;
  std::int16_t cancel = 0;
  Form_QueryUnload(&cancel, UnloadMode);
  if (cancel) return false;
  Form_Unload(&cancel);
  if (cancel) return false;
  if (!m_Loaded) return true;  // unloaded again from inside its own events
  m_Visible = false;
  m_Loaded = false;
  m_WindowState = vbNormal;
  win::WindowManager::Instance().Destroy(m_hWnd);
  m_hWnd = 0;
  return true;
}

void Form::Show() {
  Load();
  if (!m_Loaded) return;
  m_Visible = true;
  if (!m_ShownSinceLoad) {
    m_ShownSinceLoad = true;
    Form_Resize();
  }
}

void Form::Hide() {
  Load();
  m_Visible = false;
}

void Form::SetWindowState(std::int32_t State) {
  Load();
  if (State == m_WindowState) return;
  m_WindowState = State;
  Form_Resize();
}

win::HWND Form::hWnd() {
  Load();
  return m_hWnd;
}

bool Form::TopMost() const {
  return m_hWnd && win::WindowManager::Instance().Topmost(m_hWnd);
}

void Form::WindowProc(std::uint32_t Msg, std::intptr_t, std::intptr_t lParam) {
  auto self = weak_from_this().lock();
  if (Msg == win::WM_MOUSEMOVE) {
    auto x = static_cast<float>(static_cast<std::int16_t>(lParam & 0xFFFF));
    auto y = static_cast<float>(static_cast<std::int16_t>((lParam >> 16) & 0xFFFF));
    Form_MouseMove(0, 0, x, y);
  }
}

}  // namespace forms
