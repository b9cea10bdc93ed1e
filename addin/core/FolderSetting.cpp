#include "addin/core/FolderSetting.h"

#include <cmath>
#include <limits>

#include "host/com/Error.h"

void FolderSetting::SetAllItemsLogged(bool LogIt) {
  for (std::int32_t bit = 2; bit <= 65536; bit <<= 1) SetItemSetting(bit, LogIt);
}

bool FolderSetting::GetItemSetting(std::int32_t ItemType) const {
  return (m_ItemsLogged & ItemType) == ItemType;
}

void FolderSetting::SetItemSetting(std::int32_t ItemType, bool LogIt) {
  if (GetItemSetting(ItemType) != LogIt) m_ItemsLogged ^= ItemType;
}

std::shared_ptr<FolderSetting> FolderSetting::Clone() const {
  auto copy = std::make_shared<FolderSetting>();
  copy->m_EntryID = m_EntryID;
  copy->m_StoreID = m_StoreID;
  copy->m_ItemsLogged = m_ItemsLogged;
  return copy;
}

std::int32_t FolderSetting::RS_to_ItemType(std::int16_t rsIndex) {
  for (const auto& row : ItemTypeRows)
    if (row.NameResID == rsIndex) return row.Bit;
  // Ids outside the table map as if the ids ran in the order of the bits.
  const double value = std::nearbyint(std::pow(2.0, rsIndex - 134));
  if (value > std::numeric_limits<std::int32_t>::max()) com::Raise(com::errOverflow);
  return static_cast<std::int32_t>(value);
}

std::int32_t FolderSetting::ItemType_to_RS(std::int32_t ItemType) {
  for (const auto& row : ItemTypeRows)
    if (row.Bit == ItemType) return row.NameResID;
  if (ItemType <= 0) com::Raise(com::errInvalidCall);
  return static_cast<std::int32_t>(std::nearbyint(std::log2(static_cast<double>(ItemType)) + 134.0));
}

std::int32_t FolderSetting::OutlookItemType_to_ItemType(std::int32_t OLItemType) {
  for (const auto& row : ItemTypeRows)
    if (row.OutlookItemType >= 0 && row.OutlookItemType == OLItemType) return row.Bit;
  return 0;
}

bool FolderSetting::NoItemsLogged() const {
  return (m_ItemsLogged & AllItemTypeBits) == 0;
}

bool FolderSetting::ItemIsLoggedType(const com::ObjectPtr& Item) const {
  const ItemTypeRow* row = ItemTypeRowOf(Item.get());
  return row && GetItemSetting(row->Bit);
}
