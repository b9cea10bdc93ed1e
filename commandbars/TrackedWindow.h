// One open explorer or inspector that the manager follows: its activation,
// folder switch and selection change become the manager's window switch and
// selection change, and its close the manager's check for the last window.
// An inspector is watched through an inspector monitor, which reports its
// close once, whatever kind of item it shows.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/com/Event.h"
#include "host/com/Object.h"

class DeckWarden;
class InspMon;

namespace ol {
class Explorer;
class Inspector;
}  // namespace ol

class TrackedWindow : public com::Object {
 public:
  std::string TypeName() const override { return "TrackedWindow"; }

  // Follows the window (nothing for a window of neither kind) and enters the
  // tracker in the manager's TrackedWindows. Errors reach the caller.
  void Initialize(const std::shared_ptr<DeckWarden>& Manager, const com::ObjectPtr& Window);
  // Runs once: leaves the manager's TrackedWindows and stops following.
  void Kill();

  // "Kill".
  com::Variant Invoke(std::string_view name, com::Args& args) override;

 private:
  // The manager, kept alive for the call; 91 once the tracker is killed.
  std::shared_ptr<DeckWarden> Manager() const;
  void Explorer_Activate();
  void Explorer_FolderSwitch();
  void Explorer_SelectionChange();
  void Explorer_Close();
  void Inspector_Activate();
  void InspMon_InspectorClosed();

  std::shared_ptr<DeckWarden> m_Manager;
  std::string m_Key;
  std::shared_ptr<ol::Explorer> m_Explorer;
  com::Subscription m_ExplorerActivate, m_ExplorerFolderSwitch, m_ExplorerSelectionChange, m_ExplorerClose;
  std::shared_ptr<ol::Inspector> m_Inspector;
  com::Subscription m_InspectorActivate;
  std::shared_ptr<InspMon> m_InspMon;
  com::Subscription m_InspMonClosed;
  bool m_Killed = false;
};
