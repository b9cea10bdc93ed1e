/*
 * Form's methods run a form's life (load, show, modal loop, unload), move the focus in tab order,
 * route keyboard and mouse input to controls, and draw the window. Two function-static lists
 * shared by every form track the modal stack and the showing order. Show and the destructor
 * maintain them, and ModalForm, ActiveForm and UserCanReach read them. Entry points that run
 * handlers first lock weak_from_this, so the form survives a handler that drops the last
 * reference. Show, Hide, hWnd and SetWindowState call Load themselves, so any of them loads the
 * form first.
 */
#include "host/forms/Form.h"

#include <algorithm>

#include "host/com/Error.h"
#include "host/forms/CommandButton.h"
#include "host/forms/ModalDriver.h"
#include "host/forms/Surface.h"
#include "host/win/Picture.h"

namespace forms {

namespace {

// The forms shown modally, innermost last: only the innermost is reachable.
std::vector<Form*>& ModalForms() {
  static std::vector<Form*> forms;
  return forms;
}

// Every form that was ever shown and still exists, the one shown last at the
// end; hidden ones stay listed until they are shown again or destroyed.
std::vector<Form*>& ShownForms() {
  static std::vector<Form*> forms;
  return forms;
}

// Pre-order: each container comes before its own controls, matching drawing order.
void Collect(const Container& C, std::vector<Control*>& Out) {
  for (Control* c : C.Controls()) {
    Out.push_back(c);
    if (auto* inner = dynamic_cast<const Container*>(c)) Collect(*inner, Out);
  }
}

std::vector<Control*> InTabOrder(std::vector<Control*> controls) {
  // A stable sort keeps equal TabIndex values in drawing order. For example, indices 2, 0, 2 give
  // the second control, then the first, then the third.
  std::stable_sort(controls.begin(), controls.end(),
                   [](const Control* a, const Control* b) { return a->TabIndex() < b->TabIndex(); });
  return controls;
}

// Controls with TabStop off are skipped by Tab and by first focus, though SetFocus can still reach
// them.
bool TakesFocusNow(const Control* c) {
  return c->CanTakeFocus() && c->TabStop() && c->UserCanReach();
}

}  // namespace

Form::~Form() {
  // Leaving either list would hand ModalForm or ActiveForm a destroyed form.
  std::erase(ModalForms(), this);
  std::erase(ShownForms(), this);
  if (m_hWnd) win::WindowManager::Instance().Destroy(m_hWnd);
}

void Form::SiteAll(const Container& C) {
  // A copy, because Site runs user-control code that may add controls. Inner containers are sited
  // before the container itself.
  const auto controls = C.Controls();
  for (Control* c : controls) {
    if (auto* inner = dynamic_cast<const Container*>(c)) SiteAll(*inner);
    c->Site();
  }
}

void Form::Load() {
  // m_Loading stops re-entry, for example a Form_Load that calls Show or hWnd.
  if (m_Loaded || m_Loading) return;
  m_Loading = true;
  m_hWnd = win::WindowManager::Instance().Create(
      [this](std::uint32_t Msg, std::intptr_t wParam, std::intptr_t lParam) {
        WindowProc(Msg, wParam, lParam);
      });
  // This is set before SiteAll and Form_Load so calls from them see a loaded form. A throw from
  // them resets only m_Loading and propagates.
  m_Loaded = true;
  m_ShownSinceLoad = false;
  try {
    SiteAll(*this);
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
  // When Form_Unload itself called Unload, the inner call already tore down the window, so this
  // outer call only reports success.
  if (!m_Loaded) return true;  // unloaded again from inside its own events
  m_Visible = false;
  m_Loaded = false;
  m_WindowState = vbNormal;
  m_ActiveControl = nullptr;
  win::WindowManager::Instance().Destroy(m_hWnd);
  m_hWnd = 0;
  return true;
}

void Form::Show(std::int16_t Modal, Container* OwnerForm) {
  if (Modal == vbModal && m_Visible) com::Raise(400, "", "Form already displayed; can't show modally");
  Load();
  // Form_Load may have unloaded the form again.
  if (!m_Loaded) return;
  m_Owner = OwnerForm;
  m_Visible = true;
  // Moving the form to the end makes ActiveForm treat it as the one shown last.
  std::erase(ShownForms(), this);
  ShownForms().push_back(this);
  if (!m_ShownSinceLoad) {
    m_ShownSinceLoad = true;
    Form_Resize();
  }
  FocusFirst();
  // Form_Resize or a focus handler may have hidden the form, and then no modal loop runs.
  if (Modal != vbModal || !m_Visible) return;
  // The lock keeps the form alive through the loop, and Done pops the modal stack even when Run
  // throws.
  auto keep = weak_from_this().lock();
  m_Modal = true;
  ModalForms().push_back(this);
  struct Done {
    Form* f;
    ~Done() {
      std::erase(ModalForms(), f);
      f->m_Modal = false;
    }
  } done{this};
  ModalDriver::Instance().Run(*this);
}

Form* Form::ModalForm() {
  return ModalForms().empty() ? nullptr : ModalForms().back();
}

Form* Form::ActiveForm() {
  if (Form* modal = ModalForm()) return modal;
  const auto& shown = ShownForms();
  const auto it = std::find_if(shown.rbegin(), shown.rend(),
                               [](const Form* f) { return f->Visible() && f->WindowState() != vbMinimized; });
  return it == shown.rend() ? nullptr : *it;
}

void Form::Hide() {
  // Hiding an unloaded form loads it, raising Form_Load, but leaves it hidden.
  Load();
  m_Visible = false;
}

void Form::SetWindowState(std::int32_t State) {
  Load();
  if (State == m_WindowState) return;
  m_WindowState = State;
  Form_Resize();
}

void Form::SetWidth(float Width) {
  if (Width == m_Width) return;
  // A negative size is stored as 0, and Form_Resize fires only while loaded.
  m_Width = std::max(Width, 0.0f);
  if (m_Loaded) Form_Resize();
}

void Form::SetHeight(float Height) {
  if (Height == m_Height) return;
  m_Height = std::max(Height, 0.0f);
  if (m_Loaded) Form_Resize();
}

float Form::FrameWidth() const {
  return m_BorderStyle == vbBSNone ? 0 : 3;
}

float Form::TitleHeight() const {
  return m_BorderStyle == vbBSNone ? 0 : 22;
}

float Form::ScaleWidth() const {
  // Example: a sizable form 320 by 240 has frame 3 and title 22, giving a client area of 314 by
  // 240 − 6 − 22 = 212.
  return std::max(m_Width - 2 * FrameWidth(), 0.0f);
}

float Form::ScaleHeight() const {
  return std::max(m_Height - 2 * FrameWidth() - TitleHeight(), 0.0f);
}

win::HWND Form::hWnd() {
  Load();
  return m_hWnd;
}

bool Form::TopMost() const {
  return m_hWnd && win::WindowManager::Instance().Topmost(m_hWnd);
}

bool Form::UserCanReach() const {
  const auto& modal = ModalForms();
  // With modal forms open, only the innermost is reachable; with none, any form meeting the other
  // tests is.
  return m_Loaded && m_Visible && m_Enabled && m_WindowState != vbMinimized &&
         (modal.empty() || modal.back() == this);
}

std::vector<Control*> Form::AllControls() const {
  std::vector<Control*> all;
  Collect(*this, all);
  return all;
}

CommandButton* Form::DefaultButton() const {
  for (Control* c : AllControls())
    if (auto* b = dynamic_cast<CommandButton*>(c); b && b->Default()) return b;
  return nullptr;
}

CommandButton* Form::CancelButton() const {
  for (Control* c : AllControls())
    if (auto* b = dynamic_cast<CommandButton*>(c); b && b->Cancel()) return b;
  return nullptr;
}

bool Form::MoveFocus(Control* To) {
  Control* from = m_ActiveControl;
  if (from == To) return true;
  auto keep = weak_from_this().lock();
  // Validate is asked only when the focus moves between two controls. Gaining the first focus or
  // clearing it skips validation.
  if (from && To && To->CausesValidation()) {
    bool cancel = false;
    from->Validate.Raise(&cancel);
    if (cancel) return false;
  }
  // The new control is stored before LostFocus so that handler sees it. If the handler moves the
  // focus elsewhere, GotFocus is skipped.
  m_ActiveControl = To;
  if (from) from->LostFocus.Raise();
  if (To && m_ActiveControl == To) To->GotFocus.Raise();
  return true;
}

void Form::FocusFirst() {
  // On a repeated Show, a reachable focused control keeps the focus.
  if (m_ActiveControl && m_ActiveControl->UserCanReach()) return;
  for (Control* c : InTabOrder(AllControls()))
    if (TakesFocusNow(c)) {
      MoveFocus(c);
      return;
    }
}

void Form::FocusNext() {
  const auto order = InTabOrder(AllControls());
  auto at = std::find(order.begin(), order.end(), m_ActiveControl);
  // With no focused control, starting at the last index makes step 1 wrap to index 0. Example:
  // with 3 controls and focus at index 2, it checks 0, 1, then 2. It needs at least one control,
  // which SimulateKeyDown checks before calling.
  const std::size_t start =
      at == order.end() ? order.size() - 1 : static_cast<std::size_t>(at - order.begin());
  for (std::size_t step = 1; step <= order.size(); ++step) {
    Control* c = order[(start + step) % order.size()];
    if (TakesFocusNow(c)) {
      MoveFocus(c);
      return;
    }
  }
}

void Form::ControlGone(Control* C) {
  if (m_ActiveControl == C) m_ActiveControl = nullptr;
}

void Form::SimulateKeyDown(std::int16_t KeyCode, std::int16_t Shift) {
  if (!UserCanReach()) return;
  auto keep = weak_from_this().lock();
  std::int16_t key = KeyCode;
  // The focused control first, then each user control around it, which
  // previews the keys of its own controls.
  for (Control* c = m_ActiveControl; c && key != 0;) {
    c->OnKeyDown(&key, Shift);
    c = dynamic_cast<Control*>(&c->Parent());
  }
  if (key == vbKeyReturn) {
    // A focused button takes Enter before the default button.
    if (auto* focused = dynamic_cast<CommandButton*>(m_ActiveControl)) {
      focused->SimulateClick();
    } else if (CommandButton* b = DefaultButton()) {
      b->SimulateClick();
    }
  } else if (key == vbKeyEscape) {
    if (CommandButton* b = CancelButton()) b->SimulateClick();
  } else if (key == vbKeyTab && !AllControls().empty()) {
    FocusNext();
  }
}

Control* Form::MouseTarget(float X, float Y, float* LocalX, float* LocalY) const {
  // The control holding the capture gets input even outside its bounds, so its local coordinates
  // may be negative.
  if (const win::HWND captured = win::GetCapture()) {
    for (Control* c : AllControls())
      if (c->WindowHandle() == captured) {
        *LocalX = X - c->FormX() - c->ClientOffset();
        *LocalY = Y - c->FormY() - c->ClientOffset();
        return c;
      }
  }
  return ControlAt(X, Y, LocalX, LocalY);
}

template <class Deliver>
void Form::RouteMouse(float X, float Y, Deliver deliver) {
  if (!UserCanReach()) return;
  auto keep = weak_from_this().lock();
  float x = 0, y = 0;
  Control* target = MouseTarget(X, Y, &x, &y);
  const bool captured = target && win::GetCapture() != 0 && target->WindowHandle() == win::GetCapture();
  // A captured target receives input even when unreachable. Any other unreachable target drops the
  // event rather than passing it to the form. Without a target, the form gets the point in its own
  // client coordinates.
  if (target && !captured && !target->UserCanReach()) return;
  deliver(target, target ? x : X, target ? y : Y);
}

void Form::SimulateMouseDown(float X, float Y, std::int16_t Button, std::int16_t Shift) {
  // The mask changes even when the form is unreachable. Example: left (1) then right (2) down
  // gives 3, and releasing left leaves 2.
  m_Buttons = static_cast<std::int16_t>(m_Buttons | Button);
  RouteMouse(X, Y, [&](Control* c, float x, float y) {
    if (c) {
      c->OnMouseDown(Button, Shift, x, y);
    } else {
      Form_MouseDown(Button, Shift, x, y);
    }
  });
}

void Form::SimulateMouseMove(float X, float Y, std::int16_t Shift) {
  RouteMouse(X, Y, [&](Control* c, float x, float y) {
    if (c) {
      c->OnMouseMove(m_Buttons, Shift, x, y);
    } else {
      Form_MouseMove(m_Buttons, Shift, x, y);
    }
  });
}

void Form::SimulateMouseUp(float X, float Y, std::int16_t Button, std::int16_t Shift) {
  m_Buttons = static_cast<std::int16_t>(m_Buttons & ~Button);
  RouteMouse(X, Y, [&](Control* c, float x, float y) {
    if (c) {
      c->OnMouseUp(Button, Shift, x, y);
    } else {
      Form_MouseUp(Button, Shift, x, y);
    }
  });
}

void Form::Draw(Surface& S) {
  const float fw = FrameWidth(), th = TitleHeight();
  if (fw > 0) {
    S.FillRect(0, 0, m_Width, m_Height, vbButtonFace);
    S.FrameRect(0, 0, m_Width, m_Height, vb3DDKShadow);
    S.FrameRect(1, 1, m_Width - 2, m_Height - 2, vb3DHighlight);
    S.FillRect(fw, fw, m_Width - 2 * fw, th, vbActiveTitleBar);
    // The close box.
    const float cx = m_Width - fw - th + 5, cy = fw + 5, side = th - 10;
    S.DrawLine(cx, cy, cx + side, cy + side, vbTitleBarText, 2);
    S.DrawLine(cx, cy + side, cx + side, cy, vbTitleBarText, 2);
    // The caption ends before the close box.
    Surface::Area bar(S, fw, fw, cx - 4 - fw, th);
    float textLeft = 6;
    if (m_Icon) {
      // Vertically centred: (22 − 16) / 2 = 3.
      S.DrawPicture(*m_Icon, 3, (th - 16) / 2, 16, 16);
      textLeft += 20;
    }
    Font title = m_Font;
    title.Bold = true;
    S.DrawText(title, vbTitleBarText, textLeft, (th - S.TextHeight(title, m_Caption)) / 2, m_Caption);
  }
  // Controls draw in client coordinates, below the title bar and inside the frame.
  Surface::Area client(S, fw, fw + th, ScaleWidth(), ScaleHeight());
  S.Clear(m_BackColor);
  DrawControls(S);
}

void Form::WindowProc(std::uint32_t Msg, std::intptr_t, std::intptr_t lParam) {
  auto self = weak_from_this().lock();
  if (Msg == win::WM_MOUSEMOVE) {
    // The low word holds x and the high word holds y, each signed. For example, lParam 0x0014000A
    // gives x 10, y 20, and a word of 0xFFFF gives −1.
    auto x = static_cast<float>(static_cast<std::int16_t>(lParam & 0xFFFF));
    auto y = static_cast<float>(static_cast<std::int16_t>((lParam >> 16) & 0xFFFF));
    Form_MouseMove(0, 0, x, y);
  }
}

}  // namespace forms
