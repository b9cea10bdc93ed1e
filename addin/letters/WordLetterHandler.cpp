#include "addin/letters/WordLetterHandler.h"

#include <cstdint>

#include "addin/core/PLHUtils.h"
#include "addin/core/RegSettings.h"
#include "host/com/Error.h"
#include "host/com/Object.h"
#include "host/com/Text.h"
#include "host/mapi/TVLMAPIUtils.h"
#include "host/mapi/TVLRDOSession.h"
#include "host/outlook/Application.h"
#include "host/outlook/Attachments.h"
#include "host/outlook/Constants.h"
#include "host/outlook/Items.h"
#include "host/outlook/JournalItem.h"
#include "host/outlook/Links.h"
#include "host/outlook/MAPIFolder.h"
#include "host/outlook/NameSpace.h"
#include "host/win/Files.h"
#include "host/win/MessageBox.h"
#include "host/word/Document.h"
#include "host/word/Variable.h"
#include "host/word/Variables.h"
#include "support/OutlookUtils.h"
#include "support/PLHGlobal.h"
#include "support/modErrorHandling.h"
#include "support/modResourceAccess.h"
#include "support/modUtils.h"

namespace {

using modResourceAccess::GetResString;

// The copy of the letter that is attached. It goes into a folder of its own,
// made for this copy alone, so that it never meets another letter being
// filed nor a file left or planted under its name; the name is what the
// journal entry's attachment shows.
constexpr const char* kLetterFileName = WordLetterHandler::kLetterFileName;
constexpr char kCopyFolderPrefix[] = "letter-";
constexpr std::int32_t kLetterTypeText = 55;
constexpr std::int32_t kCouldNotLogText = 1901;
constexpr std::int32_t kNotAJournalText = 1902;

std::shared_ptr<ol::Application>& HeldOutlook() {
  static std::shared_ptr<ol::Application> app;
  return app;
}

std::string VariableOf(const word::Document& Doc, const char* Name) {
  return Doc.Variables()->Item(Name)->Value();
}

// The folder of the copy that a failed try left the letter on (see
// LogDocument), or "" when FileName is none of these copies.
std::string EarlierCopyFolder(const std::string& FileName) {
  const std::string folder = modUtils::FolderOf(FileName) + "/";
  const std::string temp = modUtils::TempPath();
  const bool ours = !temp.empty() && folder.starts_with(temp + kCopyFolderPrefix) &&
                    folder.find('/', temp.size()) == folder.size() - 1 &&
                    modUtils::FileNameOf(FileName) == kLetterFileName;
  return ours ? folder : std::string();
}

void RemoveCopy(const std::string& Folder) {
  IgnoreErrors([&] { win::DeleteFile(Folder + kLetterFileName); });
  IgnoreErrors([&] { win::RemoveFolder(Folder); });
}

}  // namespace

com::Variant WordLetterHandler::Invoke(std::string_view name, com::Args& args) {
  if (!com::IEquals(name, "LogDocument")) return com::Object::Invoke(name, args);
  if (args.size() != 1) com::Raise(com::errWrongArgCount);
  LogDocument(std::dynamic_pointer_cast<word::Document>(args[0].AsObject()));
  return {};
}

