// A combo box (also an edit box or a drop-down list). Change is raised when
// the user changes its text or picks an entry, not when a program sets it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/com/Event.h"
#include "host/office/CommandBarControl.h"

namespace office {

class CommandBarComboBox : public CommandBarControl {
 public:
  CommandBarComboBox(const ControlState& state, bool temporary, std::weak_ptr<CommandBar> holder)
      : CommandBarControl(state, temporary, std::move(holder)) {}
  std::string TypeName() const override;

  std::string Text() const;
  void SetText(const std::string& text);
  void AddItem(const std::string& text);
  std::int32_t ListCount() const;

  com::Event<const std::shared_ptr<CommandBarComboBox>&> Change;

  // Test control: the user sets the text (Change is raised).
  void SimulateChange(const std::string& text);

 private:
  std::string m_Text;
  std::vector<std::string> m_List;
};

}  // namespace office
