// A class entered in the class table for as long as the guard lives; what
// its ProgID and class id found before comes back afterwards.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/com/Object.h"

namespace testsupport {

class ScopedClass {
 public:
  ScopedClass(std::string progId, com::Factory factory, std::string classId = {});
  ~ScopedClass();
  ScopedClass(const ScopedClass&) = delete;
  ScopedClass& operator=(const ScopedClass&) = delete;

 private:
  std::string m_ProgID;
  std::vector<com::ClassEntry> m_Replaced;
};

}  // namespace testsupport
