// Filing a finished letter: the letter is made as the letter button makes it
// and finished as the user finishes it, so the template's own code hands it
// to the handler.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "addin/core/RegSettings.h"
#include "addin/letters/WordLetterHandler.h"
#include "host/com/Error.h"
#include "host/mapi/Attachment.h"
#include "host/mapi/FaultInjector.h"
#include "host/mapi/Folder.h"
#include "host/mapi/Message.h"
#include "host/mapi/Session.h"
#include "host/mapi/Store.h"
#include "host/mapi/Tags.h"
#include "host/outlook/Application.h"
#include "host/outlook/Constants.h"
#include "host/outlook/JournalItem.h"
#include "host/outlook/NameSpace.h"
#include "host/win/Files.h"
#include "host/win/MessageBox.h"
#include "host/win/TempFolder.h"
#include "host/word/Application.h"
#include "host/word/Document.h"
#include "host/word/Documents.h"
#include "host/word/LetterContent.h"
#include "host/word/Variable.h"
#include "host/word/Variables.h"
#include "support/modUtils.h"
#include "testsupport/HostState.h"
#include "testsupport/MailboxFixture.h"
#include "testsupport/RecordingLogger.h"
#include "testsupport/ScopedClass.h"
#include "testsupport/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

const std::string kSubject = "Letter to Ames, Ruth on 05/03/2024";
const std::string kText = "Ruth Ames\n4 Mill Lane\n\nThank you for your order.\n\nAnn Baker";
const std::string kCouldNotLog = "Could not log the document\r\n\r\n";

class WordLetterHandlerTest : public testsupport::MailboxFixture {
 protected:
  WordLetterHandlerTest() {
    // Three foldersets; letters go to the second one's journal, in the
    // public folders. The third one's journal is in Ann's mailbox.
    auto settings = std::make_shared<RegSettings>();
    settings->SetFoldersetCount(3);
    for (const auto& [contactFolder, journalFolder] :
         {std::pair{contacts, Store(mapi::olFolderJournal)}, std::pair{customers, customerJournal},
          std::pair{customers, projectsJournal}}) {
      settings->ContactFolderEntryIDs()->Add(contactFolder->EntryID());
      settings->ContactFolderStoreIDs()->Add(contactFolder->StoreID());
      settings->JournalFolderEntryIDs()->Add(journalFolder->EntryID());
      settings->JournalFolderStoreIDs()->Add(journalFolder->StoreID());
    }
    settings->Save(false);
  }

  std::shared_ptr<mapi::Folder> Store(std::int32_t number) { return box->DefaultFolder(number); }

  // A letter to Ruth as the letter button makes it, written and finished
  // but for the last step.
  std::shared_ptr<word::Document> NewLetter(const std::string& logTo, const std::string& linkTo) {
    auto doc = m_Word->Documents()->Add(LETTER_TEMPLATE);
    auto content = doc->GetLetterContent();
    content->SetRecipientName("Ruth Ames");
    content->SetRecipientAddress("4 Mill Lane");
    content->SetSalutationType(word::wdSalutationBusiness);
    content->SetSenderName("Ann Baker");
    doc->Variables()->Add(WordLetterHandler::kLogTo, logTo);
    doc->Variables()->Add(WordLetterHandler::kLinkTo, linkTo);
    doc->Variables()->Add(WordLetterHandler::kSubject, kSubject);
    m_Word->SetVisible(true);
    doc->RunLetterWizard(content, true);
    doc->TypeText("Thank you for your order.");
    return doc;
  }
  std::shared_ptr<word::Document> NewLetter() {
    return NewLetter(customerJournal->EntryID(), ruth->EntryID());
  }

