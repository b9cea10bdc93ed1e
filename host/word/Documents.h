// The open documents of one word processor, oldest first.
//
// A template is a text file. The line "OnFinish=PROGID METHOD" in it is the
// template's code for a finished letter (Document::FinishLetter): an object
// of the class PROGID is created and its METHOD is called with the document.
// Other lines are the template's own business and are skipped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/com/OneBasedList.h"

namespace word {

class Application;
class Document;

class Documents : public com::OneBasedList<Document> {
 public:
  explicit Documents(std::weak_ptr<Application> app) : m_App(std::move(app)) {}
  std::string TypeName() const override { return "Documents"; }

  // A new document from the template (a path; "\" is accepted as a
  // separator), or a blank one without. A template that cannot be read
  // raises the file errors.
  std::shared_ptr<Document> Add(const std::string& Template = {}, bool Visible = true);

  // Used by Document: a closed document leaves the list.
  void Remove(const Document& document);

 private:
  std::size_t Size() const override { return m_Documents.size(); }
  std::shared_ptr<Document> At(std::size_t position) const override { return m_Documents[position]; }

  std::weak_ptr<Application> m_App;
  std::vector<std::shared_ptr<Document>> m_Documents;
  std::int32_t m_Made = 0;
};

}  // namespace word
