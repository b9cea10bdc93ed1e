// A document of the word processor: its text, its variables, the letter it
// holds (recipient, address, salutation, sender) and the letter wizard, its
// file, and the code of the template it was made from.
//
// The text is what a reader of the printed letter sees: the recipient's name
// and address, what the user typed, and the sender's name. SaveAs writes that
// text to the file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/com/Object.h"

namespace word {

class Application;
class LetterContent;
class Variables;

// The code of a template for a finished letter: an object of the class is
// created and the method called with the document.
struct FinishCode {
  std::string ProgID;
  std::string Method;
};

class Document : public com::Object {
 public:
  // Used by Documents::Add.
  static std::shared_ptr<Document> Create(std::weak_ptr<Application> app, std::string name,
                                          std::string templatePath, std::optional<FinishCode> finishCode,
                                          bool visible);
  std::string TypeName() const override { return "Document"; }

  // "Document1" until the document is saved, then its file's name; the
  // file's full path once saved, the name before.
  std::string Name() const;
  std::string FullName() const;
  // The template it was made from ("" for a blank document).
  const std::string& AttachedTemplate() const { return m_Template; }
  bool Visible() const { return m_Visible; }

  // Whether the document holds nothing that its file lacks. Every change
  // clears it; setting it true makes the word processor forget unsaved
  // changes when the document closes.
  bool Saved() const { return m_Saved; }
  void SetSaved(bool value) { m_Saved = value; }

  std::shared_ptr<word::Variables> Variables() const;
  // A copy of the letter's parts; setting it changes the letter.
  std::shared_ptr<LetterContent> GetLetterContent() const;
  void SetLetterContent(const std::shared_ptr<LetterContent>& LetterContent);
  // Opens the letter wizard on a copy of the content, for the user to finish
  // (see FinishLetter). WizardMode is accepted and not acted on.
  void RunLetterWizard(const std::shared_ptr<LetterContent>& LetterContent, bool WizardMode);

  // Writes the text to the file (a path; "\" is accepted as a separator),
  // replacing one that is there; the document then is that file, saved.
  // Raises the file errors.
  void SaveAs(const std::string& FileName);
  // Closes the document, saving it first to its file when SaveChanges and it
  // has changes (error 5 when it has no file yet). Every later call on it
  // raises errObjectDeleted.
  void Close(bool SaveChanges = false);
  bool IsOpen() const { return m_Open; }

  std::string Text() const;

  // Test controls: the user types at the end of the letter; the letter
  // wizard is open and what the user has made of its content so far; the
  // user finishes the letter: the wizard's content (when it is open) becomes
  // the letter's, and then the template's code for a finished letter runs,
  // whose errors reach the caller; the next SaveAs fails with this error.
  void TypeText(const std::string& text);
  bool LetterWizardOpen() const { return m_Wizard != nullptr; }
  std::shared_ptr<LetterContent> WizardContent() const { return m_Wizard; }
  void FinishLetter();
  void FailNextSaveAs(std::int32_t number) { m_SaveAsFault = number; }

 private:
  Document() = default;
  // errObjectDeleted once the document is closed.
  void CheckOpen() const;

  std::weak_ptr<Application> m_App;
  std::string m_Name;
  std::string m_Path;
  std::string m_Template;
  std::optional<FinishCode> m_FinishCode;
  bool m_Visible = true;
  bool m_Open = true;
  bool m_Saved = true;
  std::shared_ptr<word::Variables> m_Variables;
  std::shared_ptr<LetterContent> m_Letter;
  std::shared_ptr<LetterContent> m_Wizard;
  std::string m_Typed;
  std::int32_t m_SaveAsFault = 0;
};

}  // namespace word
