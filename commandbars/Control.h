// One command-bar control that the client has declared: a button, combo box
// or other control, known by its tag, on a named bar (or inside a popup menu
// of that bar) of every explorer or every inspector, optionally only where
// the window shows one kind of item. A control declared for the bar named
// "Context Menu" is added to the item context menu each time it is shown.
//
// It keeps no live control but its hooks: every operation finds the
// instances again by type, identifier and tag. Hooks (HookedControl) live
// only on the instances of the active window; their clicks and changes reach
// the client as the manager's events. Every change to a live bar's controls
// runs inside the change bracket (GuardBarChange), which tells the manager
// to ignore the host's update notices meanwhile and lifts the bar's
// no-customizing protection.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "commandbars/Specification.h"
#include "host/com/Collection.h"

class DeckWarden;
class HookedControl;

namespace office {
class CommandBar;
class CommandBarControl;
class CommandBarControls;
class CommandBars;
}  // namespace office

class Control : public Specification {
 public:
  std::string TypeName() const override { return "Control"; }

  // Enters the declaration in the manager's Controls. A tag already declared
  // for the class raises 457; a context-menu control on the 2000 release
  // raises 5. Nothing is stored then.
  void Initialize(const std::shared_ptr<DeckWarden>& theManager, const std::string& theTag,
                  std::int32_t theControlType, std::int32_t theWindowClass,
                  const std::string& theCommandBarName, std::int32_t thePopupParentID,
                  std::int32_t theDefaultActionID, std::int32_t theRestrictToItemType);
  void Kill() override;
  // Removes every instance (not the host's own) from every open window of the class.
  void Delete() override;
  // Puts the control into every open window of the class that matches its
  // item type, in place of earlier instances. A window whose bars cannot be
  // had, or whose search fails, ends it with that error.
  void Create() override;
  // Hooks and refreshes the instances of the newly active window, or hides
  // them where the window's item does not fit.
  void WindowSwitch(const com::ObjectPtr& ActiveWindow) override;
  // Refreshes the hooked instances.
  void SelectionChange() override;
  // Puts a context-menu control onto the menu being shown, or refreshes it.
  void ContextMenuAvailable(const com::ObjectPtr& ContextMenu) override;

 private:
  com::Collection<com::ObjectPtr>& Registry(DeckWarden& manager) const override;
  bool IsContextMenuControl() const;
  bool IsTemporary() const;
  void DeleteFrom(const com::ObjectPtr& Window);
  void EnsureOn(const com::ObjectPtr& Window);
  // Begins (EndBracket false) or ends the change bracket on the bar.
  void GuardBarChange(const std::shared_ptr<office::CommandBar>& theBar, bool EndBracket);
  void DeleteOne(const std::shared_ptr<office::CommandBarControl>& Ctrl);
  void CreateControlOn(const std::shared_ptr<office::CommandBarControls>& Ctrls,
                       const com::ObjectPtr& Window);
  bool MatchesWindow(const com::ObjectPtr& Window) const;
  std::shared_ptr<office::CommandBarControls> FindInWindow(const com::ObjectPtr& Window);
  void SearchEveryBar(const std::shared_ptr<office::CommandBars>& Bars);
  void HookControl(const std::shared_ptr<office::CommandBarControl>& Ctrl);
  void UnhookAll();
  // Raises UpdateControl for the instance inside the change bracket, giving
  // it the first place (a context-menu item) first when ToTop. The bracket
  // ends whatever fails inside it; the error is raised after.
  void Refresh(const std::shared_ptr<office::CommandBarControl>& Ctrl, bool ToTop = false);

  std::string m_Tag;
  std::int32_t m_ControlType = 0;
  std::int32_t m_WindowClass = 0;
  std::string m_CommandBarName;
  std::int32_t m_PopupParentID = 0;
  std::int32_t m_DefaultActionID = 1;
  std::int32_t m_RestrictToItemType = -1;
  bool m_Created = false;
  com::Collection<std::shared_ptr<HookedControl>> m_HookedControls;
  bool m_SavedInUpdate = false;
  bool m_SavedNoCustomize = false;
};
