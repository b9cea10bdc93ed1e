// The task-list texts for work on an item: the caption of a logging job, of
// an audit job, and the id of the item type's name (also its icon's id).
#pragma once

#include <cstdint>
#include <string>

#include "host/com/Object.h"

namespace modResource {

// Empty for an object of none of the item classes.
std::string ProcessCaption(const com::ObjectPtr& Item);
// 146 (the task items' name) for an object of none of the item classes.
std::int32_t ItemTypeResID(const com::ObjectPtr& Item);
// Empty for an object of none of the item classes.
std::string AuditCaption(const com::ObjectPtr& Item);

}  // namespace modResource
