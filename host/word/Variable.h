// One variable of a document, by name: it reads and writes the document's
// variable of that name for as long as there is one.
#pragma once

#include <memory>
#include <string>

#include "host/com/Object.h"

namespace word {

class Variables;

class Variable : public com::Object {
 public:
  Variable(std::shared_ptr<Variables> variables, std::string name)
      : m_Variables(std::move(variables)), m_Name(std::move(name)) {}
  std::string TypeName() const override { return "Variable"; }

  const std::string& Name() const { return m_Name; }
  // errObjectDeleted once the variable or its document is gone.
  std::string Value() const;
  void SetValue(const std::string& value);
  void Delete();

 private:
  std::shared_ptr<Variables> m_Variables;
  std::string m_Name;
};

}  // namespace word
