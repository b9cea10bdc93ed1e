#include "host/forms/ListView.h"

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/forms/ImageList.h"
#include "host/forms/ListedRows.h"

namespace forms {

ListItem& ListView::Add(std::string_view Key, std::string Text, std::int32_t SmallIcon) {
  if (Find(Key) >= 0) com::Raise(35602, "", "Key is not unique in collection");
  if (SmallIcon != 0 && (!m_SmallIcons || SmallIcon < 1 || SmallIcon > m_SmallIcons->Count()))
    com::Raise(35600, "", "Index out of bounds");
  ListedRows::Instance().Record({m_Columns.empty() ? std::string() : m_Columns.front(), Text});
  m_Items.push_back(std::make_unique<ListItem>(std::string(Key), std::move(Text), SmallIcon));
  return *m_Items.back();
}

ListItem& ListView::Item(std::string_view Key) {
  auto i = Find(Key);
  if (i < 0) com::Raise(35601, "", "Element not found");
  return *m_Items[static_cast<std::size_t>(i)];
}

ListItem& ListView::Item(std::int32_t Index) {
  if (Index < 1 || Index > Count()) com::Raise(35600, "", "Index out of bounds");
  return *m_Items[static_cast<std::size_t>(Index - 1)];
}

void ListView::Remove(std::string_view Key) {
  auto i = Find(Key);
  if (i < 0) com::Raise(35601, "", "Element not found");
  m_Items.erase(m_Items.begin() + i);
}

std::ptrdiff_t ListView::Find(std::string_view Key) const {
  if (Key.empty()) return -1;
  for (std::size_t i = 0; i < m_Items.size(); ++i)
    if (com::IEquals(m_Items[i]->Key(), Key)) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

}  // namespace forms
