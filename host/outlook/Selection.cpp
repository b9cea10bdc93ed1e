/*
 * Gives one-based access to the selected items: index 1 reads m_Items[0], and anything outside 1
 * to Count() raises a subscript error.
 */
#include "host/outlook/Selection.h"

#include "host/com/Error.h"
#include "host/outlook/Item.h"

namespace ol {

std::shared_ptr<ol::Item> Selection::Item(std::int32_t index) const {
  if (index < 1 || index > Count()) com::Raise(com::errSubscript);
  return m_Items[static_cast<std::size_t>(index - 1)];
}

}  // namespace ol
