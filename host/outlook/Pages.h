// The pages of the client's Options dialog that add-ins add to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/com/OneBasedList.h"

namespace ol {

class Pages : public com::OneBasedList<com::Object> {
 public:
  std::string TypeName() const override { return "PropertyPages"; }

  // Adds a page object under a tab caption; error 91 for no page.
  void Add(const com::ObjectPtr& page, const std::string& caption);
  // The tab caption of the page Item gives.
  std::string Caption(std::int32_t index) const;

  // Test control: the next Add refuses its page with this error.
  void FailNextAdd(std::int32_t number) { m_AddFault = number; }

 private:
  std::size_t Size() const override { return m_Pages.size(); }
  com::ObjectPtr At(std::size_t position) const override { return m_Pages[position].page; }

  struct Page {
    com::ObjectPtr page;
    std::string caption;
  };
  std::vector<Page> m_Pages;
  std::int32_t m_AddFault = 0;
};

}  // namespace ol
