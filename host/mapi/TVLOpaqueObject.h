// Classes of the library that the system creates by ProgID but never calls
// into (address lists, the library's folder and inspector objects).
#pragma once

#include <string>

#include "host/com/Object.h"

namespace mapi {

class TVLOpaqueObject : public com::Object {
 public:
  explicit TVLOpaqueObject(std::string className) : m_ClassName(std::move(className)) {}
  std::string TypeName() const override { return m_ClassName; }

 private:
  std::string m_ClassName;
};

}  // namespace mapi
