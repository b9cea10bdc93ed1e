/*
 * Keeps the Options dialog's pages with their tab captions in the order they were added. Add
 * raises error 91 for a missing page, or raises the fault armed by FailNextAdd.
 */
#include "host/outlook/Pages.h"

#include <utility>

#include "host/com/Error.h"

namespace ol {

void Pages::Add(const com::ObjectPtr& page, const std::string& caption) {
  if (!page) com::Raise(com::errObjectNotSet);
  // std::exchange disarms the fault before raising it, so it fails exactly one Add and the refused
  // page is not stored.
  if (const std::int32_t fault = std::exchange(m_AddFault, 0)) com::Raise(fault);
  m_Pages.push_back(Page{page, caption});
}

std::string Pages::Caption(std::int32_t index) const {
  return m_Pages[Position(index)].caption;
}

}  // namespace ol
