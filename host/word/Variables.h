// A document's variables: named texts kept with the document and invisible
// in its text, for code that must find something again in a document it
// made. Names are compared without regard to letter case.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/com/OneBasedList.h"

namespace word {

class Document;
class Variable;

class Variables : public com::OneBasedList<Variable> {
 public:
  explicit Variables(std::weak_ptr<Document> document) : m_Document(std::move(document)) {}
  std::string TypeName() const override { return "Variables"; }

  // A new variable; a name the document has already raises 457.
  std::shared_ptr<Variable> Add(const std::string& Name, const std::string& Value = {});
  using com::OneBasedList<Variable>::Item;
  // By name; errObjectDeleted when the document has none of that name.
  std::shared_ptr<Variable> Item(const std::string& Name);

  // Used by Variable: the value by name (errObjectDeleted when there is
  // none), and its change and removal, which the document counts as changes
  // to be saved.
  const std::string& ValueOf(const std::string& Name) const;
  void SetValueOf(const std::string& Name, const std::string& Value);
  void Remove(const std::string& Name);

 private:
  struct Entry {
    std::string Name;
    std::string Value;
  };
  std::size_t Size() const override;
  std::shared_ptr<Variable> At(std::size_t position) const override;
  // The position of the variable; errObjectDeleted when there is none.
  std::size_t IndexOf(const std::string& Name) const;
  // Raises errObjectDeleted once the document is closed.
  std::shared_ptr<Document> OpenDocument() const;

  std::weak_ptr<Document> m_Document;
  std::vector<Entry> m_Entries;
};

}  // namespace word
