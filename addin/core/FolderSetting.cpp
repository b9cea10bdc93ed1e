/*
 * Keeps one folder's mask of logged item types and converts between mask bits, type-name ids and
 * the client's item-type numbers. The static conversions look in ItemTypeRows first and fall back
 * to a power-of-two formula based at id 134. Invoke exposes every member by name.
 */
#include "addin/core/FolderSetting.h"

#include <cmath>
#include <limits>

#include "host/com/Error.h"
#include "host/com/Text.h"

void FolderSetting::SetAllItemsLogged(bool LogIt) {
  // Bits 2 through 65536 are the sixteen type bits; bit 1 and any higher bits keep their state.
  for (std::int32_t bit = 2; bit <= 65536; bit <<= 1) SetItemSetting(bit, LogIt);
}

bool FolderSetting::GetItemSetting(std::int32_t ItemType) const {
  return (m_ItemsLogged & ItemType) == ItemType;
}

void FolderSetting::SetItemSetting(std::int32_t ItemType, bool LogIt) {
  // The XOR runs only when the state differs, so a single bit is set or cleared: mask 6, type 4,
  // LogIt false gives 6^4=2.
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
  // Id 136 gives 2^2=4; id 165 gives 2^31, past the int32 range, so overflow is raised; ids below
  // 134 give fractions that round to 0 under the default rounding mode.
  if (value > std::numeric_limits<std::int32_t>::max()) com::Raise(com::errOverflow);
  return static_cast<std::int32_t>(value);
}

std::int32_t FolderSetting::ItemType_to_RS(std::int32_t ItemType) {
  for (const auto& row : ItemTypeRows)
    if (row.Bit == ItemType) return row.NameResID;
  // Zero or a negative number has no logarithm.
  if (ItemType <= 0) com::Raise(com::errInvalidCall);
  // Inverse of the fallback above: 4 gives 2+134=136, and 6 gives about 136.585, which rounds to
  // 137.
  return static_cast<std::int32_t>(std::nearbyint(std::log2(static_cast<double>(ItemType)) + 134.0));
}

std::int32_t FolderSetting::OutlookItemType_to_ItemType(std::int32_t OLItemType) {
  for (const auto& row : ItemTypeRows)
    if (row.OutlookItemType >= 0 && row.OutlookItemType == OLItemType) return row.Bit;
  // An unmatched number gives 0, which GetItemSetting always reports as logged.
  return 0;
}

bool FolderSetting::NoItemsLogged() const {
  // Only the type bits count, so flag bits alone still mean nothing is logged.
  return (m_ItemsLogged & AllItemTypeBits) == 0;
}

bool FolderSetting::ItemIsLoggedType(const com::ObjectPtr& Item) const {
  const ItemTypeRow* row = ItemTypeRowOf(Item.get());
  return row && GetItemSetting(row->Bit);
}

com::Variant FolderSetting::Invoke(std::string_view name, com::Args& args) {
  auto arguments = [&](std::size_t n) { com::ExpectArgs(args, n); };
  auto property = [&](auto get, auto set) { return com::Property(args, get, set); };
  if (com::IEquals(name, "EntryID"))
    return property([&] { return com::Variant(EntryID()); },
                    [&](const com::Variant& v) { SetEntryID(v.AsString()); });
  if (com::IEquals(name, "StoreID"))
    return property([&] { return com::Variant(StoreID()); },
                    [&](const com::Variant& v) { SetStoreID(v.AsString()); });
  if (com::IEquals(name, "ItemsLogged"))
    return property([&] { return com::Variant(ItemsLogged()); },
                    [&](const com::Variant& v) { SetItemsLogged(v.AsLong()); });
  if (com::IEquals(name, "GetItemSetting"))
    return arguments(1), com::Variant(GetItemSetting(args[0].AsLong()));
  if (com::IEquals(name, "SetItemSetting")) {
    arguments(2);
    SetItemSetting(args[0].AsLong(), args[1].AsBool());
    return {};
  }
  if (com::IEquals(name, "SetAllItemsLogged")) {
    arguments(1);
    SetAllItemsLogged(args[0].AsBool());
    return {};
  }
  if (com::IEquals(name, "NoItemsLogged")) return arguments(0), com::Variant(NoItemsLogged());
  if (com::IEquals(name, "RS_to_ItemType"))
    return arguments(1), com::Variant(RS_to_ItemType(args[0].AsInteger()));
  if (com::IEquals(name, "ItemType_to_RS"))
    return arguments(1), com::Variant(ItemType_to_RS(args[0].AsLong()));
  if (com::IEquals(name, "OutlookItemType_to_ItemType"))
    return arguments(1), com::Variant(OutlookItemType_to_ItemType(args[0].AsLong()));
  return com::Object::Invoke(name, args);
}
