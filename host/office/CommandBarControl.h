// A control on a command bar: a button, a combo box, a popup menu or another
// kind. Its Parent is the bar that holds it (for a control in a popup menu,
// the menu's own bar). Once deleted, every member raises errMethodFailed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/com/Object.h"
#include "host/office/SavedLayout.h"

namespace office {

class CommandBar;
class CommandBars;

class CommandBarControl : public com::Object {
 public:
  // A control of the state's type (with a popup's own controls), held by `holder`.
  static std::shared_ptr<CommandBarControl> Make(const ControlState& state, bool temporary,
                                                 const std::shared_ptr<CommandBar>& holder);

  std::string TypeName() const override;

  std::int32_t Type() const { return Get(m_State.Type); }
  std::int32_t Id() const { return Get(m_State.Id); }
  bool BuiltIn() const { return Get(m_State.BuiltIn); }
  std::string Tag() const { return Get(m_State.Tag); }
  void SetTag(const std::string& tag) { Set(m_State.Tag, tag); }
  std::string Caption() const { return Get(m_State.Caption); }
  void SetCaption(const std::string& caption) { Set(m_State.Caption, caption); }
  std::string OnAction() const { return Get(m_State.OnAction); }
  void SetOnAction(const std::string& action) { Set(m_State.OnAction, action); }
  std::string Parameter() const { return Get(m_State.Parameter); }
  void SetParameter(const std::string& parameter) { Set(m_State.Parameter, parameter); }
  std::int32_t Priority() const { return Get(m_State.Priority); }
  void SetPriority(std::int32_t priority) { Set(m_State.Priority, priority); }
  bool Visible() const { return Get(m_State.Visible); }
  void SetVisible(bool visible) { Set(m_State.Visible, visible); }
  bool Enabled() const { return Get(m_State.Enabled); }
  void SetEnabled(bool enabled) { Set(m_State.Enabled, enabled); }
  std::shared_ptr<CommandBar> Parent() const;

  // Removes the control from its bar. The host's own controls, and any
  // control of a bar protected against customizing, refuse. A temporary
  // deletion of a permanent control is not saved by itself.
  void Delete(bool Temporary = false);
  // Runs the control as a click would; what is not cancelled runs the
  // control's own action (CommandBars::ActionRun).
  virtual void Execute();

  // Test controls.
  bool IsTemporary() const { return m_Temporary; }
  bool IsDeleted() const { return m_Deleted; }

  // Used by the model.
  // The control's own fields (a popup's controls are its bar's).
  const ControlState& State() const { return m_State; }
  // The bar that holds the control, deleted or not.
  std::shared_ptr<CommandBar> Holder() const { return m_Holder.lock(); }
  // Marks the control and what it holds deleted.
  virtual void MarkDeleted() { m_Deleted = true; }

 protected:
  CommandBarControl(const ControlState& state, bool temporary, std::weak_ptr<CommandBar> holder);
  void CheckAlive() const;
  std::shared_ptr<CommandBars> Root() const;
  // Tells the saved layout that the control changed from `before`.
  void Changed(const ControlState& before);
  // A property of a live control; a change reaches the saved layout.
  template <class T>
  const T& Get(const T& field) const {
    CheckAlive();
    return field;
  }
  template <class T>
  void Set(T& field, const T& value) {
    CheckAlive();
    const ControlState before = m_State;
    field = value;
    Changed(before);
  }

 private:
  ControlState m_State;  // its own Controls stay empty: a popup keeps its bar
  bool m_Temporary;
  bool m_Deleted = false;
  std::weak_ptr<CommandBar> m_Holder;
};

}  // namespace office
