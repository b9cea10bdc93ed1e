/*
 * Follows one explorer or inspector for the manager. Initialize subscribes either to the
 * explorer's four events, or to the inspector's activation and an inspector monitor's close
 * report. It then enters the tracker under a fresh key in the manager's TrackedWindows. Activation
 * and selection handlers forward to the manager with errors swallowed. Close handlers run the
 * last-window check and then Kill, which happens only once and undoes all of the subscriptions.
 */
#include "commandbars/TrackedWindow.h"

#include <utility>

#include "commandbars/DeckWarden.h"
#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/outlook/Explorer.h"
#include "host/outlook/Inspector.h"
#include "support/InspMon.h"
#include "support/KeyGenerator.h"
#include "support/modErrorHandling.h"

void TrackedWindow::Initialize(const std::shared_ptr<DeckWarden>& Manager, const com::ObjectPtr& Window) {
  m_Manager = Manager;
  // The explorer is tried first. A window of neither kind gets no subscription but is still
  // entered below.
  if (auto explorer = std::dynamic_pointer_cast<ol::Explorer>(Window)) {
    m_Explorer = explorer;
    m_ExplorerActivate = explorer->Activate.Subscribe([this] { Explorer_Activate(); });
    m_ExplorerFolderSwitch = explorer->FolderSwitch.Subscribe([this] { Explorer_FolderSwitch(); });
    m_ExplorerSelectionChange = explorer->SelectionChange.Subscribe([this] { Explorer_SelectionChange(); });
    m_ExplorerClose = explorer->CloseEvent.Subscribe([this] { Explorer_Close(); });
  } else if (auto inspector = std::dynamic_pointer_cast<ol::Inspector>(Window)) {
    m_Inspector = inspector;
    m_InspectorActivate = inspector->Activate.Subscribe([this] { Inspector_Activate(); });
    m_InspMon = InspMon::Create();
    m_InspMonClosed = m_InspMon->InspectorClosed.Subscribe([this] { InspMon_InspectorClosed(); });
    // The monitor gets the inspector only after its close report is subscribed.
    m_InspMon->SetInspector(inspector);
  }
  // Each tracker has its own key, which Kill uses to remove exactly this entry.
  m_Key = KeyGenerator::GenerateKey();
  Manager->TrackedWindows().Add(shared_from_this(), m_Key);
}

void TrackedWindow::Kill() {
  // The flag is set first, so a Kill reached again from inside the teardown returns at once.
  if (m_Killed) return;
  m_Killed = true;
  // Removing the registry entry may drop the last outside reference to this tracker.
  auto self = shared_from_this();
  if (auto manager = std::exchange(m_Manager, nullptr)) manager->TrackedWindows().Remove(m_Key);
  // The monitor is detached from the inspector before its subscription and the monitor itself are
  // released.
  if (m_InspMon) m_InspMon->SetInspector(nullptr);
  m_InspMonClosed.Reset();
  m_InspMon.reset();
  m_InspectorActivate.Reset();
  m_Inspector.reset();
  m_ExplorerActivate.Reset();
  m_ExplorerFolderSwitch.Reset();
  m_ExplorerSelectionChange.Reset();
  m_ExplorerClose.Reset();
  m_Explorer.reset();
}

com::Variant TrackedWindow::Invoke(std::string_view name, com::Args& args) {
  if (com::IEquals(name, "Kill")) {
    if (!args.empty()) com::Raise(com::errWrongArgCount);
    Kill();
    return {};
  }
  return com::Object::Invoke(name, args);
}

std::shared_ptr<DeckWarden> TrackedWindow::Manager() const {
  if (!m_Manager) com::Raise(com::errObjectNotSet);
  return m_Manager;
}

void TrackedWindow::Explorer_Activate() {
  auto self = shared_from_this();
  // After Kill, Manager() raises errObjectNotSet, and that is swallowed here, so a late activation
  // does nothing.
  IgnoreErrors([&] { Manager()->WindowSwitch(m_Explorer); });
}

void TrackedWindow::Explorer_FolderSwitch() {
  // A folder switch gets the same refresh as an activation.
  Explorer_Activate();
}

void TrackedWindow::Explorer_SelectionChange() {
  auto self = shared_from_this();
  IgnoreErrors([&] { Manager()->SelectionChange(); });
}

void TrackedWindow::Explorer_Close() {
  auto self = shared_from_this();
  // Two separate guards let Kill run even when the check raised.
  IgnoreErrors([&] { Manager()->CheckOutlookClosed(); });
  IgnoreErrors([&] { Kill(); });
}

void TrackedWindow::Inspector_Activate() {
  auto self = shared_from_this();
  IgnoreErrors([&] { Manager()->WindowSwitch(m_Inspector); });
}

// Not trapped here: the monitor ignores what its handlers raise.
void TrackedWindow::InspMon_InspectorClosed() {
  auto self = shared_from_this();
  // The inspector is passed because it may still be listed while its close is reported. If the
  // check kills the manager, and with it this tracker, the Kill that follows returns at once.
  Manager()->CheckOutlookClosed(m_Inspector);
  Kill();
}
