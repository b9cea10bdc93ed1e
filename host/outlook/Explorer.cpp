/*
 * Runs an explorer window over one folder. Switching folder empties the selection before
 * FolderSwitch is raised. Every Selection request builds a new Selection object, and the command
 * bars are made once and then reused. Closing takes the window out of the explorers, raises
 * CloseEvent, frees its handle and passes activation on when it was active.
 */
#include "host/outlook/Explorer.h"

#include "host/com/Text.h"
#include "host/mapi/FaultInjector.h"
#include "host/office/Faults.h"
#include "host/outlook/Application.h"
#include "host/outlook/Explorers.h"
#include "host/outlook/Item.h"
#include "host/outlook/MAPIFolder.h"
#include "host/outlook/Selection.h"
#include "host/outlook/WindowHandles.h"

namespace ol {

Explorer::Explorer(std::weak_ptr<Application> app, std::shared_ptr<MAPIFolder> folder)
    : m_App(std::move(app)), m_Folder(std::move(folder)), m_HWnd(WindowHandles::Next()) {}

void Explorer::SetCurrentFolder(const std::shared_ptr<MAPIFolder>& folder) {
  // Keeps the window alive while the handlers run, even if one of them drops the last other
  // reference.
  auto self = shared_from_this();
  m_Folder = folder;
  m_Selection.clear();
  FolderSwitch.Raise();
}

std::shared_ptr<ol::Selection> Explorer::Selection() const {
  return std::make_shared<ol::Selection>(m_Selection);
}

std::shared_ptr<office::CommandBars> Explorer::CommandBars() {
  // The fault check runs on every request, before the bars are created or reused.
  office::Faults::Instance().Check(office::Operation{office::Op::GetCommandBars, "Explorer"});
  AttachCommandBars();
  return m_CommandBars;
}

void Explorer::AttachCommandBars() {
  if (!m_CommandBars)
    m_CommandBars = office::CommandBars::Create(weak_from_this(), office::WindowKind::Explorer);
}

std::string Explorer::Caption() const {
  return m_Folder ? m_Folder->Name() : std::string();
}

void Explorer::Display() {
  auto self = shared_from_this();
  // A closed window is not activated and raises no Activate.
  if (!m_Open) return;
  if (auto app = m_App.lock()) app->WindowActivated(self);
  Activate.Raise();
}

void Explorer::Close() {
  auto self = shared_from_this();
  if (!m_Open) return;
  auto app = m_App.lock();
  // Checked first, so if it raises, the window stays open and listed.
  if (app) app->CheckWindowOperation(mapi::Op::CloseWindow, "Explorer");
  // Read before the window is removed, since it decides whether activation moves on at the end.
  const bool active = app && app->ActiveWindow() == self;
  m_Open = false;
  if (app) app->Explorers()->Remove(std::static_pointer_cast<Explorer>(self));
  CloseEvent.Raise();
  WindowHandles::Release(m_HWnd);
  // active can be true only when app is non-null, so app is valid here.
  if (active) app->ActivateNextWindow();
}

void Explorer::SetSelection(std::vector<std::shared_ptr<Item>> items) {
  auto self = shared_from_this();
  m_Selection = std::move(items);
  SelectionChange.Raise();
}

com::Variant Explorer::Invoke(std::string_view name, com::Args& args) {
  if (com::IEquals(name, "Close")) {
    Close();
    return {};
  }
  if (com::IEquals(name, "Display")) {
    Display();
    return {};
  }
  if (com::IEquals(name, "CurrentFolder")) return com::Variant(CurrentFolder());
  if (com::IEquals(name, "CommandBars")) return com::Variant(CommandBars());
  if (com::IEquals(name, "Selection")) return com::Variant(Selection());
  return com::Object::Invoke(name, args);
}

}  // namespace ol
