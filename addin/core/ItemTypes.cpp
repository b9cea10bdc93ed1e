/*
 * Maps an item to its table row by comparing class names in bit order.
 */
#include "addin/core/ItemTypes.h"

const ItemTypeRow* ItemTypeRowOf(const com::Object* Item) {
  if (!Item) return nullptr;
  const std::string cls = Item->TypeName();
  for (const auto& row : ItemTypeRows)
    if (row.ClassName == cls) return &row;
  return nullptr;
}
