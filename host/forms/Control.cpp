/*
 * Control's methods keep each control listed in its container and pass position, focus and mouse
 * input through the owning form. Container's methods walk that list to find, draw and hit-test
 * controls. A control joins its parent's list when constructed and leaves it when destroyed, and
 * it then tells the form so the focus pointer cannot outlive it. Simulated mouse input is
 * converted to form coordinates and handed to the form, which routes it back down through
 * ControlAt.
 */
#include "host/forms/Control.h"

#include <algorithm>

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/forms/Form.h"
#include "host/forms/Surface.h"

namespace forms {

// The tab index comes from one counter per form, so controls get 0, 1, 2… in construction order
// whatever their container. The font is copied from the parent's ambient font at this moment.
Control::Control(Container& Parent, std::string Name) : m_Parent(&Parent), m_Name(std::move(Name)) {
  Parent.m_Controls.push_back(this);
  Form& form = Parent.ContainerForm();
  m_Font = Parent.AmbientFont();
  m_TabIndex = form.m_NextTabIndex++;
}

Control::~Control() {
  auto& v = m_Parent->m_Controls;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  // Without this the form's active control would point at a destroyed control.
  m_Parent->ContainerForm().ControlGone(this);
}

Form& Control::ParentForm() const {
  return m_Parent->ContainerForm();
}

void Control::Move(float Left, float Top, float Width, float Height) {
  // The check runs before any field changes, so a raised error leaves the old geometry. Resized
  // fires only for a size change; moving alone never raises it.
  if (Width < 0 || Height < 0) com::Raise(380, "", "Invalid property value");
  const bool sized = Width != m_Width || Height != m_Height;
  m_Left = Left;
  m_Top = Top;
  m_Width = Width;
  m_Height = Height;
  if (sized) Resized();
}

bool Control::UserCanReach() const {
  // The parent's check recurses: a ControlContainer asks its own UserCanReach, and a Form asks its
  // own.
  return m_Visible && m_Enabled && m_Parent->ChildrenReachable();
}

void Control::SetFocus() {
  if (!CanTakeFocus() || !UserCanReach()) com::Raise(com::errInvalidCall);
  ParentForm().MoveFocus(this);
}

bool Control::HasFocus() const {
  return ParentForm().ActiveControl() == this;
}

std::shared_ptr<void> Control::KeepForm() const {
  return ParentForm().weak_from_this().lock();
}

bool Control::FocusForUser() {
  // Reporting success lets UserAction go on for controls that never hold the focus.
  if (!CanTakeFocus()) return true;
  return ParentForm().MoveFocus(this);
}

void Control::SimulateMouseDown(float X, float Y, std::int16_t Button, std::int16_t Shift) {
  // Example: a control at Left 10 in a container whose client area starts at form x 20, with
  // ClientOffset 2 and X 5, sends 20 + 10 + 2 + 5 = 37.
  ParentForm().SimulateMouseDown(m_Parent->ClientFormX() + m_Left + ClientOffset() + X,
                                 m_Parent->ClientFormY() + m_Top + ClientOffset() + Y, Button, Shift);
}

void Control::SimulateMouseMove(float X, float Y, std::int16_t Shift) {
  ParentForm().SimulateMouseMove(m_Parent->ClientFormX() + m_Left + ClientOffset() + X,
                                 m_Parent->ClientFormY() + m_Top + ClientOffset() + Y, Shift);
}

void Control::SimulateMouseUp(float X, float Y, std::int16_t Button, std::int16_t Shift) {
  ParentForm().SimulateMouseUp(m_Parent->ClientFormX() + m_Left + ClientOffset() + X,
                               m_Parent->ClientFormY() + m_Top + ClientOffset() + Y, Button, Shift);
}

void Control::Draw(Surface&) {}

float Control::FormX() const {
  return m_Parent->ClientFormX() + m_Left;
}

float Control::FormY() const {
  return m_Parent->ClientFormY() + m_Top;
}

CaptionAndColors::CaptionAndColors(const Container& Parent)
    : m_BackColor(Parent.AmbientBackColor()), m_ForeColor(Parent.AmbientForeColor()) {}

Container::~Container() = default;

Control* Container::FindControl(std::string_view Name) const {
  // Depth-first in drawing order: a control is tested before its own children, and the first match
  // wins.
  for (Control* c : m_Controls) {
    if (com::IEquals(c->Name(), Name)) return c;
    if (auto* inner = dynamic_cast<const Container*>(c))
      if (Control* found = inner->FindControl(Name)) return found;
  }
  return nullptr;
}

void Container::DrawControls(Surface& S) const {
  // A copy: drawing a user control runs its code, which may add controls.
  const auto controls = m_Controls;
  for (Control* c : controls) {
    if (!c->Visible()) continue;
    const auto b = c->Bounds();
    Surface::Area area(S, b.left, b.top, b.width, b.height);
    S.MarkControl(*c);
    c->Draw(S);
  }
}

Control* Container::ControlAt(float X, float Y, float* LocalX, float* LocalY) const {
  // The reverse walk finds the last-added control first, which is the one lying on top.
  for (auto it = m_Controls.rbegin(); it != m_Controls.rend(); ++it) {
    Control* c = *it;
    if (!c->Visible() || !c->TakesMouse()) continue;
    const auto b = c->Bounds();
    if (X < b.left || Y < b.top || X >= b.left + b.width || Y >= b.top + b.height) continue;
    // Example: bounds left 50, offset 2, X 60 gives local x 8. A container is the target itself
    // when none of its children is hit.
    const float x = X - b.left - c->ClientOffset(), y = Y - b.top - c->ClientOffset();
    if (auto* inner = dynamic_cast<const Container*>(c))
      if (Control* deeper = inner->ControlAt(x, y, LocalX, LocalY)) return deeper;
    *LocalX = x;
    *LocalY = y;
    return c;
  }
  return nullptr;
}

}  // namespace forms
