// The pages of the client's Options dialog that add-ins add to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/com/Object.h"

namespace ol {

class Pages : public com::Object {
 public:
  std::string TypeName() const override { return "PropertyPages"; }

  // Adds a page object under a tab caption; error 91 for no page.
  void Add(const com::ObjectPtr& page, const std::string& caption);
  std::int32_t Count() const { return static_cast<std::int32_t>(m_Pages.size()); }
  // 1-based; error 9 outside 1..Count.
  com::ObjectPtr Item(std::int32_t index) const;
  std::string Caption(std::int32_t index) const;

 private:
  struct Page {
    com::ObjectPtr page;
    std::string caption;
  };
  std::vector<Page> m_Pages;
};

}  // namespace ol
