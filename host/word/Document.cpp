/*
 * A document keeps its letter, the typed text, a possible wizard copy and its file path. Every
 * public call but the name and text queries first checks that it is open. Letter content is copied
 * on the way in and out, and reaches the document only through SetLetterContent or FinishLetter.
 * Close saves when asked, marks the document closed and removes it from its application's list.
 */
#include "host/word/Document.h"

#include <utility>

#include "host/com/Error.h"
#include "host/com/Text.h"
#include "host/win/Files.h"
#include "host/word/Application.h"
#include "host/word/Constants.h"
#include "host/word/Documents.h"
#include "host/word/LetterContent.h"
#include "host/word/Variables.h"

namespace word {

std::shared_ptr<Document> Document::Create(std::weak_ptr<Application> app, std::string name,
                                           std::string templatePath, std::optional<FinishCode> finishCode,
                                           bool visible) {
  auto document = std::shared_ptr<Document>(new Document());
  document->m_App = std::move(app);
  document->m_Name = std::move(name);
  document->m_Template = std::move(templatePath);
  document->m_FinishCode = std::move(finishCode);
  document->m_Visible = visible;
  document->m_Variables = std::make_shared<word::Variables>(document);
  document->m_Letter = std::make_shared<LetterContent>();
  return document;
}

std::string Document::Name() const {
  if (m_Path.empty()) return m_Name;
  const auto slash = m_Path.rfind('/');
  // "/tmp/x/letter.doc" gives "letter.doc"; a path with no slash is its own name.
  return slash == std::string::npos ? m_Path : m_Path.substr(slash + 1);
}

std::string Document::FullName() const {
  return m_Path.empty() ? m_Name : m_Path;
}

std::shared_ptr<word::Variables> Document::Variables() const {
  CheckOpen();
  return m_Variables;
}

std::shared_ptr<LetterContent> Document::GetLetterContent() const {
  CheckOpen();
  // A copy: changes the caller makes do not reach the letter until SetLetterContent.
  return m_Letter->Duplicate();
}

void Document::SetLetterContent(const std::shared_ptr<LetterContent>& LetterContent) {
  CheckOpen();
  if (!LetterContent) com::Raise(com::errObjectNotSet);
  m_Letter = LetterContent->Duplicate();
  m_Saved = false;
}

void Document::RunLetterWizard(const std::shared_ptr<LetterContent>& LetterContent, bool) {
  CheckOpen();
  // Without content given, the wizard starts from a copy of the current letter.
  m_Wizard = LetterContent ? LetterContent->Duplicate() : m_Letter->Duplicate();
}

void Document::SaveAs(const std::string& FileName) {
  CheckOpen();
  // The fault is cleared as it is taken, so it fails one save only, before anything is written or
  // the path changes.
  if (const std::int32_t fault = std::exchange(m_SaveAsFault, 0)) com::Raise(fault, "Word");
  // "C:\x\a.doc" becomes "C:/x/a.doc" before it is written and kept as the path.
  const std::string path = com::ReplaceAll(FileName, "\\", "/");
  win::WriteFileAtomic(path, Text());
  m_Path = path;
  m_Saved = true;
}

void Document::Close(bool SaveChanges) {
  auto self = shared_from_this();  // the list may hold the last reference
  CheckOpen();
  if (SaveChanges && !m_Saved) {
    // The document stays open when this raises.
    if (m_Path.empty()) com::Raise(com::errInvalidCall, "Word", "The document has no file to be saved to.");
    SaveAs(m_Path);
  }
  m_Open = false;
  m_Wizard = nullptr;
  // With the application gone, there is no list to remove the document from.
  if (auto app = m_App.lock()) app->Documents()->Remove(*this);
}

std::string Document::Text() const {
  std::string text;
  // Recipient "A", address "B", typed "Hi" and sender "S" give "A\nB\n\nHi\n\nS".
  for (const std::string* line : {&m_Letter->RecipientName(), &m_Letter->RecipientAddress()})
    if (!line->empty()) text += *line + "\n";
  if (!text.empty()) text += "\n";
  text += m_Typed;
  if (!m_Letter->SenderName().empty()) text += "\n\n" + m_Letter->SenderName();
  return text;
}

void Document::TypeText(const std::string& text) {
  CheckOpen();
  m_Typed += text;
  m_Saved = false;
}

void Document::FinishLetter() {
  CheckOpen();
  if (m_Wizard) {
    // The wizard closes as its content becomes the letter.
    m_Letter = std::exchange(m_Wizard, nullptr);
    m_Saved = false;
  }
  if (!m_FinishCode) return;
  // A fresh object is created on each finish, and its method gets this document as its one
  // argument.
  auto code = com::CreateObject(m_FinishCode->ProgID);
  com::CallByName(code, m_FinishCode->Method, {shared_from_this()});
}

void Document::CheckOpen() const {
  if (!m_Open) RaiseObjectDeleted();
}

}  // namespace word
