// One monitored folder: its identity and the mask of the item types that are
// logged from it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "addin/core/Export.h"
#include "addin/core/ItemTypes.h"
#include "host/com/Object.h"

class PLH_EXPORT FolderSetting : public com::Object {
 public:
  std::string TypeName() const override { return "FolderSetting"; }
  // Late-bound callers (the options library): every member by its name.
  com::Variant Invoke(std::string_view name, com::Args& args) override;

  // With IsDefaultFolder in the mask, the number of a default folder as text.
  const std::string& EntryID() const { return m_EntryID; }
  void SetEntryID(std::string value) { m_EntryID = std::move(value); }
  const std::string& StoreID() const { return m_StoreID; }
  void SetStoreID(std::string value) { m_StoreID = std::move(value); }
  std::int32_t ItemsLogged() const { return m_ItemsLogged; }
  void SetItemsLogged(std::int32_t value) { m_ItemsLogged = value; }

  // Sets or clears the sixteen item-type bits; the flags stay.
  void SetAllItemsLogged(bool LogIt);
  // True when every bit of ItemType is set, so 0 gives true.
  bool GetItemSetting(std::int32_t ItemType) const;
  // Flips the bits of ItemType when GetItemSetting differs from LogIt.
  void SetItemSetting(std::int32_t ItemType, bool LogIt);
  std::shared_ptr<FolderSetting> Clone() const;

  // Conversions between bits, type-name ids and the client's item-type
  // numbers.
  static std::int32_t RS_to_ItemType(std::int16_t rsIndex);
  static std::int32_t ItemType_to_RS(std::int32_t ItemType);
  static std::int32_t OutlookItemType_to_ItemType(std::int32_t OLItemType);

  bool NoItemsLogged() const;
  bool ItemIsLoggedType(const com::ObjectPtr& Item) const;

 private:
  std::string m_EntryID;
  std::string m_StoreID;
  std::int32_t m_ItemsLogged = 0;
};
