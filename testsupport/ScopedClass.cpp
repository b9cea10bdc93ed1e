#include "testsupport/ScopedClass.h"

namespace testsupport {

ScopedClass::ScopedClass(std::string progId, com::Factory factory, std::string classId)
    : m_ProgID(std::move(progId)) {
  // The class id may be held by an entry of another ProgID, which would
  // otherwise still answer to it.
  for (const std::string& id : {m_ProgID, classId}) {
    if (id.empty()) continue;
    if (auto entry = com::FindClass(id)) {
      com::UnregisterClass(entry->progId);
      m_Replaced.push_back(std::move(*entry));
    }
  }
  com::RegisterClass(m_ProgID, std::move(factory), std::move(classId));
}

ScopedClass::~ScopedClass() {
  com::UnregisterClass(m_ProgID);
  for (auto& entry : m_Replaced) com::RestoreClass(entry);
}

}  // namespace testsupport
