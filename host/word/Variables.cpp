/*
 * Keeps a document's variables as name/value entries in insertion order and hands out Variable
 * handles that point back by name. Every access first checks, through the weak document pointer,
 * that the document still exists and is open. Every change marks the document unsaved.
 */
#include "host/word/Variables.h"

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/word/Constants.h"
#include "host/word/Document.h"
#include "host/word/Variable.h"

namespace word {

std::shared_ptr<Variable> Variables::Add(const std::string& Name, const std::string& Value) {
  // The open check runs before the duplicate check, so a closed document raises errObjectDeleted
  // even for a name it already has.
  auto document = OpenDocument();
  for (const auto& e : m_Entries)
    if (com::IEquals(e.Name, Name)) com::Raise(com::errDuplicateKey);
  m_Entries.push_back({Name, Value});
  document->SetSaved(false);
  // The handle shares ownership of this list, so the entries outlive the document for it, yet
  // OpenDocument still refuses them once the document is closed.
  return std::make_shared<Variable>(std::static_pointer_cast<Variables>(shared_from_this()), Name);
}

std::shared_ptr<Variable> Variables::Item(const std::string& Name) {
  return At(IndexOf(Name));
}

const std::string& Variables::ValueOf(const std::string& Name) const {
  return m_Entries[IndexOf(Name)].Value;
}

void Variables::SetValueOf(const std::string& Name, const std::string& Value) {
  m_Entries[IndexOf(Name)].Value = Value;
  OpenDocument()->SetSaved(false);
}

void Variables::Remove(const std::string& Name) {
  // IndexOf raises when the name is missing, so erase is never handed end().
  m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(IndexOf(Name)));
  OpenDocument()->SetSaved(false);
}

std::size_t Variables::Size() const {
  // Called only for its check: counting a closed document's variables raises.
  OpenDocument();
  return m_Entries.size();
}

std::shared_ptr<Variable> Variables::At(std::size_t position) const {
  // A const override must still hand the handle a non-const shared pointer, hence the const cast.
  auto self = std::static_pointer_cast<Variables>(std::const_pointer_cast<com::Object>(shared_from_this()));
  return std::make_shared<Variable>(self, m_Entries[position].Name);
}

std::size_t Variables::IndexOf(const std::string& Name) const {
  OpenDocument();
  for (std::size_t i = 0; i < m_Entries.size(); ++i)
    if (com::IEquals(m_Entries[i].Name, Name)) return i;
  // Reached only when no name matched, case ignored; this raises errObjectDeleted instead of
  // returning a position.
  RaiseObjectDeleted();
}

std::shared_ptr<Document> Variables::OpenDocument() const {
  auto document = m_Document.lock();
  // A freed document and a closed one are both treated as deleted.
  if (!document || !document->IsOpen()) RaiseObjectDeleted();
  return document;
}

}  // namespace word
