/*
 * Each call looks the name up afresh in the shared Variables, so a handle sees later changes and
 * raises whatever that lookup raises.
 */
#include "host/word/Variable.h"

#include "host/word/Variables.h"

namespace word {

std::string Variable::Value() const {
  return m_Variables->ValueOf(m_Name);
}

void Variable::SetValue(const std::string& value) {
  m_Variables->SetValueOf(m_Name, value);
}

void Variable::Delete() {
  m_Variables->Remove(m_Name);
}

}  // namespace word
