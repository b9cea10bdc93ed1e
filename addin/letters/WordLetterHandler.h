// Files a letter written in the word processor as a journal entry of the
// contact it is written to. The add-in's letter button makes the letter from
// the letter template and names, in the letter's variables, the journal
// folder, the contact and the subject; when the user has finished the letter,
// the template's code creates this class in the word processor's process and
// hands it the letter. It reaches the mail client through an application
// object of its own and shares nothing with a running add-in.
#pragma once

#include <memory>
#include <string>

#include "addin/core/Export.h"
#include "host/com/Object.h"

namespace ol {
class Application;
class MAPIFolder;
}  // namespace ol
namespace word {
class Document;
}

class PLH_EXPORT WordLetterHandler : public com::Object {
 public:
  static constexpr char kProgID[] = "Parleyhold.WordLetterHandler";
  // The letter template, in the add-in's own folder.
  static constexpr char kTemplateName[] = "PLH Letter.dot";
  // The letter's variables: the entry identifier of the journal folder that
  // receives the entry, that of the contact it is linked to, and its subject.
  static constexpr char kLogTo[] = "PLH_Log_To";
  static constexpr char kLinkTo[] = "PLH_Link_To";
  static constexpr char kSubject[] = "PLH_Subject";
  // The name of the letter's copy attached to its journal entry.
  static constexpr char kLetterFileName[] = "Letter (Logged by PLH).doc";

  std::string TypeName() const override { return "WordLetterHandler"; }
  com::Variant Invoke(std::string_view name, com::Args& args) override;

  // Files the letter: a journal entry of type "Letter" in the journal folder,
  // linked to the contact, with a copy of the letter attached; then the
  // letter closes. A document without the journal folder's variable is left
  // alone. A folder that is not the journal folder of a folderset, or
  // that lies in Deleted Items, is refused. A failure is shown to the user and leaves the letter open,
  // unsaved and with its variables, so that nothing is lost and it can be
  // filed again; its file stays one the user can save to: its own, or, for a
  // letter that had none, the copy made for the entry. Never raises.
  void LogDocument(const std::shared_ptr<word::Document>& Doc);

  // The mail client's application object is kept for the life of the
  // library in the process; tests that start another client let it go.
  static void ReleaseOutlookForTesting();

 private:
  // The mail client, started when this process has none yet.
  static std::shared_ptr<ol::Application> OutlookApp();
  // The journal folder of a folderset whose entry identifier is EntryID;
  // raises when the settings name no such folder, or when it lies in
  // Deleted Items.
  static std::shared_ptr<ol::MAPIFolder> LetterJournalFolder(ol::Application& OLApp,
                                                             const std::string& EntryID);
};
