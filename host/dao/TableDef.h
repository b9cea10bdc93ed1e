// A table's definition before it is appended to a database.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/dao/Fields.h"

namespace dao {

class TableDef {
 public:
  explicit TableDef(std::string Name) : m_Name(std::move(Name)) {}
  const std::string& Name() const { return m_Name; }
  std::shared_ptr<Field> CreateField(const std::string& Name, DataTypeEnum Type,
                                     std::int32_t Size = 0) const {
    return std::make_shared<Field>(Name, Type, Size);
  }
  dao::Fields& Fields() { return m_Fields; }

 private:
  std::string m_Name;
  dao::Fields m_Fields;
};

}  // namespace dao
