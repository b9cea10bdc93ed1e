/*
 * A combo box that holds its text and item list. Every accessor checks that the box is alive, and
 * only SimulateChange raises Change, so SetText called by a program stays silent.
 */
#include "host/office/CommandBarComboBox.h"

namespace office {

std::string CommandBarComboBox::TypeName() const {
  return "CommandBarComboBox";
}

std::string CommandBarComboBox::Text() const {
  CheckAlive();
  return m_Text;
}

void CommandBarComboBox::SetText(const std::string& text) {
  CheckAlive();
  m_Text = text;
}

void CommandBarComboBox::AddItem(const std::string& text) {
  CheckAlive();
  m_List.push_back(text);
}

std::int32_t CommandBarComboBox::ListCount() const {
  CheckAlive();
  return static_cast<std::int32_t>(m_List.size());
}

void CommandBarComboBox::SimulateChange(const std::string& text) {
  // The text is set first, so handlers read the new value; a deleted box raises an error here
  // before any event fires.
  SetText(text);
  Change.Raise(std::static_pointer_cast<CommandBarComboBox>(shared_from_this()));
}

}  // namespace office