  std::vector<std::string> VariablesOf(const word::Document& doc) const {
    std::vector<std::string> values;
    for (const char* name :
         {WordLetterHandler::kLogTo, WordLetterHandler::kLinkTo, WordLetterHandler::kSubject})
      values.push_back(doc.Variables()->Item(name)->Value());
    return values;
  }
  // Whatever is left in the private temporary folder.
  std::vector<std::string> TempLeftovers() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(modUtils::TempPath())) names.push_back(e.path().filename());
    return names;
  }

  std::shared_ptr<mapi::Store> pub = b.AddStore("Public Folders");
  std::shared_ptr<mapi::Folder> customers = b.AddFolder(pub->RootFolder(), "Customers", mapi::olContactItem);
  std::shared_ptr<mapi::Folder> customerJournal =
      b.AddFolder(pub->RootFolder(), "Customer Journal", mapi::olJournalItem);
  std::shared_ptr<mapi::Message> ruth = b.AddContact(customers, "Ruth Ames", "ruth@ames.example");
  std::shared_ptr<mapi::Folder> projects = b.AddFolder(box->RootFolder(), "Projects", mapi::olMailItem);
  std::shared_ptr<mapi::Folder> projectsJournal =
      b.AddFolder(projects, "Projects Journal", mapi::olJournalItem);

  testsupport::ScratchFolder m_Scratch;
  testsupport::ScopedTempFolder m_Temp{m_Scratch.Root()};
  testsupport::ScopedRegistry m_Registry;
  testsupport::ScopedMessageBoxes m_Boxes;
  testsupport::RecordingLogger m_Log;
  testsupport::ScopedReset m_HeldOutlook{&WordLetterHandler::ReleaseOutlookForTesting};
  testsupport::ScopedReset m_RunningWord{&word::Application::QuitAll};
  testsupport::ScopedClass m_Handler{WordLetterHandler::kProgID,
                                     [] { return std::make_shared<WordLetterHandler>(); }};
  std::shared_ptr<ol::Application> m_Outlook = ol::Application::Create(session);
  std::shared_ptr<word::Application> m_Word = word::Application::Create();
};

TEST_F(WordLetterHandlerTest, TheFinishedLetterIsFiledInTheJournalLinkedToTheContact) {
  auto doc = NewLetter();
  doc->FinishLetter();

  EXPECT_TRUE(win::MessageBoxes::Instance().Shown().empty());
  ASSERT_EQ(customerJournal->Messages().size(), 1u);
  const auto& entry = *customerJournal->Messages()[0];
  EXPECT_TRUE(entry.IsSaved());
  EXPECT_EQ(entry.MessageClass(), "IPM.Activity");
  EXPECT_EQ(entry.Subject(), kSubject);
  ASSERT_EQ(entry.Links().size(), 1u);
  EXPECT_EQ(entry.Links()[0].EntryID, ruth->EntryID());
  ASSERT_EQ(entry.Attachments().size(), 1u);
  const auto& letter = entry.Attachments()[0];
  EXPECT_EQ(letter.FileName, "Letter (Logged by PLH).doc");
  EXPECT_EQ(letter.DisplayName, kSubject);
  EXPECT_EQ(letter.Type, mapi::olByValue);
  EXPECT_EQ(letter.Data, kText);
  auto journalItem =
      std::dynamic_pointer_cast<ol::JournalItem>(m_Outlook->Wrap(customerJournal->Messages()[0]));
  ASSERT_NE(journalItem, nullptr);
  EXPECT_EQ(journalItem->Type(), "Letter");
  EXPECT_EQ(m_Outlook->Session()->Logoffs(), 1);

  // The letter lives in the journal entry now: the document is closed, and
  // its copy is gone.
  EXPECT_FALSE(doc->IsOpen());
  EXPECT_EQ(m_Word->Documents()->Count(), 0);
  EXPECT_EQ(TempLeftovers(), std::vector<std::string>{});
  // Filing it again does nothing.
  WordLetterHandler().LogDocument(doc);
  EXPECT_EQ(customerJournal->Messages().size(), 1u);
  EXPECT_TRUE(win::MessageBoxes::Instance().Shown().empty());
}

TEST_F(WordLetterHandlerTest, ADocumentThatNamesNoJournalFolderIsLeftAlone) {
  auto plain = m_Word->Documents()->Add();
  plain->TypeText("Shopping list");
  auto emptyLogTo = NewLetter("", ruth->EntryID());
  for (const auto& doc : {plain, emptyLogTo, std::shared_ptr<word::Document>()}) {
    WordLetterHandler().LogDocument(doc);
    if (!doc) continue;
    EXPECT_TRUE(doc->IsOpen());
    EXPECT_FALSE(doc->Saved());
  }
  EXPECT_EQ(VariablesOf(*emptyLogTo), (std::vector<std::string>{"", ruth->EntryID(), kSubject}));
  EXPECT_TRUE(win::MessageBoxes::Instance().Shown().empty());
  EXPECT_EQ(m_Outlook->Session()->Logoffs(), 0);
}

