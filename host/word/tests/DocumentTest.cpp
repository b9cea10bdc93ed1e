/*
 * Drives documents through templates, variables, the letter wizard, saving and closing, and checks
 * names, saved state and raised error numbers. A fake class registered as Test.LetterFiler records
 * each call made by a template's finish code. Every test adds its documents to the fixture's word
 * processor, whose scratch folder holds the template and the saved files.
 */
#include <filesystem>
#include <functional>

#include "WordFixture.h"
#include "host/com/ErrorNumberOf.h"
#include "host/com/Text.h"
#include "host/com/Variant.h"
#include "host/win/Files.h"
#include "host/word/Constants.h"
#include "host/word/LetterContent.h"
#include "host/word/Variable.h"
#include "host/word/Variables.h"
#include "testsupport/ScopedClass.h"

namespace {

namespace fs = std::filesystem;

// What a template's code for a finished letter was handed.
class LetterFiler : public com::Object {
 public:
  // One entry per call: the method name and the document's text, joined by a space.
  std::vector<std::string> calls;
  com::Variant Invoke(std::string_view name, com::Args& args) override {
    // The first argument is taken as the document the finish code was handed.
    auto document = std::dynamic_pointer_cast<word::Document>(args.at(0).AsObject());
    calls.push_back(std::string(name) + " " + document->Text());
    return {};
  }
};

class DocumentTest : public WordFixture {
 protected:
  std::shared_ptr<LetterFiler> m_Filer = std::make_shared<LetterFiler>();
  // The factory returns the same m_Filer every time, so every object created by that ProgID
  // records into one list.
  testsupport::ScopedClass m_FilerClass{"Test.LetterFiler", [this] { return m_Filer; }};
  // ReadFinishCode skips the first line; the second names the filer class and its FileIt method.
  const std::string m_Template = Make("Letter.dot", "; a letter\nOnFinish=Test.LetterFiler FileIt\n");
};

TEST_F(DocumentTest, DocumentsComeFromTheirTemplateNumberedInOrder) {
  // The path is given with backslashes and AttachedTemplate is compared with the slash form, which
  // checks Add's conversion.
  auto letter = m_App->Documents()->Add(com::ReplaceAll(m_Template, "/", "\\"), false);
  auto blank = m_App->Documents()->Add();
  EXPECT_EQ(letter->Name(), "Document1");
  // FullName equals Name while the document has no file.
  EXPECT_EQ(letter->FullName(), "Document1");
  EXPECT_EQ(letter->AttachedTemplate(), m_Template);
  EXPECT_FALSE(letter->Visible());
  EXPECT_EQ(blank->Name(), "Document2");
  EXPECT_EQ(blank->AttachedTemplate(), "");
  EXPECT_TRUE(letter->Saved()) << "nothing to lose yet";
  ASSERT_EQ(m_App->Documents()->Count(), 2);
  EXPECT_EQ(m_App->Documents()->Item(1), letter);

  // A missing template raises file-not-found, and the next check shows that no document was added.
  EXPECT_EQ(com::ErrorNumberOf([&] { m_App->Documents()->Add(Path("missing.dot")); }), com::errFileNotFound);
  EXPECT_EQ(m_App->Documents()->Count(), 2);
}

TEST_F(DocumentTest, VariablesAreNamedTextsThatChangeTheDocument) {
  auto doc = m_App->Documents()->Add(m_Template);
  auto vars = doc->Variables();
  vars->Add("Log_To", "F1");
  vars->Add("Link_To", "C1");
  // Adding variables alone is enough to mark the document unsaved.
  EXPECT_FALSE(doc->Saved());
  EXPECT_EQ(vars->Count(), 2);
  EXPECT_EQ(vars->Item(2)->Name(), "Link_To");
  EXPECT_EQ(vars->Item("log_to")->Value(), "F1") << "names are compared without regard to case";

  doc->SetSaved(true);
  vars->Item("Log_To")->SetValue("F2");
  EXPECT_EQ(vars->Item("Log_To")->Value(), "F2");
  EXPECT_FALSE(doc->Saved());

  // held stays usable as an object after Delete; reading its Value must then raise, as the first
  // row checks.
  auto held = vars->Item("Log_To");
  held->Delete();
  EXPECT_EQ(vars->Count(), 1);
  struct Row {
    const char* what;
    std::function<void()> call;
    std::int32_t number;
  } rows[] = {
      {"a deleted variable", [&] { held->Value(); }, word::errObjectDeleted},
      {"a name it never had", [&] { vars->Item("Subject"); }, word::errObjectDeleted},
      {"a name it has", [&] { vars->Add("LINK_TO", "C2"); }, com::errDuplicateKey},
  };
  // Each row's call must raise its own number, and SCOPED_TRACE names the row if it fails.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(com::ErrorNumberOf(row.call), row.number);
  }
  // The refused duplicate Add left Link_To's value at C1.
  EXPECT_EQ(vars->Item("Link_To")->Value(), "C1");
}

