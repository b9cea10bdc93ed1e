// The command bars of one window. A window gets the host's own bars and the
// saved layout of its kind when it opens, and every change to a permanent bar
// or control reaches that layout (see SavedLayout); temporary ones live only
// in this window.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/com/Event.h"
#include "host/com/Object.h"
#include "host/office/CommandBar.h"
#include "host/office/Constants.h"

namespace office {

class CommandBarControl;
class CommandBarControls;

class CommandBars : public com::Object {
 public:
  static std::shared_ptr<CommandBars> Create(std::weak_ptr<com::Object> window, WindowKind kind);
  std::string TypeName() const override;

  std::int32_t Count() const;
  // 1-based, or by name without regard to letter case; error 5 when there is none.
  std::shared_ptr<CommandBar> Item(std::int32_t index) const;
  std::shared_ptr<CommandBar> Item(const std::string& name) const;
  // A new custom toolbar; a name that a bar of the window has already raises 5.
  std::shared_ptr<CommandBar> Add(const std::string& Name,
                                  std::optional<std::int32_t> Position = std::nullopt, bool MenuBar = false,
                                  bool Temporary = false);
  // Every control on every bar of the window, popup menus included, that meets
  // the criteria; none when nothing does.
  std::shared_ptr<CommandBarControls> FindControls(const ControlCriteria& criteria);
  // The window; none once it has gone.
  com::ObjectPtr Parent() const { return m_Window.lock(); }
  WindowKind Kind() const { return m_Kind; }

  // The host is about to show a menu, or its state may have changed.
  com::Event<> OnUpdate;
  // A control's own action has run: a click that no handler cancelled. For
  // the host's own commands this is the command itself.
  com::Event<const std::shared_ptr<CommandBarControl>&> ActionRun;

  // Test control: the user asks for the item context menu. The menu drops its
  // temporary controls, OnUpdate is raised, and the menu is returned.
  std::shared_ptr<CommandBar> ShowContextMenu();

  // Used by the model: the saved layout follows a permanent bar that was
  // added or changed, or deleted; and a permanent control that was added
  // (no `before`), changed from `before`, or deleted (`gone`).
  void SaveBar(const CommandBar& bar) const;
  void ForgetBar(const CommandBar& bar) const;
  void SaveControl(const CommandBarControl& control, const ControlState* before, bool gone) const;
  // Used by the model: removes a deleted bar.
  void Remove(const CommandBar& bar);

 private:
  CommandBars(std::weak_ptr<com::Object> window, WindowKind kind)
      : m_Window(std::move(window)), m_Kind(kind) {}
  void Load();

  std::weak_ptr<com::Object> m_Window;
  WindowKind m_Kind;
  std::vector<std::shared_ptr<CommandBar>> m_Bars;
  bool m_Loading = false;
};

}  // namespace office
