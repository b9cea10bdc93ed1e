// The fields of a table definition, in the order they were appended.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "host/dao/Field.h"

namespace dao {

class Fields {
 public:
  // A second field of the same name is refused (3191).
  void Append(std::shared_ptr<Field> field);
  std::int32_t Count() const { return static_cast<std::int32_t>(m_Items.size()); }
  // By name, without regard to letter case; 3265 when absent.
  Field& Item(std::string_view Name) const;
  const std::vector<std::shared_ptr<Field>>& All() const { return m_Items; }

 private:
  std::vector<std::shared_ptr<Field>> m_Items;
};

// Names of tables, fields and queries: 1 to 64 characters, no leading
// blank, none of . ! ` [ ] " and no control characters. Raises 3125.
void CheckObjectName(const std::string& name, const char* source);

}  // namespace dao