// Whatever stops the filing, the user is told why, nothing is filed, and the
// letter stays as the user left it: open, unsaved, its text and its
// variables kept, so that it can be filed again.
TEST_F(WordLetterHandlerTest, EveryFailureKeepsTheLetterAndSaysWhy) {
  auto mail = b.AddItem(inbox, "IPM.Note", "Order 1187");
  std::optional<testsupport::ScopedClass> noClient;
  auto goneContact = b.AddContact(customers, "Sam Gone", "sam@gone.example");
  const std::string goneID = goneContact->EntryID();
  goneContact->Delete();
  struct Row {
    const char* what;
    std::string logTo;
    std::string linkTo;
    std::function<void(word::Document&)> arrange;
    std::string why;        // what the message says after string 1901
    bool pastCopy = false;  // the copy to attach was made: the letter stays on it
  } rows[] = {
      {"a folder that is no folderset's journal", inbox->EntryID(), ruth->EntryID(), nullptr,
       "The letter is to be filed in a folder that is not the associated journal of any tracked contact "
       "folder."},
      {"a folderset's contact folder", customers->EntryID(), ruth->EntryID(), nullptr,
       "The letter is to be filed in a folder that is not the associated journal of any tracked contact "
       "folder."},
      {"a contact that was deleted", customerJournal->EntryID(), goneID, nullptr, ""},
      {"a link to an item that is no contact", customerJournal->EntryID(), mail->EntryID(), nullptr, ""},
      {"no contact named", customerJournal->EntryID(), "", nullptr, ""},
      // The user deleted it while writing the letter: emptying Deleted
      // Items would take the letter with it.
      {"a journal in Deleted Items", projectsJournal->EntryID(), ruth->EntryID(),
       [&](word::Document&) { projects->MoveTo(Store(mapi::olFolderDeletedItems)); },
       "The folder 'Projects Journal' is in Deleted Items."},
      {"no temporary folder", customerJournal->EntryID(), ruth->EntryID(),
       [](word::Document&) { win::SetTempFolderMissing(true); }, "Path not found"},
      {"the copy cannot be written", customerJournal->EntryID(), ruth->EntryID(),
       [](word::Document& doc) { doc.FailNextSaveAs(com::errDiskFull); }, "Disk full"},
      {"the entry cannot be saved", customerJournal->EntryID(), ruth->EntryID(),
       [&](word::Document&) { session->Faults().FailNext(mapi::Op::Save, mapi::errFail, "Store is full"); },
       "Store is full", true},
      {"the mail client cannot be started", customerJournal->EntryID(), ruth->EntryID(),
       [&](word::Document&) {
         WordLetterHandler::ReleaseOutlookForTesting();
         noClient.emplace("Outlook.Application",
                          []() -> com::ObjectPtr { com::Raise(com::errCantCreateObject); });
       },
       "can't create object"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    win::MessageBoxes::Instance().Reset();
    auto doc = NewLetter(row.logTo, row.linkTo);
    if (row.arrange) row.arrange(*doc);
    doc->FinishLetter();
    win::SetTempFolderMissing(false);
    noClient.reset();

    const auto& shown = win::MessageBoxes::Instance().Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt.rfind(kCouldNotLog, 0), 0u) << shown[0].prompt;
    EXPECT_NE(shown[0].prompt.find(row.why), std::string::npos) << shown[0].prompt;
    EXPECT_GT(shown[0].prompt.size(), kCouldNotLog.size()) << "the reason is given";
    EXPECT_EQ(shown[0].style, win::vbOKOnly);
    EXPECT_EQ(shown[0].title, "Tallyweave");
    EXPECT_TRUE(doc->IsOpen());
    EXPECT_FALSE(doc->Saved());
    EXPECT_EQ(doc->Text(), kText);
    EXPECT_EQ(VariablesOf(*doc), (std::vector<std::string>{row.logTo, row.linkTo, kSubject}));
    for (const auto& folder : {customerJournal, inbox, customers, projectsJournal}) {
      for (const auto& m : folder->Messages()) EXPECT_NE(m->MessageClass(), "IPM.Activity");
    }
    const auto left = TempLeftovers();
    if (row.pastCopy) {
      ASSERT_EQ(left.size(), 1u);
      EXPECT_EQ(doc->FullName(), modUtils::TempPath() + left[0] + "/Letter (Logged by PLH).doc");
      doc->Close(true);
      EXPECT_EQ(win::ReadFile(doc->FullName()), kText);
      fs::remove_all(modUtils::TempPath() + left[0]);
    } else {
      EXPECT_EQ(left, std::vector<std::string>{});
      doc->Close(false);
    }
  }
}

