#include "host/outlook/Pages.h"

#include "host/com/Error.h"

namespace ol {

void Pages::Add(const com::ObjectPtr& page, const std::string& caption) {
  if (!page) com::Raise(com::errObjectNotSet);
  m_Pages.push_back(Page{page, caption});
}

com::ObjectPtr Pages::Item(std::int32_t index) const {
  if (index < 1 || index > Count()) com::Raise(com::errSubscript);
  return m_Pages[static_cast<std::size_t>(index - 1)].page;
}

std::string Pages::Caption(std::int32_t index) const {
  if (index < 1 || index > Count()) com::Raise(com::errSubscript);
  return m_Pages[static_cast<std::size_t>(index - 1)].caption;
}

}  // namespace ol
