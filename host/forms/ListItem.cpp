/*
 * Reads and writes a row's 1-based subitems, which are stored 0-based in a vector that grows when
 * an index past its end is set.
 */
#include "host/forms/ListItem.h"

#include "host/com/Error.h"

namespace forms {

std::string ListItem::SubItem(std::int32_t Index) const {
  if (Index < 1) com::Raise(380, "", "Invalid property value");
  auto i = static_cast<std::size_t>(Index - 1);
  // An index past the stored subitems reads as an empty string rather than raising.
  return i < m_SubItems.size() ? m_SubItems[i] : std::string();
}

void ListItem::SetSubItem(std::int32_t Index, std::string Text) {
  if (Index < 1) com::Raise(380, "", "Invalid property value");
  auto i = static_cast<std::size_t>(Index - 1);
  // Setting index 3 on a row with no subitems resizes the vector to three, leaving subitems 1 and
  // 2 empty.
  if (m_SubItems.size() <= i) m_SubItems.resize(i + 1);
  m_SubItems[i] = std::move(Text);
}

}  // namespace forms
