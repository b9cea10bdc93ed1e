// The items selected in an explorer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/com/OneBasedList.h"

namespace ol {

class Item;

// The one-based base class reads the selection through Size and At, and At takes a zero-based
// position.
class Selection : public com::OneBasedList<ol::Item> {
 public:
  // The selection keeps the vector it is given; no member changes it afterwards.
  explicit Selection(std::vector<std::shared_ptr<ol::Item>> items) : m_Items(std::move(items)) {}
  std::string TypeName() const override { return "Selection"; }

 private:
  std::size_t Size() const override { return m_Items.size(); }
  std::shared_ptr<ol::Item> At(std::size_t position) const override { return m_Items[position]; }

  std::vector<std::shared_ptr<ol::Item>> m_Items;
};

}  // namespace ol