// A failure after the letter was saved as the copy to attach leaves it on a
// file the user can save to: its own file, when the user had saved it, with
// the text it was filed with; else the copy, which is kept for it.
TEST_F(WordLetterHandlerTest, AFailureAfterTheCopyLeavesTheLetterOnAFileTheUserCanSave) {
  struct Row {
    const char* what;
    bool ownFile;
  } rows[] = {{"a letter never saved", false}, {"a letter the user saved", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    auto doc = NewLetter();
    const std::string own = m_Scratch.Path("Ruth.doc");
    if (row.ownFile) {
      doc->SaveAs(own);
      doc->TypeText(" We look forward to it.");
    }
    session->Faults().FailNext(mapi::Op::Save, mapi::errFail, "Store is full");
    doc->FinishLetter();
    ASSERT_TRUE(customerJournal->Messages().empty());
    EXPECT_FALSE(doc->Saved());
    const std::string text = doc->Text();
    EXPECT_NE(text.find("Ruth Ames"), std::string::npos) << "the letter as it was finished";

    const std::string file = doc->FullName();
    if (row.ownFile) {
      EXPECT_EQ(file, own);
      EXPECT_EQ(win::ReadFile(own), text);
      EXPECT_EQ(TempLeftovers(), std::vector<std::string>{});
    } else {
      EXPECT_EQ(file.rfind(modUtils::TempPath() + "letter-", 0), 0u) << file;
      EXPECT_EQ(win::ReadFile(file), text);
    }
    // The user writes on and saves.
    doc->TypeText(" Yours.");
    const std::string written = doc->Text();
    EXPECT_NO_THROW(doc->Close(true));
    EXPECT_EQ(win::ReadFile(file), written);
    if (!row.ownFile) fs::remove_all(fs::path(file).parent_path());
  }
}

// A failure after the letter was saved as the copy to attach: that file is
// removed, so the letter is in no file; the document must not pass for
// saved, and filing it again files it once.
TEST_F(WordLetterHandlerTest, ALetterThatFailedAfterItsCopyWasMadeIsFiledOnceOnTheNextTry) {
  auto doc = NewLetter();
  session->Faults().FailNext(mapi::Op::Save, mapi::errFail, "Store is full");
  doc->FinishLetter();
  ASSERT_EQ(win::MessageBoxes::Instance().Shown().size(), 1u);
  EXPECT_FALSE(doc->Saved());
  EXPECT_TRUE(customerJournal->Messages().empty());

  WordLetterHandler().LogDocument(doc);
  ASSERT_EQ(customerJournal->Messages().size(), 1u);
  EXPECT_EQ(customerJournal->Messages()[0]->Attachments().at(0).Data, kText);
  EXPECT_FALSE(doc->IsOpen());
  EXPECT_EQ(win::MessageBoxes::Instance().Shown().size(), 1u);
  // Filed, the letter needs the copy that the failure left it on no more.
  EXPECT_EQ(TempLeftovers(), std::vector<std::string>{});
}

// The copy goes into a folder of its own: a file waiting under the copy's
// name in the temporary folder, or a link planted there, is neither removed,
// nor written through, nor attached.
TEST_F(WordLetterHandlerTest, TheCopyNeverMeetsAFileUnderItsName) {
  const std::string fixedName = modUtils::TempPath() + "Letter (Logged by PLH).doc";
  const std::string victim = m_Scratch.Make("victim.txt", "not to be touched");
  ASSERT_EQ(symlink(victim.c_str(), fixedName.c_str()), 0);
  auto doc = NewLetter();
  doc->FinishLetter();

  ASSERT_EQ(customerJournal->Messages().size(), 1u);
  EXPECT_EQ(customerJournal->Messages()[0]->Attachments().at(0).Data, kText);
  EXPECT_TRUE(fs::is_symlink(fixedName));
  EXPECT_EQ(win::ReadFile(victim), "not to be touched");
  const std::string copy = doc->FullName();
  EXPECT_EQ(copy.rfind(modUtils::TempPath() + "letter-", 0), 0u) << copy;
  EXPECT_FALSE(fs::exists(fs::path(copy).parent_path()));
  EXPECT_EQ(TempLeftovers(), std::vector<std::string>{"Letter (Logged by PLH).doc"});
}

}  // namespace
