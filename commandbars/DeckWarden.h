// The command-bar manager. A client binds it to the mail client's
// application, declares the bars and controls it wants in explorer windows,
// in inspector windows or in both, and from then on the manager keeps them
// present as windows open, switch and close: Install creates them, Uninstall
// deletes them, and permanent ones are found again by name and tag in every
// window that opens later. It reports creations, needed updates, clicks,
// combo-box changes and the close of the last window as events.
//
// Other deliverables see the manager only as an automation object: they call
// its public members by name (Invoke) and receive its events through a sink
// object (com::Advise), by-reference arguments included; see
// host/com/Connection.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/com/Collection.h"
#include "host/com/Connection.h"
#include "host/com/Event.h"
#include "host/com/Object.h"

namespace ol {
class Application;
class Explorer;
class Explorers;
class Inspector;
class Inspectors;
class Item;
class MAPIFolder;
}  // namespace ol

namespace office {
class CommandBars;
class CommandBar;
class CommandBarControl;
class CommandBarButton;
class CommandBarComboBox;
}  // namespace office

enum dwkWindowClass : std::int32_t { dwkExplorer = 0, dwkInspector = 1 };

class DeckWarden : public com::Object, public com::EventSource {
 public:
  static constexpr const char* kProgID = "Quillstand.DeckWarden";
  static constexpr const char* kClassID = "{983756E3-F439-4990-899D-74397FBCFACC}";

  static std::shared_ptr<DeckWarden> Create();
  std::string TypeName() const override { return "DeckWarden"; }

  // The public members. Misuse raises error 5 (a manager not initialised,
  // initialised twice or killed; a context-menu control on the 2000 release)
  // or 457 (a bar or control declared twice).
  void Initialize(const std::shared_ptr<ol::Application>& OLApplication, const std::string& ProgID,
                  bool CreateAsTemporary);
  // Kills every declaration and tracker and lets the application go; the
  // manager refuses any later use. Always ends killed; the first error of a
  // declaration's or tracker's Kill is raised afterwards.
  void Kill();
  // Creates, or deletes, every declared bar and then every declared control
  // in every matching window, through staging windows opened for the
  // purpose; only the state check can fail them.
  void Install();
  void Uninstall();
  void SpecifyBar(const std::string& Name, std::int32_t WindowClass);
  void SpecifyControl(const std::string& Tag, std::int32_t ControlType, std::int32_t WindowClass,
                      const std::string& CommandBarName, std::int32_t PopupParentID = 0,
                      std::int32_t DefaultActionID = 1, std::int32_t RestrictToItemType = -1);
  bool Temporary() const;
  std::string ProgID() const;
  std::string ContextMenuName() const { return "Context Menu"; }
  // An inspector's command bars, else an explorer's; anything else raises.
  std::shared_ptr<office::CommandBars> GetCommandBars(const com::ObjectPtr& Window) const;

  // The events, by name: ButtonClicked(Ctrl, CancelDefault by reference),
  // ComboSelChanged(Ctrl), ControlCreated(Ctrl), BarCreated(bar),
  // UpdateBar(bar), UpdateControl(Ctrl), OutlookClosed(KeepDeckWardenAlive by
  // reference). A sink's errors never reach the manager.
  com::Subscription Advise(const com::ObjectPtr& sink) override;
  // The public members by name; the optional arguments of SpecifyControl may
  // be left out or Empty.
  com::Variant Invoke(std::string_view name, com::Args& args) override;

  // Used inside the library.
  com::Collection<com::ObjectPtr>& Bars() { return m_Bars; }
  com::Collection<com::ObjectPtr>& Controls() { return m_Controls; }
  com::Collection<com::ObjectPtr>& TrackedWindows() { return m_TrackedWindows; }
  std::shared_ptr<ol::Application> Application() const { return m_Application; }
  // The application, for a declaration at work; 91 once the manager is killed
  // (a client's handler may kill it in the middle of the work).
  ol::Application& LiveApplication() const;
  com::ObjectPtr ActiveWindow() const { return m_ActiveWindow; }
  bool InUpdate() const { return m_InUpdate; }
  void SetInUpdate(bool value) { m_InUpdate = value; }