void WordLetterHandler::LogDocument(const std::shared_ptr<word::Document>& Doc) {
  std::string logTo;
  IgnoreErrors([&] {
    if (Doc) logTo = VariableOf(*Doc, kLogTo);
  });
  if (logTo.empty()) return;

  std::shared_ptr<ol::NameSpace> session;
  std::string copyFolder;
  bool savedAsCopy = false;  // the document now stands for the copy, not for a file of the user's
  std::string ownFile;       // the letter's file before the copy, when it had one
  bool logged = false;
  // The user who finished the letter hears why it was not filed.
  auto tell = [](const CachedError& e) {
    IgnoreErrors([&] {
      win::MsgBox(GetResString(kCouldNotLogText) + "\r\n\r\n" + e.Description(), win::vbOKOnly,
                  GetResString(2));
    });
  };
  Recovers("WordLetterHandler", "LogDocument", tell, [&] {
    auto app = OutlookApp();
    session = app->Session();
    auto folder = LetterJournalFolder(*app, logTo);
    auto entry = std::dynamic_pointer_cast<ol::JournalItem>(folder->Items()->Add(ol::olJournalItem));
    if (!entry) com::Raise(com::errTypeMismatch);
    entry->SetType(GetResString(kLetterTypeText));
    entry->Links()->Add(session->GetItemFromID(VariableOf(*Doc, kLinkTo)));
    entry->SetSubject(VariableOf(*Doc, kSubject));
    copyFolder = win::MakeUniqueFolder(modUtils::TempPath(), kCopyFolderPrefix);
    if (Doc->FullName() != Doc->Name()) ownFile = Doc->FullName();
    savedAsCopy = true;
    Doc->SaveAs(copyFolder + kLetterFileName);
    entry->Attachments()->Add(copyFolder + kLetterFileName, ol::olByValue, 0, entry->Subject());
    entry->Save();
    logged = true;
  });

  IgnoreErrors([&] {
    if (session) session->Logoff();
  });
  if (logged) {
    // Filed once: the letter's text now lives in the journal entry.
    for (const char* name : {kLogTo, kLinkTo, kSubject})
      IgnoreErrors([&] { Doc->Variables()->Item(name)->Delete(); });
    IgnoreErrors([&] { Doc->SetSaved(true); });
    IgnoreErrors([&] { Doc->Close(false); });
    // The copy that an earlier try left the letter on goes too.
    if (const std::string earlier = EarlierCopyFolder(ownFile); !earlier.empty()) RemoveCopy(earlier);
  } else if (savedAsCopy) {
    // Saved as the copy, the document stands for it, and with the copy's
    // folder gone the user's own save would fail: a letter that had a file
    // goes back to it; one that had none stays on the copy, which is kept.
    // The letter is not filed: the word processor asks before the user
    // closes it.
    const std::string copy = copyFolder + kLetterFileName;
    IgnoreErrors([&] {
      if (Doc->FullName() == copy && !ownFile.empty()) Doc->SaveAs(ownFile);
    });
    IgnoreErrors([&] {
      if (Doc->FullName() == copy) copyFolder.clear();
    });
    IgnoreErrors([&] { Doc->SetSaved(false); });
  }
  if (!copyFolder.empty()) RemoveCopy(copyFolder);
}

void WordLetterHandler::ReleaseOutlookForTesting() {
  HeldOutlook().reset();
}

std::shared_ptr<ol::Application> WordLetterHandler::OutlookApp() {
  auto& app = HeldOutlook();
  if (!app) {
    app = std::dynamic_pointer_cast<ol::Application>(PLHGlobal::CreateObjectChecked("Outlook.Application"));
    if (!app) com::Raise(com::errTypeMismatch);
  }
  return app;
}

std::shared_ptr<ol::MAPIFolder> WordLetterHandler::LetterJournalFolder(ol::Application& OLApp,
                                                                       const std::string& EntryID) {
  // The variables come with the document, from wherever it came: only a
  // folder the settings name as a journal folder may receive the entry.
  auto settings = std::make_shared<RegSettings>();
  settings->Read(false, OutlookUtils::IsOutlook9(OLApp), OutlookUtils::IsOutlook12OrHigher(OLApp));
  auto utils = std::dynamic_pointer_cast<mapi::TVLMAPIUtils>(
      PLHGlobal::CreateRedemptionObject(PLHGlobal::TVLMAPIUtils));
  if (!utils) com::Raise(com::errTypeMismatch);
  const auto& entryIDs = *settings->JournalFolderEntryIDs();
  const auto& storeIDs = *settings->JournalFolderStoreIDs();
  std::shared_ptr<ol::MAPIFolder> folder;
  auto cleanup = [&] { IgnoreErrors([&] { utils->Cleanup(); }); };
  PassesOnAfter(cleanup, [&] {
    std::int32_t found = 0;
    for (std::int32_t i = 1; i <= entryIDs.Count() && found == 0; ++i)
      if (utils->CompareIDs(EntryID, entryIDs.Item(i))) found = i;
    if (found == 0) com::Raise(com::errInvalidCall, "WordLetterHandler", GetResString(kNotAJournalText));
    folder = OLApp.Session()->GetFolderFromID(EntryID, found <= storeIDs.Count() ? storeIDs.Item(found) : "");
    // A journal the user deleted opens still, from Deleted Items: the
    // letter would go when that is emptied.
    auto session = PLHGlobal::CreateRedemptionObjectAs<mapi::TVLRDOSession>(PLHGlobal::TVLRDOSession);
    session->SetMAPIOBJECT(com::CallByName(OLApp.Session(), "MAPIOBJECT").AsObject());
    PLHUtils::DeletedItemsIDs known;
    PLHUtils::RefuseDeletedFolder(*utils, *session, folder, known);
  });
  cleanup();
  return folder;
}
