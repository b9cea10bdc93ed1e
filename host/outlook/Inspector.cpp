/*
 * Implements one inspector window: its handle is taken from WindowHandles on construction and
 * returned on closing, and its command bars are made on first need. Close runs the item's part
 * first and then CloseWindow, and Display and closing report to the application, which tracks the
 * active window.
 */
#include "host/outlook/Inspector.h"

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/mapi/FaultInjector.h"
#include "host/mapi/Tags.h"
#include "host/office/Faults.h"
#include "host/outlook/Application.h"
#include "host/outlook/Constants.h"
#include "host/outlook/Inspectors.h"
#include "host/outlook/Item.h"
#include "host/outlook/WindowHandles.h"
#include "host/subclass/WindowMessages.h"

namespace ol {

Inspector::Inspector(std::weak_ptr<Application> app, std::shared_ptr<Item> item)
    : m_App(std::move(app)), m_Item(std::move(item)), m_HWnd(WindowHandles::Next()) {}

std::shared_ptr<office::CommandBars> Inspector::CommandBars() {
  office::Faults::Instance().Check(office::Operation{office::Op::GetCommandBars, "Inspector"});
  AttachCommandBars();
  return m_CommandBars;
}

void Inspector::AttachCommandBars() {
  if (!m_CommandBars)
    m_CommandBars = office::CommandBars::Create(weak_from_this(), office::WindowKind::Inspector);
}

std::string Inspector::Caption() const {
  return m_Item ? m_Item->Subject() : std::string();
}

void Inspector::Display() {
  // self keeps the inspector alive through handlers that may drop every other reference to it.
  auto self = shared_from_this();
  // A closed inspector is not shown again; the call does nothing.
  if (!m_Open) return;
  m_Shown = true;
  if (auto app = m_App.lock()) app->WindowActivated(self);
  Activate.Raise();
}

void Inspector::Close(std::int32_t saveMode) {
  auto self = shared_from_this();
  if (!m_Open) return;
  if (auto app = m_App.lock()) app->CheckWindowOperation(mapi::Op::CloseWindow, "Inspector");
  // When the item's Close handler cancels, the window stays open.
  if (m_Item && !m_Item->CloseItem(saveMode)) return;
  CloseWindow();
}

void Inspector::CloseWindow() {
  auto self = shared_from_this();
  if (!m_Open) return;
  auto app = m_App.lock();
  // Whether the window is active must be read before it leaves the inspectors list, to know
  // afterwards whether another window must be activated.
  const bool active = app && app->ActiveWindow() == self;
  // Cleared first, so a handler that calls Close or Display again returns at once.
  m_Open = false;
  if (app) app->Inspectors()->Remove(std::static_pointer_cast<Inspector>(self));
  CloseEvent.Raise();
  // A window that was shown goes away last: it is hidden, which is all that a
  // watcher of a note's window gets to see.
  if (m_Shown && m_HWnd != 0)
    subclass::WindowMessages::Send(m_HWnd, subclass::WindowMessages::WM_SHOWWINDOW, 0);
  // The handle is released whether or not the window was ever shown.
  WindowHandles::Release(m_HWnd);
  if (active) app->ActivateNextWindow();
}

std::int32_t Inspector::GetWindow() const {
  if (m_WindowUnavailable) com::Raise(mapi::errFail, "Outlook", "The window cannot be reached.");
  return m_HWnd;
}

com::Variant Inspector::Invoke(std::string_view name, com::Args& args) {
  if (com::IEquals(name, "Close")) {
    // Without an argument, Close uses olPromptForSave.
    Close(args.empty() ? olPromptForSave : args[0].AsLong());
    return {};
  }
  if (com::IEquals(name, "Display")) {
    Display();
    return {};
  }
  if (com::IEquals(name, "CurrentItem")) return com::Variant(CurrentItem());
  if (com::IEquals(name, "CommandBars")) return com::Variant(CommandBars());
  return com::Object::Invoke(name, args);
}

}  // namespace ol
