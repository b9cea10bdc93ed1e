/*
 * Keeps a list view's rows as ListItem objects it owns, in the order they were added, and finds
 * them by key (compared with com::IEquals) or by 1-based index. Add checks the key and icon before
 * it logs the row to ListedRows and stores it. The log keeps the row even after Remove or Clear
 * takes it out of the list. Draw paints the header strip, then one 18-pixel row per item.
 */
#include "host/forms/ListView.h"

#include <algorithm>

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/forms/ImageList.h"
#include "host/forms/ListedRows.h"
#include "host/forms/Painting.h"
#include "host/forms/Surface.h"
#include "host/win/Picture.h"

namespace forms {

ListView::ListView(Container& Parent, std::string Name) : Control(Parent, std::move(Name)) {
  Move(0, 0, 250, 150);
}

ListItem& ListView::Add(std::string_view Key, std::string Text, std::int32_t SmallIcon) {
  // An empty key is never found, so any number of rows may share it and be reached only by index.
  if (Find(Key) >= 0) com::Raise(35602, "", "Key is not unique in collection");
  // Icon 0 means none. Any other icon must lie in 1..Count of the attached image list, and with no
  // list attached every non-zero icon raises.
  if (SmallIcon != 0 && (!m_SmallIcons || SmallIcon < 1 || SmallIcon > m_SmallIcons->Count()))
    com::Raise(35600, "", "Index out of bounds");
  // The row is logged under the first column header, or under an empty list name when there are no
  // headers.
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
  // Erasing destroys the ListItem, so references that Add or Item returned for it no longer refer
  // to a live row.
  m_Items.erase(m_Items.begin() + i);
}

std::ptrdiff_t ListView::Find(std::string_view Key) const {
  if (Key.empty()) return -1;
  for (std::size_t i = 0; i < m_Items.size(); ++i)
    if (com::IEquals(m_Items[i]->Key(), Key)) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

void ListView::Draw(Surface& S) {
  constexpr float kRow = 18;
  S.FillRect(0, 0, Width(), Height(), vbWindowBackground);
  painting::Edge(S, 0, 0, Width(), Height(), true);
  Surface::Area inner(S, 2, 2, Width() - 4, Height() - 4);
  // With no headers, one column fills the width. For example, width 250 with 3 headers gives
  // (250-4)/3 = 82 pixels per column.
  const float columns = static_cast<float>(std::max<std::size_t>(m_Columns.size(), 1));
  const float colWidth = (Width() - 4) / columns;
  for (std::size_t c = 0; c < m_Columns.size(); ++c) {
    const float x = colWidth * static_cast<float>(c);
    S.FillRect(x, 0, colWidth, kRow, vbButtonFace);
    painting::Edge(S, x, 0, colWidth, kRow, false);
    S.DrawText(GetFont(), vbButtonText, x + 4, 2, m_Columns[c]);
  }
  // Rows start below the header strip, or at the very top when there are no headers.
  float y = m_Columns.empty() ? 0 : kRow;
  for (const auto& item : m_Items) {
    float x = 2;
    // An icon index outside the image list is skipped rather than raising, and the text then
    // starts at 2 instead of 21.
    if (m_SmallIcons && item->SmallIcon() > 0 && item->SmallIcon() <= m_SmallIcons->Count()) {
      S.DrawPicture(*m_SmallIcons->Picture(item->SmallIcon()), x, y + 1, 16, 16);
      x += 19;
    }
    S.DrawText(GetFont(), vbWindowText, x, y + 2, item->Text());
    // Column c (from 1) shows subitem c, so subitems past the last header are never drawn.
    for (std::size_t c = 1; c < m_Columns.size(); ++c)
      S.DrawText(GetFont(), vbWindowText, colWidth * static_cast<float>(c) + 4, y + 2,
                 item->SubItem(static_cast<std::int32_t>(c)));
    y += kRow;
  }
}

}  // namespace forms
