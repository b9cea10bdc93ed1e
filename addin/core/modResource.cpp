/*
 * Looks up the item's row in the item-type table through ItemTypeRowOf and reads a resource id
 * from it. An object of no item class has no row, so each function falls back instead.
 */
#include "addin/core/modResource.h"

#include "addin/core/ItemTypes.h"
#include "support/modResourceAccess.h"

namespace modResource {

std::string ProcessCaption(const com::ObjectPtr& Item) {
  const ItemTypeRow* row = ItemTypeRowOf(Item.get());
  return row ? modResourceAccess::GetResString(row->ProcessResID) : std::string();
}

std::int32_t ItemTypeResID(const com::ObjectPtr& Item) {
  const ItemTypeRow* row = ItemTypeRowOf(Item.get());
  return row ? row->NameResID : 146;
}

std::string AuditCaption(const com::ObjectPtr& Item) {
  const ItemTypeRow* row = ItemTypeRowOf(Item.get());
  return row ? modResourceAccess::GetResString(row->AuditResID) : std::string();
}

}  // namespace modResource
