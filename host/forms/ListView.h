// A list view in report mode: column headers, rows keyed by text, and the
// image list that holds the rows' small icons.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/forms/Control.h"
#include "host/forms/ListItem.h"

namespace forms {

class ImageList;

class ListView : public Control {
 public:
  explicit ListView(Container& Parent, std::string Name = {});

  void AddColumnHeader(std::string Text) { m_Columns.push_back(std::move(Text)); }
  const std::vector<std::string>& ColumnHeaders() const { return m_Columns; }

  ImageList* SmallIcons() const { return m_SmallIcons; }
  void SetSmallIcons(ImageList* Images) { m_SmallIcons = Images; }

  std::int32_t Count() const { return static_cast<std::int32_t>(m_Items.size()); }
  // Adds a row at the end. A key already in the list raises 35602; a small
  // icon outside the image list raises 35600.
  ListItem& Add(std::string_view Key, std::string Text, std::int32_t SmallIcon = 0);
  // By key (35601 "Element not found" when none) or by 1-based index (35600).
  ListItem& Item(std::string_view Key);
  ListItem& Item(std::int32_t Index);
  bool Exists(std::string_view Key) const { return Find(Key) >= 0; }
  void Remove(std::string_view Key);
  void Clear() { m_Items.clear(); }

  void Draw(Surface& S) override;
  bool ScrollsItsText() const override { return true; }

 private:
  std::ptrdiff_t Find(std::string_view Key) const;

  std::vector<std::string> m_Columns;
  ImageList* m_SmallIcons = nullptr;
  std::vector<std::unique_ptr<ListItem>> m_Items;
};

}  // namespace forms
