// The items selected in an explorer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/com/Object.h"

namespace ol {

class Item;

class Selection : public com::Object {
 public:
  explicit Selection(std::vector<std::shared_ptr<ol::Item>> items) : m_Items(std::move(items)) {}
  std::string TypeName() const override { return "Selection"; }

  std::int32_t Count() const { return static_cast<std::int32_t>(m_Items.size()); }
  // 1-based; error 9 outside 1..Count.
  std::shared_ptr<ol::Item> Item(std::int32_t index) const;

 private:
  std::vector<std::shared_ptr<ol::Item>> m_Items;
};

}  // namespace ol
