#include "host/outlook/Pages.h"

#include "host/com/Error.h"

namespace ol {

void Pages::Add(const com::ObjectPtr& page, const std::string& caption) {
  if (!page) com::Raise(com::errObjectNotSet);
  m_Pages.push_back(Page{page, caption});
}

std::string Pages::Caption(std::int32_t index) const {
  return m_Pages[Position(index)].caption;
}

}  // namespace ol
