// A saved query. The database keeps it under its name as soon as it is created.
#pragma once

#include <string>

namespace dao {

class QueryDef {
 public:
  QueryDef(std::string Name, std::string SQL) : m_Name(std::move(Name)), m_SQL(std::move(SQL)) {}
  const std::string& Name() const { return m_Name; }
  const std::string& SQL() const { return m_SQL; }
  void Close() {}

 private:
  std::string m_Name;
  std::string m_SQL;
};

}  // namespace dao
