// One command bar of a window: a toolbar, the menu bar, the item context menu,
// or the own bar of a popup menu. Its Parent is the window (for a popup
// menu's bar, the popup). Once deleted, every member raises errMethodFailed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/com/Object.h"
#include "host/office/SavedLayout.h"

namespace office {

class CommandBars;
class CommandBarControl;
class CommandBarControls;
class CommandBarPopup;

// What FindControl and FindControls look for: each given criterion must hold;
// VisibleOnly skips hidden controls.
struct ControlCriteria {
  std::optional<std::int32_t> Type;
  std::optional<std::int32_t> Id;
  std::optional<std::string> Tag;
  bool VisibleOnly = false;
};

class CommandBar : public com::Object {
 public:
  CommandBar(const BarState& state, bool temporary, std::weak_ptr<CommandBars> root,
             std::weak_ptr<com::Object> popup = {});
  std::string TypeName() const override;

  std::string Name() const { return Get(m_State.Name); }
  bool BuiltIn() const { return Get(m_State.BuiltIn); }
  std::int32_t Position() const { return Get(m_State.Position); }
  void SetPosition(std::int32_t position) { Set(m_State.Position, position); }
  bool Visible() const { return Get(m_State.Visible); }
  void SetVisible(bool visible) { Set(m_State.Visible, visible); }
  std::int32_t Protection() const;
  void SetProtection(std::int32_t protection);
  // The window that shows the bar; for a popup menu's bar, the popup.
  com::ObjectPtr Parent() const;
  std::shared_ptr<CommandBarControls> Controls();
  // The first control that meets the criteria, in order, looking into popup
  // menus when Recursive (depth first); none when nothing does.
  std::shared_ptr<CommandBarControl> FindControl(const ControlCriteria& criteria, bool Recursive = false);
  // Removes a custom bar with its controls; the host's own bars refuse.
  void Delete();

  // Test controls.
  bool IsTemporary() const { return m_Temporary; }
  bool IsDeleted() const { return m_Deleted; }

  // Used by the model.
  std::vector<std::shared_ptr<CommandBarControl>>& Items() { return m_Items; }
  const std::vector<std::shared_ptr<CommandBarControl>>& Items() const { return m_Items; }
  std::shared_ptr<CommandBars> Root() const { return m_Root.lock(); }
  const BarState& State() const { return m_State; }
  void CheckAlive() const;
  void MarkDeleted();
  // Every control that meets the criteria, into `found`; popups' too when Recursive.
  void Collect(const ControlCriteria& criteria, bool Recursive, bool firstOnly,
               std::vector<std::shared_ptr<CommandBarControl>>& found) const;
  // The popup whose menu this bar is; none for a bar of the window.
  std::shared_ptr<CommandBarPopup> Popup() const;
  // Tells the saved layout that the bar changed.
  void Changed() const;

 private:
  // A property of a live bar; a change is saved with the window.
  template <class T>
  const T& Get(const T& field) const {
    CheckAlive();
    return field;
  }
  template <class T>
  void Set(T& field, const T& value) {
    CheckAlive();
    field = value;
    Changed();
  }

  BarState m_State;  // its Controls stay empty: the controls are m_Items
  bool m_Temporary;
  bool m_Deleted = false;
  std::weak_ptr<CommandBars> m_Root;
  std::weak_ptr<com::Object> m_Popup;
  bool m_OfPopup;
  std::vector<std::shared_ptr<CommandBarControl>> m_Items;
};

}  // namespace office