  void RaiseButtonClicked(const std::shared_ptr<office::CommandBarButton>& Ctrl, bool* CancelDefault);
  void RaiseComboSelChanged(const std::shared_ptr<office::CommandBarComboBox>& Ctrl);
  void RaiseControlCreated(const std::shared_ptr<office::CommandBarControl>& Ctrl);
  void RaiseBarCreated(const std::shared_ptr<office::CommandBar>& bar);
  void RaiseUpdateBar(const std::shared_ptr<office::CommandBar>& bar);
  void RaiseUpdateControl(const std::shared_ptr<office::CommandBarControl>& Ctrl);

  // Window tracking. An ItemType of -1 is any item type. WindowMatches,
  // GetMatchingWindows and WindowSwitch pass errors to their callers.
  bool WindowMatches(const com::ObjectPtr& Window, std::int32_t WindowClass, std::int32_t ItemType) const;
  std::vector<com::ObjectPtr> GetMatchingWindows(std::int32_t WindowClass, std::int32_t ItemType) const;
  static bool IsItemOfType(const std::shared_ptr<ol::Item>& Item, std::int32_t ItemType);
  void WindowSwitch(const com::ObjectPtr& Window);
  void SelectionChange();
  // Raises OutlookClosed when no explorer and no inspector is left, and then
  // kills the manager unless a sink keeps it alive. ClosingWindow is the
  // window whose close is being reported, which may still be listed.
  void CheckOutlookClosed(const com::ObjectPtr& ClosingWindow = nullptr);
  void pRearmContextMenuSink();

 private:
  DeckWarden() = default;
  // The state check of every public member but Kill, ContextMenuName and GetCommandBars.
  void CheckUsable() const;
  void Track(const com::ObjectPtr& Window);
  void Explorers_NewExplorer(const std::shared_ptr<ol::Explorer>& Explorer);
  void Inspectors_NewInspector(const std::shared_ptr<ol::Inspector>& Inspector);
  void ActiveWindowCBars_OnUpdate();
  void UnbindContextMenuSink();
  void RaiseEvent(std::string_view event, const com::ObjectPtr& arg);

  // Uninstalling, a fresh window of each kind is among them.
  void OpenStagingWindows(bool Uninstalling);
  // Closes the staging windows, and tries again those that refused before;
  // those that refuse now are kept for the next try.
  void CloseStagingWindows();
  bool IsUnclosedStagingWindow(const com::ObjectPtr& Window) const;
  com::ObjectPtr pFindItem();
  std::shared_ptr<ol::Item> pFindItemInFolder(const std::shared_ptr<ol::MAPIFolder>& Folder);
  static std::int32_t DefaultFolderForItemType(std::int32_t ItemType);

  std::shared_ptr<ol::Application> m_Application;
  std::string m_ProgID;
  bool m_Temporary = false;
  bool m_HasItemTypeControls = false;
  bool m_InUpdate = false;
  bool m_Killed = false;
  com::Collection<com::ObjectPtr> m_Bars;
  com::Collection<com::ObjectPtr> m_Controls;
  com::Collection<com::ObjectPtr> m_TrackedWindows;
  com::ObjectPtr m_ActiveWindow;
  std::vector<com::ObjectPtr> m_StagingWindows;
  // Staging windows that refused to close: hidden, but listed among the
  // client's windows until a later try closes them.
  std::vector<com::ObjectPtr> m_UnclosedStagingWindows;
  bool m_ClosingStagingWindows = false;
  std::shared_ptr<ol::Explorers> m_Explorers;
  com::Subscription m_NewExplorer;
  std::shared_ptr<ol::Inspectors> m_Inspectors;
  com::Subscription m_NewInspector;
  std::shared_ptr<office::CommandBars> m_ActiveWindowCBars;
  com::Subscription m_ActiveWindowCBarsUpdate;
  com::SinkList m_Sinks;
};