TEST_F(DocumentTest, TheLetterWizardFillsTheLetterWhenTheUserFinishesIt) {
  auto doc = m_App->Documents()->Add(m_Template);
  // GetLetterContent hands out a copy, so these setters change nothing in doc until the content is
  // handed back.
  auto content = doc->GetLetterContent();
  content->SetRecipientName("Ruth Ames");
  content->SetRecipientAddress("4 Mill Lane\nHexley");
  content->SetSalutationType(word::wdSalutationBusiness);
  content->SetSenderName("Ann Baker");
  EXPECT_EQ(doc->GetLetterContent()->RecipientName(), "") << "a copy, until it is set";

  // The wizard keeps its own copy: the change on the next line must not reach the letter, while
  // WizardContent is what the user edits.
  doc->RunLetterWizard(content, true);
  content->SetRecipientName("changed after the wizard opened");
  ASSERT_TRUE(doc->LetterWizardOpen());
  doc->WizardContent()->SetRecipientName("Dr Ruth Ames");  // the user edits in the wizard
  doc->TypeText("Thank you for your order.");
  EXPECT_EQ(m_Filer->calls.size(), 0u);

  doc->FinishLetter();
  EXPECT_FALSE(doc->LetterWizardOpen());
  // The filled text is the recipient name, the address lines, a blank line, the typed body, a
  // blank line and the sender, joined by newlines.
  const std::string text = "Dr Ruth Ames\n4 Mill Lane\nHexley\n\nThank you for your order.\n\nAnn Baker";
  EXPECT_EQ(doc->Text(), text);
  EXPECT_EQ(doc->GetLetterContent()->SalutationType(), word::wdSalutationBusiness);
  // The template's code ran once, after the text was filled in.
  EXPECT_EQ(m_Filer->calls, std::vector<std::string>{"FileIt " + text});

  // Without the wizard only the template's code runs; a blank document has none.
  doc->FinishLetter();
  // The second FinishLetter, without the wizard, calls the filer again, making 2 calls; the blank
  // document's FinishLetter adds none because it has no template code.
  EXPECT_EQ(m_Filer->calls.size(), 2u);
  m_App->Documents()->Add()->FinishLetter();
  EXPECT_EQ(m_Filer->calls.size(), 2u);
}

TEST_F(DocumentTest, SaveAsWritesTheTextAndTheDocumentBecomesThatFile) {
  auto doc = m_App->Documents()->Add(m_Template);
  doc->TypeText("Dear Ruth");
  // Saving into a folder that does not exist raises path-not-found.
  EXPECT_EQ(com::ErrorNumberOf([&] { doc->SaveAs(Path("letters/missing/x.doc")); }), com::errPathNotFound);
  fs::create_directory(Path("letters"));

  // FailNextSaveAs makes the next save raise the given error; the following checks show that
  // nothing was written and the document stayed unsaved.
  doc->FailNextSaveAs(com::errDiskFull);
  EXPECT_EQ(com::ErrorNumberOf([&] { doc->SaveAs(Path("letters/first.doc")); }), com::errDiskFull);
  EXPECT_FALSE(fs::exists(Path("letters/first.doc")));
  EXPECT_FALSE(doc->Saved());

  // Backslashes in the save path are also accepted, and FullName then reports the slash form.
  doc->SaveAs(Path("letters\\first.doc"));
  EXPECT_EQ(win::ReadFile(Path("letters/first.doc")), "Dear Ruth");
  EXPECT_EQ(doc->FullName(), Path("letters/first.doc"));
  EXPECT_EQ(doc->Name(), "first.doc");
  EXPECT_TRUE(doc->Saved());
}

TEST_F(DocumentTest, ClosingSavesOnlyWhenAskedAndEndsTheDocument) {
  auto kept = m_App->Documents()->Add();
  kept->TypeText("draft");
  // A document never saved has no file, so Close(true) raises invalid-call and the document stays
  // open.
  EXPECT_EQ(com::ErrorNumberOf([&] { kept->Close(true); }), com::errInvalidCall) << "no file to save to";
  EXPECT_TRUE(kept->IsOpen());
  kept->SaveAs(Path("kept.doc"));
  kept->TypeText(", more");
  // Close(true) writes the current text to the file that SaveAs set, including text typed after
  // that save.
  kept->Close(true);
  EXPECT_EQ(win::ReadFile(Path("kept.doc")), "draft, more");

  auto dropped = m_App->Documents()->Add();
  // vars is fetched before closing to check that a list still held is refused afterwards.
  auto vars = dropped->Variables();
  dropped->TypeText("lost");
  dropped->Close(false);
  EXPECT_EQ(m_App->Documents()->Count(), 0);
  // Every call on the closed document, or on its held variables, raises errObjectDeleted.
  for (const auto& call : std::vector<std::function<void()>>{
           [&] { dropped->Variables(); }, [&] { vars->Add("x"); }, [&] { dropped->SaveAs(Path("late.doc")); },
           [&] { dropped->Close(); }, [&] { dropped->FinishLetter(); }})
    EXPECT_EQ(com::ErrorNumberOf(call), word::errObjectDeleted);
  // The refused SaveAs wrote nothing.
  EXPECT_FALSE(fs::exists(Path("late.doc")));
}

}  // namespace
