// One row of a list view in report mode: its text, small icon and subitems.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace forms {

class ListItem {
 public:
  ListItem(std::string Key, std::string Text, std::int32_t SmallIcon)
      : m_Key(std::move(Key)), m_Text(std::move(Text)), m_SmallIcon(SmallIcon) {}

  const std::string& Key() const { return m_Key; }
  const std::string& Text() const { return m_Text; }
  void SetText(std::string Text) { m_Text = std::move(Text); }
  // The index in the list view's small-icon image list; 0 for none.
  std::int32_t SmallIcon() const { return m_SmallIcon; }
  void SetSmallIcon(std::int32_t Index) { m_SmallIcon = Index; }

  // 1-based subitems (the second and later columns); reading one that was
  // never set gives "".
  std::string SubItem(std::int32_t Index) const;
  void SetSubItem(std::int32_t Index, std::string Text);

  // Scrolls the row into view.
  void EnsureVisible() { m_EnsuredVisible = true; }
  bool EnsuredVisible() const { return m_EnsuredVisible; }

 private:
  std::string m_Key;
  std::string m_Text;
  std::int32_t m_SmallIcon;
  std::vector<std::string> m_SubItems;
  bool m_EnsuredVisible = false;
};

}  // namespace forms
